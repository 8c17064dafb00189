#pragma once
// The copy buffer of the plan window: independent copies of the selected
// elements with their records. It lives for the whole run (not saved, kept
// across new and opened drawings) and is replaced only by the next copy.
#include <cstdint>
#include <vector>

#include "plan/model/naikan_tables.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

struct CopyBuffer {
    // RecIndex indexes the table of the node's kind; GroupNext and GroupHead
    // index buffer nodes.
    std::vector<DrawNode> Nodes;
    struct Room {
        RoomRec Rec;
        NaikanRoomRec Interior;
        TenjyouList Ceiling;   // with the planes
    };
    struct Bihin {
        BihinRec Rec;
        NaikanBihinRec Interior;
        int16_t Side = 0;
    };
    struct Site {
        SiteRec Rec;
        SiteSubRec Sub;
    };
    std::vector<Room> Rooms;
    std::vector<TateguRec> Tategu;
    std::vector<KabeRec> Kabe;
    std::vector<Bihin> Bihins;
    std::vector<KaidanRec> Kaidan;
    std::vector<Site> Sites;
    std::vector<SunpouRec> Sunpou;
};

namespace VozurModule {
extern CopyBuffer gCopyBuffer;

void ClearCopyBuffer();
// Empties the buffer and copies the selected elements of lists 1 to 14.
void CopySelection();
// One selected element, or its whole group through the head.
void CopyGroupToBuffer(int16_t node);
// One element with its record: the buffer node, or -1 for a kind the buffer
// has no table for (reported).
int16_t CopyElementToBuffer(int16_t node);
int16_t HasCopyData();   // -1 / 0
// Adds the buffer's elements to the storey (1-3) as one undo step and
// selects them. Nothing is pasted when the node table cannot take them all.
void PasteCopyBuffer(int16_t storey);
// Node slots still to be had (free slots and fresh ones up to the limit).
int32_t FreeNodeCapacity();
} // namespace VozurModule
