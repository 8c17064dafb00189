// Saved perspective views: the list through record 0, moves, the transform
// with the plan, thumbnails and the file form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QImage>

#include "model3d/render/view_settings.h"
#include "model3d/store/pers_view_module.h"
#include "platform/draw/dc.h"
#include "platform/io/binstream.h"
#include "platform/vb/error.h"

namespace {

// Lists the view ids by position. Positions count from 1, and they differ from the ids as soon as
// a view is moved or deleted.
std::vector<int16_t> order()
{
    std::vector<int16_t> ids;
    for (int16_t p = 1; p <= PersViewModule::CountPersViews(); ++p)
        ids.push_back(PersViewModule::GetPersViewByOrder(p));
    return ids;
}

// All cameras share the height 1500, so a transform that touches the height shows up.
TDViewSettings camera(int32_t x, int32_t y, double yaw)
{
    TDViewSettings c;
    c.CameraX = x;
    c.CameraY = y;
    c.CameraHeight = 1500;
    c.ViewAngle = yaw;
    return c;
}

QByteArray written()
{
    auto w = platform::BinaryWriter::toMemory();
    PersViewModule::WritePersViews(w);
    return w.data();
}

} // namespace

// The view list is global, so it is reset before each test and again afterwards, to leave nothing
// behind for other suites.
class PersViews : public ::testing::Test {
protected:
    void SetUp() override { PersViewModule::InitPersViews(); }
    void TearDown() override { PersViewModule::InitPersViews(); }
};

TEST_F(PersViews, ListIdsPositionsAndMoves)
{
    using namespace PersViewModule;
    // Position 1 of an empty list gives 0, which serves as "no view" because the ids of added
    // views start at 1.
    EXPECT_EQ(CountPersViews(), 0);
    EXPECT_EQ(GetPersViewByOrder(1), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AddPersView(camera(i, 0, 0)), i + 1);
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 2, 3}));
    // The freed id is the first to be handed out again, but its view goes to the end: an id says
    // nothing about age or position.
    DeletePersView(2);
    EXPECT_EQ(AddPersView(camera(9, 0, 0)), 2);   // the freed id again, last
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 3, 2}));
    EXPECT_EQ(GetPersViewOrder(2), 3);
    MovePersViewUp(1);   // first up: last
    EXPECT_EQ(order(), (std::vector<int16_t>{3, 2, 1}));
    MovePersViewDown(1);   // last down: first
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 3, 2}));
    // Away from the ends a move simply swaps neighbours, here 1 and 3.
    MovePersViewDown(1);
    EXPECT_EQ(order(), (std::vector<int16_t>{3, 1, 2}));
    // Refused ids change nothing.
    DeletePersView(0);
    DeletePersView(40);
    DeletePersView(-1);
    MovePersViewUp(7);
    EXPECT_EQ(order(), (std::vector<int16_t>{3, 1, 2}));
    EXPECT_EQ(GetPersViewOrder(7), 0);
    // An unknown id gives a default camera rather than an error.
    EXPECT_EQ(GetPersViewCamera(7), TDViewSettings{});
    DeletePersView(3);
    DeletePersView(3);   // already freed
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(gPersViewFree, 3);
    // The freed record ends the chain of free ids with -1. Freeing it twice would make it point to
    // itself and hand out the same id again and again.
    EXPECT_EQ(gPersViews[3].Next, -1);

    // The tenth addition grows the table before handing out id 10.
    InitPersViews();
    for (int i = 1; i <= 9; ++i)
        AddPersView(camera(0, 0, 0));
    // Record 0 counts too, so nine views make ten records and fill the table without growing it.
    EXPECT_EQ(gPersViewMax, 10);
    EXPECT_EQ(AddPersView(camera(0, 0, 0)), 10);
    EXPECT_EQ(gPersViewMax, 20);
}

