// The faces a storey top view shows.
#include <gtest/gtest.h>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "print/face_display.h"

namespace {

// Builds drawing elements, faces and marks by hand in the global tables, so that a test can call
// SetFaceDisplayBits without running the model build. The tables are emptied before and after each
// test because they outlive the fixture.
class FaceDisplayTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDMarkModule::ClearMarks();
        // The helpers below take the next free slot and never grow the face or mark table, so a
        // test has to fit within this size.
        gTDFace.redim(64);
        // Faces are numbered from gTDRenderFirst, which is also where the last check starts its
        // loop.
        gTDFaceCount = gTDRenderFirst;
        gFaceMarks.redim(64);
        gFaceMarkCount = 0;
    }
    void TearDown() override
    {
        TDMarkModule::ClearMarks();
        FileIOModule::InitDrawingData();
        StoreTest::TearDown();
    }
    // Adds a node to a draw list and returns its index. A fixture also needs a record that points
    // back at its node; heightMode is ignored for other kinds.
    static int16_t element(int16_t list, int16_t kind, int16_t heightMode = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        gDrawNode[n].Kind = kind;
        if (kind == ObjKind::Bihin) {
            const int16_t r = FileIOModule::AllocBihinRec();
            gDrawNode[n].RecIndex = r;
            gBihinRec[r].Owner = n;
            // This table runs parallel to gBihinRec under the same index, so it has to reach r
            // before the write below.
            if (gNaikanBihin.ubound() < r)
                gNaikanBihin.redimPreserve(r);
            gNaikanBihin[r].HeightMode = heightMode;
        }
        return n;
    }
    // A face with three vertices, shown, and a mark naming it.
    static int32_t markedFace(int16_t owner, int16_t markType = 1)
    {
        const int32_t f = face();
        const int32_t m = gFaceMarkCount++;
        gFaceMarks[m] = {};
        gFaceMarks[m].inUse = -1;
        gFaceMarks[m].owner = owner;
        gFaceMarks[m].markType = markType;
        // Face and mark name each other. The stray face in the test has only one half of this
        // link.
        gFaceMarks[m].face = f;
        gTDFace[f].Mark = m;
        return f;
    }
    static int32_t face()
    {
        const int32_t f = gTDFaceCount++;
        gTDFace[f] = {};
        gTDFace[f].VertexMax = 3;
        // A face that is its own parent is a main face; the test redirects this index to make
        // sub-faces.
        gTDFace[f].ParentIndex = f;
        gTDFace[f].Mark = -1;
        return f;
    }
    static bool hidden(int32_t f) { return (gTDFace[f].Flags & kFaceHidden) != 0; }
};

TEST_F(FaceDisplayTest, TheSecondStoreyTopViewShowsOnlyItsOwnElementsBelowTheCeiling)
{
    const struct {
        const char* what;
        int16_t list, kind, heightMode, markType;
        bool hidden;
    } cases[] = {
        {"wall of storey 2", 2, ObjKind::Kabe, 0, 1, false},
        {"room of storey 2", 2, ObjKind::Room, 0, 2, false},
        {"wall of storey 1", 1, ObjKind::Kabe, 0, 1, true},
        {"wall of storey 3", 3, ObjKind::Kabe, 0, 1, true},
        {"fixture of storey 2 on the floor", 2, ObjKind::Bihin, 0, 1, false},
        {"fixture of storey 2 from the ceiling", 2, ObjKind::Bihin, 1, 1, true},
        {"fixture of storey 1", 1, ObjKind::Bihin, 0, 1, true},
        {"roof plane of storey 2", 2, ObjKind::YanePlane, 0, 1, true},
        {"roof window of storey 2", 2, ObjKind::RoofWind, 0, 1, true},
        {"roof join line of storey 2", 2, ObjKind::YaneJoin, 0, 1, true},
        {"ridge of a storey-2 wall", 2, ObjKind::Kabe, 0, 21, true},
        {"mark type 0", 2, ObjKind::Kabe, 0, 0, true},
        {"mark type 56", 2, ObjKind::Kabe, 0, 56, true},
    };
    // Filled in the order of the cases, so faces[i] belongs to cases[i]: 0 is the wall of storey
    // 2, 2 the wall of storey 1 and 6 the fixture of storey 1.
    std::vector<int32_t> faces;
    for (const auto& c : cases)
        faces.push_back(markedFace(element(c.list, c.kind, c.heightMode), c.markType));
    const int32_t ownerless = markedFace(-1);
    const int32_t unmarked = face();
    const int32_t subOfShown = face();
    // Sub-faces carry no mark, and an unmarked main face is hidden. Staying visible therefore
    // shows that the parent decides.
    gTDFace[subOfShown].Flags = kFaceHole;
    gTDFace[subOfShown].ParentIndex = faces[0];
    const int32_t subOfHidden = face();
    gTDFace[subOfHidden].Flags = kFaceHole;
    gTDFace[subOfHidden].ParentIndex = faces[2];
    // A face whose mark names another face.
    const int32_t stray = face();
    // The borrowed mark belongs to a visible room but names faces[1] as its face, so the stray
    // face must not profit from it.
    gTDFace[stray].Mark = gTDFace[faces[1]].Mark;
    // No vertices: neither pass touches it.
    const int32_t empty = face();
    // Two faces without vertices start with opposite flags, so a pass that touched them would
    // change at least one.
    gTDFace[empty].VertexMax = 0;
    gTDFace[empty].Flags = kFaceHidden;
    const int32_t emptyShown = face();
    gTDFace[emptyShown].VertexMax = 0;
    // A site object of storey 1, met by the build: an exterior work.
    const int32_t site = markedFace(element(11, ObjKind::Site));
    gFaceMarks[gTDFace[site].Mark].markState = MARK_USED;

    // The argument counts storeys from zero: 1 is the second storey.
    PrinterModule::SetFaceDisplayBits(1);

    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(hidden(faces[i]), cases[i].hidden) << cases[i].what;
    EXPECT_TRUE(hidden(ownerless));
    EXPECT_TRUE(hidden(unmarked));
    EXPECT_FALSE(hidden(subOfShown)) << "a sub-face follows its parent";
    EXPECT_TRUE(hidden(subOfHidden));
    EXPECT_TRUE(hidden(stray));
    EXPECT_TRUE(hidden(empty));
    EXPECT_FALSE(hidden(emptyShown));

    // The first storey's view swaps the walls.
    PrinterModule::SetFaceDisplayBits(0);
    // The flags still hold the previous view, so this call has to clear the hidden bit as well as
    // set it.
    EXPECT_TRUE(hidden(faces[0]));
    EXPECT_FALSE(hidden(faces[2]));
    EXPECT_FALSE(hidden(faces[6])) << "fixture of storey 1";
    EXPECT_TRUE(hidden(site)) << "exterior works are hidden";

    // -1 shows every face with vertices, whatever its mark.
    PrinterModule::SetFaceDisplayBits(-1);
    // The one face still hidden is the one without vertices that started hidden, as it is skipped
    // here too.
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
        EXPECT_EQ(hidden(f), f == empty) << f;
}

} // namespace
