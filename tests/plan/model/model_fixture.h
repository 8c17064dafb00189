/*
 * Puts the program's shared drawing tables back to an empty state before each test and gives tests
 * the helpers to fill and read them. SetUp works on globals, so a test must not count on what an
 * earlier one left there. makeElement links a node into a list and ties it to a record of its
 * kind, while listNodes and chainNodes follow the two separate link fields of a node and return
 * the indexes in link order.
 */
#pragma once
// A fresh, empty drawing with the defaults of the checked-in data folder.
#include <gtest/gtest.h>

#include <QString>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "app/app_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "plan/model/design_outline.h"
#include "plan/model/object_store.h"

// The macro has to be a string literal, since it is joined to "/data" at compile time.
inline QString sourceDataFolder() { return QStringLiteral(VOZUR_SOURCE_DIR "/data"); }

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The debug switch, the data folder and the emptied fixture catalogue are set first, so
        // the reset at the end runs with them in place.
        gDebug = 0;
        gDataFolder = sourceDataFolder();
        gMasterDBPath.clear();
        gBihinDef.erase();
        FileIOModule::InitDrawingData();
    }

    // Links a node of a kind into a list and gives it the record of its kind.
    static int16_t makeElement(int16_t list, int16_t kind, int16_t code = 0)
    {
        // A refused list or a full table gives -1, which is handed back before it can be used as
        // an index.
        const int16_t n = CommonETCModule::AddDrawLink(list);
        if (n < 0)
            return n;
        // The reference is taken after linking, because AddDrawLink may enlarge gDrawNode.
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Code = code;
        switch (kind) {
        case ObjKind::Room: d.RecIndex = FileIOModule::AllocRoomRec(n); break;
        // The allocators without an argument do not know the node, so the owner is written here;
        // RecIndex must be assigned first, as it is the index for that write.
        case ObjKind::Tategu: d.RecIndex = FileIOModule::AllocTateguRec(); gTateguRec[d.RecIndex].Owner = n; break;
        case ObjKind::Kabe: d.RecIndex = FileIOModule::AllocKabeRec(); gKabeRec[d.RecIndex].Owner = n; break;
        case ObjKind::YanePlane: d.RecIndex = FileIOModule::AllocYaneRec(); gYaneRec[d.RecIndex].Owner = n; break;
        case ObjKind::Bihin: d.RecIndex = FileIOModule::AllocBihinRec(); gBihinRec[d.RecIndex].Owner = n; break;
        case ObjKind::Douma: d.RecIndex = FileIOModule::AllocDoumaRec(); gDoumaRec[d.RecIndex].Owner = n; break;
        case ObjKind::Noki: d.RecIndex = FileIOModule::AllocNokiRec(); gNokiRec[d.RecIndex].Owner = n; break;
        case ObjKind::YaneLine: d.RecIndex = FileIOModule::AllocYaneLineRec(); gYaneLineRec[d.RecIndex].Owner = n; break;
        case ObjKind::Entotu: d.RecIndex = FileIOModule::AllocEntotuRec(); gEntotuRec[d.RecIndex].Owner = n; break;
        case ObjKind::RoofWind: d.RecIndex = FileIOModule::AllocRoofWindRec(); gRoofWindRec[d.RecIndex].Owner = n; break;
        case ObjKind::Kaidan: d.RecIndex = FileIOModule::AllocKaidanRec(n); break;
        case ObjKind::Buhin: d.RecIndex = FileIOModule::AllocBuhinRec(n); break;
        case ObjKind::Site: d.RecIndex = FileIOModule::AllocSiteRec(n); break;
        case ObjKind::Sunpou: d.RecIndex = SunpouModule::AllocSunpou(n); break;
        // Kinds without a case, such as Gaisyu or Kiso, keep the RecIndex of -1 from linking.
        default: break;
        }
        return n;
    }

    // The nodes of a list from First through Next (at most the table size).
    static std::vector<int16_t> listNodes(int16_t list)
    {
        std::vector<int16_t> out;
        // The size test is for damaged lists: one that runs in a circle ends when the result is
        // one entry longer than the table.
        int32_t n = Drawlinks[list].First;
        while (IsNodeIndex(n) && out.size() <= gDrawNode.size()) {
            out.push_back(int16_t(n));
            n = gDrawNode[n].Next;
        }
        return out;
    }

    // Follows SelectNext from the selection chain's head, so the order is that of the selection
    // and not of the drawing list.
    static std::vector<int16_t> chainNodes(int16_t list)
    {
        std::vector<int16_t> out;
        int32_t n = gSelectChain[list].First;
        while (IsNodeIndex(n) && out.size() <= gDrawNode.size()) {
            out.push_back(int16_t(n));
            n = gDrawNode[n].SelectNext;
        }
        return out;
    }
};