TEST_F(PersViews, CamerasMoveAndTurnWithThePlan)
{
    using namespace PersViewModule;
    SetPersViewCamera(0, camera(5, 5, 0.25));
    AddPersView(camera(1000, 2000, 3.0));
    AddPersView(camera(-300, 0, -1.0));
    // Points are row vectors, so the shift stands in the last row: 1000 + 910 = 1910 and 2000 +
    // 455 = 2455. A pure shift leaves the yaw as it was.
    const double move[3][3] = {{1, 0, 0}, {0, 1, 0}, {910, 455, 1}};
    TransformPersViews(move);
    EXPECT_EQ(GetPersViewCamera(1).CameraX, 1910);
    EXPECT_EQ(GetPersViewCamera(1).CameraY, 2455);
    EXPECT_EQ(GetPersViewCamera(1).CameraHeight, 1500);
    EXPECT_NEAR(GetPersViewCamera(1).ViewAngle, 3.0, 1e-9);
    EXPECT_NEAR(GetPersViewCamera(2).ViewAngle, -1.0, 1e-9);
    EXPECT_EQ(GetPersViewCamera(0).CameraX, 5);   // the current camera stays

    // A quarter turn (x, y) -> (-y, x) turns the position and the yaw alike.
    const double turn[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    // (1000, 0) goes to (0, 1000), and a yaw of 0 becomes a quarter turn. The yaw is compared with
    // a tolerance because it is a floating-point angle.
    SetPersViewCamera(1, camera(1000, 0, 0.0));
    TransformPersViews(turn);
    EXPECT_EQ(GetPersViewCamera(1).CameraX, 0);
    EXPECT_EQ(GetPersViewCamera(1).CameraY, 1000);
    EXPECT_NEAR(GetPersViewCamera(1).ViewAngle, std::numbers::pi / 2, 1e-9);
}

TEST_F(PersViews, ThumbnailsPaintOnlyWhenSet)
{
    using namespace PersViewModule;
    const int16_t a = AddPersView(camera(0, 0, 0)), b = AddPersView(camera(0, 0, 0));
    QImage thumb(6, 4, QImage::Format_RGB32);
    thumb.fill(QColor(200, 10, 20));
    SetPersViewThumbnail(a, thumb);
    // The array has 33 entries for a picture of 24 pixels, so its size must not be taken as width
    // times height.
    EXPECT_EQ(gPersViews[a].Pixels.size(), 8u * 4u + 1u);

    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The inner scope ends the device context before the pixels of its image are read.
        platform::Dc dc(&target);
        DrawPersViewThumbnail(dc, a, 2, 3);
        // Never set: its two pixels are not read as a picture.
        gPersViews[b].Width = 64;
        gPersViews[b].Height = 48;
        DrawPersViewThumbnail(dc, b, 10, 10);
    }
    EXPECT_EQ(target.pixel(2, 3) & 0xFFFFFF, 0xC80A14u);
    // Six by four pixels placed at (2, 3) reach to (7, 6), and x = 8 is the first column outside.
    // The mask drops the alpha byte.
    EXPECT_EQ(target.pixel(7, 6) & 0xFFFFFF, 0xC80A14u);
    EXPECT_EQ(target.pixel(8, 3) & 0xFFFFFF, 0xFFFFFFu);
    // This pixel would lie inside the 64 x 48 area claimed for b, so white shows that nothing was
    // painted there.
    EXPECT_EQ(target.pixel(12, 12) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PersViews, FileFormRoundTripsAndNewListSize)
{
    using namespace PersViewModule;
    const QByteArray fresh = written();
    // Six bytes of header and eleven records, 0 to 10, of 146 bytes each: 6 + 11 x 146 = 1612.
    // Records without a view are written as well.
    ASSERT_EQ(fresh.size(), 1612);
    EXPECT_EQ(fresh.left(6), QByteArray::fromHex("01000a00ffff"));
    EXPECT_EQ(fresh.mid(6), QByteArray(1606, '\0'));

    for (int i = 0; i < 3; ++i) {
        const int16_t id = AddPersView(camera(100 * i, 7, 0.1 * i));
        QImage t(64, 48, QImage::Format_RGB32);
        t.fill(QColor(i, 2, 3));
        SetPersViewThumbnail(id, t);
    }
    // A gap in the middle, so that the free chain has to survive the round trip along with the
    // ring of views.
    DeletePersView(2);
    const auto before = gPersViews;
    const QByteArray bytes = written();
    InitPersViews();
    auto in = platform::BinaryReader::fromBytes(bytes);
    ASSERT_TRUE(ReadPersViews(in));
    EXPECT_TRUE(in.atEnd());
    // The whole table is compared, so the freed record has to come back exactly as it was too.
    EXPECT_EQ(gPersViews, before);
    EXPECT_EQ(gPersViewFree, 2);
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 3}));
}

