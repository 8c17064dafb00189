/*
 * Puts the plan window into the select command on a fresh drawing and supplies the elements, mark
 * lookups and mouse drags that the editing tests share. The builders add a node to a list of the
 * first storey, and those for elements with a record allocate it and store its index in the node.
 * Tests then act through the form and read the outcome from the global node and record arrays or
 * from the visible marks. These arrays are shared state, so SetUp has to run before a builder is
 * used.
 */
#pragma once
// The plan window in the select command on a fresh drawing, with builders
// of the elements the editing tests use and a mark drag by the mouse.
#include "app/canvas_input_fixture.h"

#include "app/app_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "estimate/rooms/room_module.h"
#include "model3d/store/td_module.h"
#include "app/editing/edit_tategu.h"
#include "plan/geometry/frames.h"
#include "plan/geometry/plan_geometry.h"

namespace {
inline bool selected(int16_t n) { return (gDrawNode[n].Kind & KindFlag::Selected) != 0; }

// Both numbers are padded with zeros to five digits: letter "A", node 12 and handle 3 give
// "A0001200003". The text must match a mark's Tag exactly for mark() to find it.
inline QString tag(const char* letter, int node, int handle)
{
    return QString::fromLatin1(letter) + QStringLiteral("%1%2").arg(node, 5, 10, QLatin1Char('0')).arg(handle, 5, 10,
                                                                                                     QLatin1Char('0'));
}
} // namespace

class EditingTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        gKabeAtu = {120, 60};
        gTateguWModify = 0;
        gTDFaceCount = 5;
        // redim takes the highest index, so 0 makes room for one definition. Its code 201 is the
        // one fixture() gives its nodes.
        gBihinDef.redim(0);
        gBihinDef[0].Code = 201;
        gBihinDef[0].Name = QStringLiteral("机");
        gBihinDef[0].Category = 10;
        form->cmdSelect();
    }
    void TearDown() override
    {
        gBihinDef.erase();
        CanvasInputTest::TearDown();
    }
    int16_t room(std::initializer_list<PlanPoint> pts)
    {
        const int16_t n = add(1, ObjKind::Room, 0, pts);
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        // The label update is given just the node number, so the record index has to be in the
        // node first.
        RoomModule::UpdateRoomLabel(n);
        return n;
    }
    int16_t wall(PlanPoint p, PlanPoint q, int16_t lineType = 1)
    {
        const int16_t n = add(7, ObjKind::Kabe, 0, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocKabeRec();
        gKabeRec[gDrawNode[n].RecIndex].LineType = lineType;
        return n;
    }
    int16_t fitting(PlanPoint p, PlanPoint q)
    {
        const int16_t n = add(4, ObjKind::Tategu, 0, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
        // The record points back to its node, as the node points to the record. The width is fixed
        // at 790, whatever the distance between p and q.
        gTateguRec[gDrawNode[n].RecIndex].Owner = n;
        gTateguRec[gDrawNode[n].RecIndex].Width = 790;
        return n;
    }
    int16_t fixture(PlanPoint p, PlanPoint q)
    {
        const int16_t n = add(1, ObjKind::Bihin, 201, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocBihinRec();
        gBihinRec[gDrawNode[n].RecIndex].Owner = n;
        gBihinRec[gDrawNode[n].RecIndex].Width = 600;
        gBihinRec[gDrawNode[n].RecIndex].Depth = 300;
        return n;
    }
    int16_t dimension(PlanPoint p, PlanPoint q)
    {
        const int16_t n = add(1, ObjKind::Sunpou, 0, {p, q});
        gDrawNode[n].RecIndex = SunpouModule::AllocSunpou(n);
        return n;
    }
    // Three stair pieces linked into one ring headed by the first.
    std::array<int16_t, 3> stairRing(int32_t x)
    {
        std::array<int16_t, 3> r{};
        for (int i = 0; i < 3; ++i)
            r[std::size_t(i)] = add(1, ObjKind::Kaidan, 0,
                                    {{x + i * 1000, 8000}, {x + i * 1000 + 900, 8000}, {x + i * 1000 + 900, 8900},
                                     {x + i * 1000, 8900}});
        // Linking needs a second loop because the first piece points to the second, which must
        // exist by then. The remainder closes the ring, 0 to 1 to 2 and back to 0. The head is
        // marked by GroupHead -1, and the other two hold the head's node number.
        for (int i = 0; i < 3; ++i) {
            gDrawNode[r[std::size_t(i)]].GroupNext = r[std::size_t((i + 1) % 3)];
            gDrawNode[r[std::size_t(i)]].GroupHead = i == 0 ? int16_t(-1) : r[0];
        }
        return r;
    }
    std::vector<QString> visibleTags() const
    {
        std::vector<QString> out;
        // MarkObj can hold more entries than are in use, so handleCount limits the search, and the
        // size check guards against a count beyond the array.
        for (int i = 0; i < form->handleCount && i < int(form->MarkObj.size()); ++i)
            if (form->MarkObj[std::size_t(i)].Visible)
                out.push_back(form->MarkObj[std::size_t(i)].Tag);
        return out;
    }
    // The reference points into the form's own marks, so copy what is needed before an action that
    // may rebuild them.
    const HandleMark& mark(const QString& t) const
    {
        for (int i = 0; i < form->handleCount; ++i)
            if (form->MarkObj[std::size_t(i)].Visible && form->MarkObj[std::size_t(i)].Tag == t)
                return form->MarkObj[std::size_t(i)];
        ADD_FAILURE() << "no visible mark " << t.toStdString();
        // A missing tag fails the test but still returns a mark with default values. It is static
        // because the returned reference must outlive the call.
        static HandleMark none;
        return none;
    }
    // Presses the mark, moves the pointer to each point with the left button
    // held and releases at the last one.
    void dragMark(const QString& t, std::initializer_list<PlanPoint> path, Qt::KeyboardModifiers held = {},
                  Qt::KeyboardModifiers atRelease = {})
    {
        // Copies the centre before the press, since the mark itself may move or disappear during
        // the drag.
        const PlanPoint c = mark(t).Centre;
        press(c.x, c.y);
        // With an empty path the button is released where it was pressed, which makes a plain
        // click on the mark.
        PlanPoint last = c;
        for (PlanPoint p : path) {
            move(p.x, p.y, Qt::LeftButton, held);
            last = p;
        }
        // The release has its own modifiers, so a test can press or let go of a key between the
        // last move and the release.
        release(last.x, last.y, Qt::LeftButton, atRelease);
    }
};

