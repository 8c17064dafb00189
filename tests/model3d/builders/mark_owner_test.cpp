// The owner and serials under which builders key their faces.
#include <gtest/gtest.h>

#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/store_fixture.h"
#include "platform/vb/error.h"

namespace {

using MarkOwnerTest = StoreTest;

// SetMarkOwner hands back the previous owner, takes its second argument as the serial to count on
// from, and clears the sub serial. Both Next calls step first and then return, so a start of 0
// gives 1.
TEST_F(MarkOwnerTest, OwnerAndSerials)
{
    Make3DModule::SetMarkOwner(3, 0);
    Make3DModule::NextMarkSerial();
    Make3DModule::SetMarkSubSerial(9);
    EXPECT_EQ(Make3DModule::SetMarkOwner(5, 0), 3);
    EXPECT_EQ(Make3DModule::NextMarkSubSerial(), 1) << "the owner change cleared the sub serial";
    EXPECT_EQ(Make3DModule::NextMarkSerial(), 1);
    Make3DModule::SetMarkSubSerial(4);
    Make3DModule::SetMarkOwner(5, 7);
    EXPECT_EQ(Make3DModule::NextMarkSubSerial(), 1) << "also for the same owner";
    EXPECT_EQ(Make3DModule::GetMarkSerial(), 7);

    // 32767 is the largest signed 16-bit number, so the next step has to raise the VB runtime
    // error instead of wrapping to a negative serial.
    Make3DModule::SetMarkOwner(5, 32767);
    EXPECT_THROW(Make3DModule::NextMarkSerial(), vb::RuntimeError);
    Make3DModule::SetMarkSubSerial(32767);
    EXPECT_THROW(Make3DModule::NextMarkSubSerial(), vb::RuntimeError);
}

TEST_F(MarkOwnerTest, AddFaceMarkUsesTheSnapshotOnlyForOldDrawings)
{
    TDMarkModule::ClearMarks();
    // The bound is the last index: four corners, 0 to 3.
    vb::Array<TDVertex> p(3);
    p[0] = {0, 0, 0};
    p[1] = {1000, 0, 0};
    p[2] = {1000, 1000, 0};
    p[3] = {0, 1000, 0};
    const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
    gLegacyFaceMarks = 0;
    // 2 is the serial and 99 the sub serial, which must not reach the stored mark.
    Make3DModule::AddFaceMark(4, 6, 99, 2, f);
    EXPECT_EQ(gFaceMarks[gTDFace[f].Mark].serial, 2) << "the sub serial is ignored";
    gLegacyFaceMarks = 1;
    Make3DModule::AddFaceMark(4, 6, 99, 3, f);
    EXPECT_EQ(gFaceMarks[gTDFace[f].Mark].serial, 3) << "no snapshot record: the plain mark";
    gLegacyFaceMarks = 0;
    TDMarkModule::ClearMarks();
}

} // namespace