TEST_F(PersViews, DamagedFileFormsResetTheList)
{
    using namespace PersViewModule;
    AddPersView(camera(1, 2, 0));
    AddPersView(camera(3, 4, 0));
    const QByteArray good = written();
    // Record 1 starts at 6; its Next, Previous.
    auto patched = [&](qsizetype at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // The header and record 0 come first, so record 1 starts at 152. Behind its two links, the 132
    // bytes of the camera and 8 more comes the description of the pixel array, at 296.
    const qsizetype rec1 = 6 + 146;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each patch breaks one rule: a link or free id must not exceed Max (99 and 11 against 10),
    // and the ring must lead back to record 0. A view whose Next is itself would keep a walk going
    // forever.
    const Case cases[] = {
        {"Next past Max", patched(rec1, QByteArray::fromHex("6300"))},
        {"open ring", patched(rec1, QByteArray::fromHex("0100"))},
        {"Count 0", patched(0, QByteArray::fromHex("0000"))},
        {"Free past Max", patched(4, QByteArray::fromHex("0b00"))},
        {"two dimensions", patched(rec1 + 4 + 132 + 8, QByteArray::fromHex("0200"))},
        {"pixels past the end", patched(rec1 + 4 + 132 + 8, QByteArray::fromHex("01000000010000000000"))},
        {"cut short", good.left(200)},
    };
    for (const Case& c : cases) {
        // A view is added first, so that the count of 0 below proves a reset and not just a list
        // that was empty before.
        AddPersView(camera(1, 2, 0));
        auto in = platform::BinaryReader::fromBytes(c.bytes);
        bool ok = true;
        try {
            ok = ReadPersViews(in);
        } catch (const vb::RuntimeError&) {
            ok = false;
            // Damage is reported in two ways: a return of false leaves the list already reset,
            // while after an error from the reader the caller has to reset it.
            InitPersViews();
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(CountPersViews(), 0) << c.name;
        EXPECT_EQ(gPersViewMax, 10) << c.name;
    }
    // Max 0: three Integers, the list as reset.
    auto in = platform::BinaryReader::fromBytes(QByteArray::fromHex("010000000000fcff"));
    EXPECT_TRUE(ReadPersViews(in));
    // No records follow a Max of 0, so reading stops after the header and the last two bytes stay
    // for whoever reads next.
    EXPECT_EQ(in.pos(), 6);
    EXPECT_EQ(CountPersViews(), 0);
}

TEST_F(PersViews, CurrentCameraIsSavedAsViewZero)
{
    // The order is x, height, y.
    TDModule::SetCameraPosition(1234, 1500, -2345);
    PersViewModule::SaveCurrentCamera(0);
    const TDViewSettings cam = PersViewModule::GetPersViewCamera(0);
    EXPECT_EQ(cam.CameraX, 1234);
    EXPECT_EQ(cam.CameraHeight, 1500);
    EXPECT_EQ(cam.CameraY, -2345);
    TDViewSettings now;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(now, target);
    // Comparing the whole structure also covers the angles and the other settings, not only the
    // position set above.
    EXPECT_EQ(cam, now);
}
