// The exterior-works palette over the plan window, and the exterior commands
// it drives: part input by two clicks, the ground level from a fitting, the
// heights of a chosen exterior object and site objects by box.
#include "palette_fixture.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>

#include "app/app_globals.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "app/palettes/gaikou_palette.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/io/user_data.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "platform/ui/threed.h"
#include "support/opened.h"

// Drives the palette inside a plan window: menu items, tool clicks, typed keys and canvas clicks
// go in, and the node and record tables, the palette's boxes and the running command are checked
// afterwards. The fixture swaps the data folder for a temporary one holding two small part files
// and sets a grid of 1000. Tests place objects straight into the global tables or through the
// commands; a node finds its record by RecIndex. Heights are read from the record when an object
// is chosen and written back when that choice ends, so the order of choosing, typing and leaving
// matters.
class GaikouPaletteTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        // Clicks at whole metres land where they are.
        gModule = 1000;
        gGridPitch = 1000;
        savedData = gDataFolder;
        gDataFolder = dir.path();
        // The folder has to exist before the first put, which creates files but no folders.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("外構部品")));
        // The six numbers are two corners, each as x, height, y. Here the part spans -300 to 300
        // across, 0 to 1200 upwards and -100 to 100 in depth, which the replacement test finds
        // again in Point1, Point2 and the part height.
        put(QStringLiteral("外構部品/門柱.qs3"), "qs3 1\nbound -300 0 -100 300 1200 100\n");
        put(QStringLiteral("外構部品/塀.qs3"), "qs3 1\nbound 0 0 0 2000 1500 120\n");
    }
    // The window is taken down while the temporary folder is still the data folder; the saved path
    // comes back last.
    void TearDown() override
    {
        PaletteTest::TearDown();
        gDataFolder = savedData;
    }
    // The name is relative to the temporary folder. The file is closed when f goes out of scope,
    // so its bytes are on disk by the time the caller goes on.
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The menu item starts the box input as well, so a test that needs another tool must choose it
    // after this call.
    GaikouSelectForm& open()
    {
        chooseItem("mnuShikichi");   // 入力 > 敷地
        return testsupport::opened(GaikouSelectForm::existing(), "the site palette");
    }
    // The part tool stays hidden in this palette: its handler is run
    // without showing the key, and the part is picked in the file list.
    void choosePart(GaikouSelectForm& p, const QString& name)
    {
        platform::ToolbarButton& input = p.Toolbar1->Buttons(QStringLiteral("kInput"));
        input.setValue(platform::tbrPressed);
        p.Toolbar1->ButtonClick(input);
        // Setting the index acts like the user's pick and loads the part. A name that is not in
        // the list leaves the pick as it was, so callers check curBuhin.PartName afterwards.
        for (int i = 0; i < p.File1->ListCount(); ++i)
            if (p.File1->List(i) == name)
                p.File1->setListIndex(i);
    }
    // Sends real key events, so the box's own key filter sees each character and can refuse it
    // with a beep. setText goes past that filter.
    static void typeInto(platform::TextBox& box, const QString& keys)
    {
        QWidget* edit = box.lineEdit();
        edit->setFocus();
        for (QChar c : keys)
            QTest::keyClick(edit, c.toLatin1());
    }
    // Adds a square of one metre with its record. BaseHeight holds the difference between the
    // ground level and the object's height, not the level itself: height 300 with diff 200 stands
    // for a ground level of 500.
    int16_t addSite(int32_t height, int32_t diff)
    {
        const int16_t n = add(11, ObjKind::Site, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
        gDrawNode[n].RecIndex = FileIOModule::AllocSiteRec(n);
        gSiteRec[gDrawNode[n].RecIndex].Height = height;
        gSiteRec[gDrawNode[n].RecIndex].BaseHeight = diff;
        return n;
    }
    // A part needs just two points, its position and a second one giving its direction. The record
    // gets no heights here; a test that reads them sets them itself.
    int16_t addPart(PlanPoint a, PlanPoint b, const QString& name)
    {
        const int16_t n = add(11, ObjKind::Buhin, 0, {a, b});
        gDrawNode[n].RecIndex = FileIOModule::AllocBuhinRec(n);
        gBuhinRec[gDrawNode[n].RecIndex].PartName = name;
        return n;
    }
    static int twipsWide(const QWidget& w) { return w.frameGeometry().width() * platform::kTwipsPerPixel; }
    // 2100 twips wide, or wider where its tools need more room: every tool
    // shows whole.
    static void expectWide(GaikouSelectForm& p)
    {
        EXPECT_GE(twipsWide(p), 2100);
        EXPECT_LE(p.Toolbar1->sizeHint().width(), p.width());
        EXPECT_EQ(p.Toolbar1->width(), p.width());
        // With room left over beside the tools nothing justifies a wider palette, so the width
        // must then be exactly 2100 twips. One spare pixel is tolerated.
        if (p.Toolbar1->sizeHint().width() < p.width() - 1)
            EXPECT_EQ(twipsWide(p), 2100);
    }

    QString savedData;
};

TEST_F(GaikouPaletteTest, LoadsAtTheCanvasCornerWithTheBoxInputRunning)
{
    GaikouSelectForm& p = open();
    EXPECT_EQ(p.parentWidget(), form);
    EXPECT_TRUE(p.windowFlags() & Qt::Tool);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.Caption(), QStringLiteral("敷地"));
    expectWide(p);
    // 82 pixels is the height with the height boxes open under the tools; with the tools alone it
    // is 28.
    EXPECT_EQ(p.height(), 82);
    EXPECT_EQ(PaletteForm::PressedKey(*p.Toolbar1), QStringLiteral("kBox"));
    EXPECT_EQ(form->curCmd, 45);
    EXPECT_EQ(p.Mode(), 3);
    EXPECT_TRUE(p.SSPanel3->isVisible());
    EXPECT_FALSE(p.File1->isVisible());
    EXPECT_FALSE(p.Toolbar1->Buttons(QStringLiteral("kInput")).Visible());
    // The rotation tool sits after the symbol tool, then a separator.
    const int houi = p.Toolbar1->Buttons(QStringLiteral("kHoui")).Index();
    EXPECT_EQ(p.Toolbar1->Buttons(houi + 1).Key(), QStringLiteral("kKaiten"));
    EXPECT_EQ(p.Toolbar1->Buttons(houi + 2).Key(), QStringLiteral("kSepFile"));
    EXPECT_EQ(p.Toolbar1->Buttons(QStringLiteral("kKaiten")).ToolTipText(), QStringLiteral("敷地回転"));
    // A close request from the window system leaves it open.
    QCloseEvent close;
    // sendEvent delivers the request at once, so the state can be checked on the next line without
    // running the event loop.
    QApplication::sendEvent(&p, &close);
    EXPECT_EQ(GaikouSelectForm::existing(), &p);
    EXPECT_TRUE(p.isVisible());
}

TEST_F(GaikouPaletteTest, ToolsStartTheirCommandsAndSizeThePalette)
{
    GaikouSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kSelect"));
    EXPECT_EQ(form->curCmd, 33);
    EXPECT_EQ(p.Mode(), 1);
    EXPECT_EQ(p.height(), 28);
    expectWide(p);
    clickTool(*p.Toolbar1, QStringLiteral("kPolygon"));
    EXPECT_EQ(form->curCmd, 46);
    EXPECT_EQ(p.height(), 82);
    clickTool(*p.Toolbar1, QStringLiteral("kKaiten"));
    EXPECT_EQ(form->curCmd, 73);
    EXPECT_EQ(p.height(), 28);
    EXPECT_EQ(GaikouSelectForm::existing(), &p);
    // Buttons without a tool change nothing.
    clickTool(*p.Toolbar1, QStringLiteral("kSansya"));
    clickTool(*p.Toolbar1, QStringLiteral("kPreview"));
    EXPECT_EQ(form->curCmd, 73);
    EXPECT_EQ(p.Mode(), 1);
    // Another command family unloads it; the next start is fresh again.
    form->cmdSelect();
    // Objects released with deleteLater go only when their deferred deletion is delivered. Forcing
    // it here makes sure the old palette is gone before loaded() is asked and a new one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->GaikouSelectForm.loaded());
    GaikouSelectForm& again = open();
    EXPECT_EQ(again.frameGeometry().topLeft(), corner());
    EXPECT_EQ(PaletteForm::PressedKey(*again.Toolbar1), QStringLiteral("kBox"));
    EXPECT_EQ(form->curCmd, 45);
}

TEST_F(GaikouPaletteTest, HeightBoxesReadSixteenBitWholeMillimetres)
{
    GaikouSelectForm& p = open();
    GaikouPalette& slot = form->GaikouSelectForm.get();
    struct Case {
        const char* text;
        int16_t value;
    };
    // The values just outside the range, 40000 and -32769, read as 0 instead of wrapping around or
    // stopping at the limit. Empty text and a lone minus also give 0, so the getters alone cannot
    // tell a bad text from a real zero.
    const Case cases[] = {{"40000", 0}, {"-250", -250}, {"32767", 32767}, {"-32769", 0},
                          {"", 0},      {"-", 0},       {"abc", 0},       {"100", 100}};
    for (const Case& c : cases) {
        p.Text2->setText(QString::fromLatin1(c.text));
        p.Text1->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(slot.GetHeight(), c.value) << c.text;
        EXPECT_EQ(slot.GetGLHeight(), c.value) << c.text;
    }
    slot.SetGLHeight(-1200);
    slot.SetHeight(75);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("-1200"));
    EXPECT_EQ(p.Text2->Text(), QStringLiteral("75"));
}

TEST_F(GaikouPaletteTest, MinusTurnsTheGroundLevelAroundAndOtherKeysBeep)
{
    GaikouSelectForm& p = open();
    p.Text1->setText(QStringLiteral("300"));
    // The minus works as a sign switch wherever the caret stands: 300 becomes -300, and a second
    // minus brings 300 back.
    typeInto(*p.Text1, QStringLiteral("-"));
    EXPECT_EQ(form->GaikouSelectForm.get().GetGLHeight(), -300);
    typeInto(*p.Text1, QStringLiteral("-"));
    EXPECT_EQ(form->GaikouSelectForm.get().GetGLHeight(), 300);
    const int before = beeps();
    // Each refused key beeps once and leaves the text alone, so two keys add two beeps.
    typeInto(*p.Text1, QStringLiteral("a."));
    EXPECT_EQ(beeps(), before + 2);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("300"));
    p.Text2->setText(QString());
    // The object's height box refuses the minus key: 5 and 0 arrive, the minus beeps. A negative
    // text set by the program is still read with its sign.
    typeInto(*p.Text2, QStringLiteral("5-0"));
    EXPECT_EQ(p.Text2->Text(), QStringLiteral("50"));
    EXPECT_EQ(beeps(), before + 3);
}

TEST_F(GaikouPaletteTest, SetModeLayouts)
{
    GaikouSelectForm& p = open();
    const QRect g = p.geometry();
    p.SetMode(3);
    EXPECT_EQ(p.Mode(), 3);
    EXPECT_EQ(p.geometry(), g);
    // The argument of SetMode is a request and Mode() reports the resulting layout, so the two
    // numbers differ: 7 ends in 1, while 2 and 1 both end in 5. An unhandled number must not move
    // or resize the palette.
    p.SetMode(7);
    EXPECT_EQ(p.Mode(), 1);
    EXPECT_EQ(p.geometry(), g);
    p.SetMode(2);
    EXPECT_EQ(p.Mode(), 5);
    EXPECT_EQ(p.height(), 82);
    EXPECT_TRUE(p.SSPanel3->isVisible());
    EXPECT_EQ(p.SSPanel3->y(), p.Toolbar1->height() + p.SSPanel2->height());
    p.SetMode(1);
    EXPECT_EQ(p.Mode(), 5);
    EXPECT_TRUE(p.File1->isVisible());
    EXPECT_FALSE(p.SSPanel3->isVisible());
    // The list opens with no line picked. A pick replaces the selected parts at once, so a preset
    // line would change the drawing before the user chose anything.
    EXPECT_EQ(p.File1->ListIndex(), -1);
    EXPECT_EQ(p.File1->ListCount(), 2);
}

TEST_F(GaikouPaletteTest, ReplacingAPartKeepsOtherSelectedObjects)
{
    GaikouSelectForm& p = open();
    const int16_t old = addPart({100, 200}, {1100, 200}, QStringLiteral("外構部品\\塀.qs3"));
    const int16_t site = addSite(100, -100);
    form->SetSelect(old, 0);
    form->SetSelect(site, 0);
    p.Text1->setText(QStringLiteral("150"));
    p.SetMode(1);
    // The index is looked up because the order of the two files in the list is not the point here.
    // Setting it triggers the replacement.
    p.File1->setListIndex(p.File1->List(0) == QStringLiteral("門柱.qs3") ? 0 : 1);
    const std::vector<int16_t> parts = nodesOf(11, ObjKind::Buhin);
    ASSERT_EQ(parts.size(), 1u);
    // The replacement is a new node at the old two points, so a node number kept from before the
    // pick no longer names the part.
    EXPECT_NE(parts[0], old);
    const DrawNode& d = gDrawNode[parts[0]];
    EXPECT_EQ(pointsOf(parts[0]), (std::vector<PlanPoint>{{100, 200}, {1100, 200}}));
    EXPECT_FALSE(d.Kind & KindFlag::Selected);
    const BuhinRec& r = gBuhinRec[d.RecIndex];
    EXPECT_EQ(r.PartName, QStringLiteral("外構部品\\門柱.qs3"));
    EXPECT_EQ(r.Owner, parts[0]);
    // The base height comes from the palette's ground level box, the height of 1200 from the part
    // file.
    EXPECT_EQ(BuhinField::BaseHeight(r), 150);
    EXPECT_EQ(BuhinField::SetHeight(r), 1200);
    EXPECT_EQ(r.Point1, (PlanPoint{-300, -100}));
    EXPECT_EQ(r.Point2, (PlanPoint{300, 100}));
    EXPECT_EQ(r.SheetId, -1);
    EXPECT_EQ(nodesOf(11, ObjKind::Site), std::vector<int16_t>{site});
    EXPECT_EQ(form->curCmd, 33);
}

TEST_F(GaikouPaletteTest, APartFileThatCannotBeReadReplacesNothing)
{
    GaikouSelectForm& p = open();
    // The header is there but the bound line is missing, so the part has no size.
    put(QStringLiteral("外構部品/壊れ.qs3"), "qs3 1\n");
    const int16_t old = addPart({0, 0}, {1000, 0}, QStringLiteral("外構部品\\塀.qs3"));
    form->SetSelect(old, 0);
    p.SetMode(1);
    for (int i = 0; i < p.File1->ListCount(); ++i)
        if (p.File1->List(i) == QStringLiteral("壊れ.qs3"))
            p.File1->setListIndex(i);
    EXPECT_EQ(nodesOf(11, ObjKind::Buhin), std::vector<int16_t>{old});
    // The name starts in the part folder, but its two parent steps lead out of it. Such a name
    // must leave the old part in place.
    p.ReplaceSelectedParts(QStringLiteral("外構部品\\..\\..\\outside.qs3"), 0);
    EXPECT_EQ(nodesOf(11, ObjKind::Buhin), std::vector<int16_t>{old});
}

TEST_F(GaikouPaletteTest, TwoClicksPlaceThePartAsOneUndoStep)
{
    GaikouSelectForm& p = open();
    choosePart(p, QStringLiteral("塀.qs3"));
    ASSERT_EQ(form->curCmd, 32);
    ASSERT_EQ(form->curBuhin.PartName, QStringLiteral("外構部品\\塀.qs3"));
    EXPECT_EQ(BuhinField::SetHeight(form->curBuhin), 1500);
    // The pointer moves to each point before the click, as a real mouse does. The first click
    // fixes the part's position, the second its direction.
    move(1000, 1000);
    click(1000, 1000);
    move(1000, 2000);
    click(1000, 2000);
    const std::vector<int16_t> parts = nodesOf(11, ObjKind::Buhin);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(pointsOf(parts[0]), (std::vector<PlanPoint>{{1000, 1000}, {1000, 2000}}));
    const BuhinRec& r = gBuhinRec[gDrawNode[parts[0]].RecIndex];
    EXPECT_EQ(r.PartName, QStringLiteral("外構部品\\塀.qs3"));
    EXPECT_EQ(r.Owner, parts[0]);
    EXPECT_EQ(r.SheetId, -1);
    EXPECT_EQ(form->cmdStep, 0);
    // A single call has to take the part away again; storing it must not leave several steps on
    // the undo stack.
    UndoModule::Undo();
    EXPECT_TRUE(nodesOf(11, ObjKind::Buhin).empty());
}

// Parts the user saved into the user's copy of "外構部品" are listed with the
// installed ones; a part of a name in both is read from the user's copy.
TEST_F(GaikouPaletteTest, PartsTheUserSavedAreListedAndTheirsIsTheOneRead)
{
    const QString own = platform::userDataFolderPath() + QStringLiteral("/外構部品");
    ASSERT_TRUE(QDir().mkpath(own));
    // The first name exists only in the user's folder. The second is in both, with a height of 900
    // against the installed 1500, so the height shows which file was read.
    for (const auto& [name, text] : {std::pair{"灯.qs3", "qs3 1\nbound 0 0 0 400 2200 400\n"},
                                     std::pair{"塀.qs3", "qs3 1\nbound 0 0 0 2000 900 120\n"}}) {
        QFile f(own + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    GaikouSelectForm& p = open();
    choosePart(p, QStringLiteral("塀.qs3"));
    QStringList listed;
    for (int i = 0; i < p.File1->ListCount(); ++i)
        listed << p.File1->List(i);
    // A name found in both folders is listed once, which makes three lines out of four files, in
    // one common order.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("塀.qs3"), QStringLiteral("灯.qs3"), QStringLiteral("門柱.qs3")}));
    // The stored name is relative and the same for both copies, so it cannot show where the part
    // came from.
    ASSERT_EQ(form->curBuhin.PartName, QStringLiteral("外構部品\\塀.qs3"));
    EXPECT_EQ(BuhinField::SetHeight(form->curBuhin), 900) << "the user's wall, not the installed 1500";
    choosePart(p, QStringLiteral("灯.qs3"));
    ASSERT_EQ(form->curBuhin.PartName, QStringLiteral("外構部品\\灯.qs3"));
    EXPECT_EQ(BuhinField::SetHeight(form->curBuhin), 2200);
}

TEST_F(GaikouPaletteTest, ClicksWithoutAPartOrAtOnePointStoreNothing)
{
    open();
    form->CmdGaikouInput();
    ASSERT_EQ(form->curCmd, 32);
    EXPECT_TRUE(form->curBuhin.PartName.isEmpty());
    click(1000, 1000);
    click(3000, 1000);
    EXPECT_TRUE(nodesOf(11, ObjKind::Buhin).empty());
    choosePart(testsupport::opened(GaikouSelectForm::existing(), "the site palette"), QStringLiteral("塀.qs3"));
    click(1000, 1000);
    // The second click on the same point gives no direction, so the input starts over. Were the
    // first point kept, the click at 2000 would store a part from 1000 to 2000. Instead it counts
    // as a new first point, which the right click then drops.
    click(1000, 1000);
    click(2000, 1000);
    click(2000, 1000, Qt::RightButton);
    EXPECT_TRUE(nodesOf(11, ObjKind::Buhin).empty());
    EXPECT_EQ(form->cmdStep, 0);
}

TEST_F(GaikouPaletteTest, MovesLeaveExactlyOnePreview)
{
    GaikouSelectForm& p = open();
    choosePart(p, QStringLiteral("塀.qs3"));
    form->DrawVozur();
    const QImage bare = form->mainCanvas->Image().copy();
    // The moves scatter the preview over many places. One that was not erased would stay in the
    // image and differ from the fresh redraw below.
    for (int i = 0; i < 12; ++i)
        move(910.0 * (i % 5), 455.0 * i);
    move(1820, 1820);
    const QImage afterMoves = form->mainCanvas->Image().copy();
    // Without this check the comparison below would also pass if no preview were drawn at all.
    EXPECT_NE(afterMoves, bare);
    // A fresh redraw draws the preview once at the same place.
    form->DrawVozur();
    EXPECT_EQ(form->mainCanvas->Image(), afterMoves);
    // In step 1 the part turns with the pointer, still drawn once.
    click(1820, 1820);
    move(3640, 1820);
    move(1820, 3640);
    const QImage turned = form->mainCanvas->Image().copy();
    form->DrawVozur();
    EXPECT_EQ(form->mainCanvas->Image(), turned);
}

TEST_F(GaikouPaletteTest, CtrlRightThenAWindowSetsTheGroundLevelOfItsBottom)
{
    GaikouSelectForm& p = open();
    choosePart(p, QStringLiteral("塀.qs3"));
    form->CmdChangeKai(2, -1);
    form->CmdGaikouInput();
    ASSERT_EQ(form->curKai, 2);
    const int16_t w = add(form->GetTateguType(), ObjKind::Tategu, 0, {{0, 2000}, {1820, 2000}});
    gDrawNode[w].RecIndex = FileIOModule::AllocTateguRec();
    // The fitting's record is allocated without a node, unlike those of sites and parts, so the
    // owner is filled in by hand.
    gTateguRec[gDrawNode[w].RecIndex].Owner = w;
    gTateguRec[gDrawNode[w].RecIndex].TopHeight = 2000;
    gTateguRec[gDrawNode[w].RecIndex].Height = 1100;
    move(3000, 3000);
    click(3000, 3000, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(form->cmdStep, 2);
    move(910, 2000);
    EXPECT_EQ(form->selectNode, w);
    click(910, 2000);
    // The window's bottom is 2000 - 1100 = 900 above its own floor. The other 3400 of the 4300 is
    // the level of the second floor, so the result is measured from the ground and not from the
    // floor.
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("4300"));
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(form->selectNode, -1);
    // Away from any fitting the pick changes nothing.
    p.Text1->setText(QStringLiteral("0"));
    click(3000, 3000, Qt::RightButton, Qt::ControlModifier);
    move(5000, 5000);
    click(5000, 5000);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("0"));
}

TEST_F(GaikouPaletteTest, ChosenSiteObjectShowsItsHeightsAndTakesTheNewGroundLevel)
{
    GaikouSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kSelect"));
    const int16_t site = addSite(300, 200);
    form->SetSelect(site, 0);
    form->CmdChangeGaikou();
    EXPECT_EQ(form->selectNode, site);
    EXPECT_EQ(p.Text2->Text(), QStringLiteral("300"));
    // For a site object the box shows the sum of both record fields, 300 + 200.
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("500"));
    EXPECT_EQ(p.Mode(), 5);
    EXPECT_EQ(p.height(), 82);
    const int32_t stamp = gChangeStamp[StampTag::Site];
    p.Text1->setText(QStringLiteral("800"));
    // Choosing the select tool again ends the selection command: written back.
    clickTool(*p.Toolbar1, QStringLiteral("kSelect"));
    const SiteRec& r = gSiteRec[gDrawNode[site].RecIndex];
    EXPECT_EQ(r.Height, 300);
    // Writing back reverses the sum: 800 - 300 = 500. The new ground level leaves the object's own
    // height alone.
    EXPECT_EQ(r.BaseHeight, 500);
    EXPECT_NE(gChangeStamp[StampTag::Site], stamp);
    EXPECT_EQ(p.Mode(), 1);
}

TEST_F(GaikouPaletteTest, ABoxWithoutAWholeNumberKeepsTheStoredHeight)
{
    GaikouSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kSelect"));
    const int16_t part = addPart({0, 0}, {1000, 0}, QStringLiteral("外構部品\\塀.qs3"));
    BuhinRec& r = gBuhinRec[gDrawNode[part].RecIndex];
    // A part stores its ground level directly, so both boxes show the record's fields unchanged,
    // without the sum used for sites.
    BuhinField::BaseHeight(r) = 250;
    BuhinField::SetHeight(r) = 1500;
    form->SetSelect(part, 0);
    form->CmdChangeGaikou();
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("250"));
    EXPECT_EQ(p.Text2->Text(), QStringLiteral("1500"));
    // 40000 does not fit into sixteen bits. Its getter would answer 0, and storing that would
    // flatten the part to ground level; the old 250 has to stay. The boxes are judged one by one,
    // so the 1200 beside it is still stored.
    p.Text1->setText(QStringLiteral("40000"));
    p.Text2->setText(QStringLiteral("1200"));
    form->cmdSelect();
    EXPECT_EQ(BuhinField::BaseHeight(r), 250);
    EXPECT_EQ(BuhinField::SetHeight(r), 1200);
}

TEST_F(GaikouPaletteTest, ABoxMakesASiteObjectWithThePaletteHeights)
{
    GaikouSelectForm& p = open();
    p.Text1->setText(QStringLiteral("300"));
    p.Text2->setText(QStringLiteral("120"));
    ASSERT_EQ(form->curCmd, 45);
    click(0, 0);
    EXPECT_EQ(form->cmdStep, 1);
    move(1820, 910);
    // On the grid of 1000 the pointer at 1820, 910 goes to the nearest crossing.
    EXPECT_EQ(form->inputPt2, (PlanPoint{2000, 1000}));
    click(1820, 910);
    EXPECT_EQ(form->cmdStep, 0);
    const std::vector<int16_t> sites = nodesOf(11, ObjKind::Site);
    ASSERT_EQ(sites.size(), 1u);
    const int16_t rec = gDrawNode[sites[0]].RecIndex;
    EXPECT_EQ(gSiteRec[rec].Height, 120);
    // The ground level of 300 less the height of 120. The colour below lies in a second table that
    // shares the record's index.
    EXPECT_EQ(gSiteRec[rec].BaseHeight, 180);
    EXPECT_EQ(gSiteSub[rec].BackColor, 0x00A8E0C5);
}

TEST_F(GaikouPaletteTest, DeletingAllSitesTakesOnlyPlotsAndNothingElseSelected)
{
    GaikouSelectForm& p = open();
    const int16_t plot = addSite(100, -100);
    // Same object kind, but with 2 as its third argument where a plot has 0. The deletion must
    // tell them apart by that and not by the kind alone.
    const int16_t strip = add(11, ObjKind::Site, 2, {{0, 0}, {1000, 0}, {1000, -500}});
    gDrawNode[strip].RecIndex = FileIOModule::AllocSiteRec(strip);
    const int16_t part = addPart({0, 0}, {1000, 0}, QStringLiteral("外構部品\\塀.qs3"));
    form->SetSelect(part, 0);
    form->SetSelect(plot, 0);
    // No site-plan sheet in this drawing: the sheet step is left out.
    p.DelAllShikichi();
    EXPECT_EQ(nodesOf(11, ObjKind::Site), std::vector<int16_t>{strip});
    EXPECT_EQ(nodesOf(11, ObjKind::Buhin), std::vector<int16_t>{part});
    // The plot was selected too. It has to leave the selection along with the drawing, while the
    // part stays selected.
    EXPECT_EQ(SelectedNodesOf(11), std::vector<int16_t>{part});
    // The pitch box holds no number at first.
    EXPECT_EQ(p.GetKoubai(), 0.0f);
    p.Text5->setText(QStringLiteral("45"));
    // The box is read in tenths, so 45 means 4.5.
    EXPECT_FLOAT_EQ(p.GetKoubai(), 4.5f);
}

TEST_F(GaikouPaletteTest, SnappingOntoALineElementPlacesThePointOnIt)
{
    HojyoModule::ResetHojyoLines();
    form->snapMode = 0;
    struct Case {
        PlanPoint a, b;
        float x, y;
        PlanPoint out;
    };
    const Case cases[] = {
        {{0, 500}, {4000, 500}, 2100, 900, {2000, 500}},      // horizontal: grid x, the line's y
        {{700, 0}, {700, 4000}, 1900, 2600, {700, 3000}},     // vertical: the line's x, grid y
        {{0, 0}, {4000, 2000}, 2100, 900, {2000, 1000}},      // flat: grid x, y on the line
        {{0, 0}, {2000, 4000}, 900, 2100, {1000, 2000}},      // steep: grid y, x on the line
    };
    for (const Case& c : cases) {
        // An answer of -1 means the point was set, 0 that it was left for the caller. Starting out
        // at -1, -1 makes an untouched point visible. In the steep case y 2100 goes to 2000 on the
        // grid, and the line then gives x = 1000.
        const int16_t n = add(form->GetRoomType(), ObjKind::Polygon, 0, {c.a, c.b});
        PlanPoint out{-1, -1};
        EXPECT_EQ(form->SnapToLineObject(n, c.x, c.y, out), -1);
        EXPECT_EQ(out, c.out);
    }
    // With the auxiliary snap on, the passing line along the element lends
    // the slide snap (2); crossings only (1, odd) answer the snap alone.
    const int16_t n = add(form->GetRoomType(), ObjKind::Polygon, 0, {{0, 0}, {4000, 0}});
    form->snapMode = 2;
    PlanPoint out{-1, -1};
    EXPECT_EQ(form->SnapToLineObject(n, 1234, 30, out), -1);
    EXPECT_EQ(out.y, 0);
    form->snapMode = 1;
    out = {-1, -1};
    EXPECT_EQ(form->SnapToLineObject(n, 1234, 3000, out), 0);
    EXPECT_EQ(out, (PlanPoint{-1, -1}));
    // The line lent along the element is temporary. One that stayed in the table and matched this
    // floor would go on catching later clicks.
    for (int16_t i = 0; i < gHojyoCount; ++i)
        EXPECT_FALSE(HojyoModule::HojyoLineMatches(i, form->curKai)) << i;
    form->snapMode = 0;
}

TEST_F(GaikouPaletteTest, ClickingASiteObjectInTheSelectionLoadsItsHeightsAndTheNextClickStoresThem)
{
    GaikouSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kSelect"));
    ASSERT_EQ(form->curCmd, 33);
    const int16_t site = addSite(300, 200);
    const int16_t other = addSite(0, 0);
    // Both squares start at the same place. Moving this one 5000 aside leaves exactly one of them
    // under each click.
    for (PlanPoint& q : gDrawNode[other].Points)
        q = PlanPoint{q.x + 5000, q.y};
    click(500, 500);
    EXPECT_EQ(form->selectNode, site);
    EXPECT_EQ(p.Text2->Text(), QStringLiteral("300"));
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("500"));
    const int32_t stamp = gChangeStamp[StampTag::Site];
    p.Text1->setText(QString());
    typeInto(*p.Text1, QStringLiteral("800"));
    ASSERT_EQ(p.Text1->Text(), QStringLiteral("800"));
    // The click that picks the next object writes the palette back first.
    click(5500, 500);
    const SiteRec& r = gSiteRec[gDrawNode[site].RecIndex];
    EXPECT_EQ(r.Height, 300);
    EXPECT_EQ(r.BaseHeight, 500);
    EXPECT_NE(gChangeStamp[StampTag::Site], stamp);
    // The other object is now the one in the palette, unchanged by the write.
    EXPECT_EQ(form->selectNode, other);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("0"));
    // Had the palette switched objects before writing, the typed 800 would have landed here.
    EXPECT_EQ(gSiteRec[gDrawNode[other].RecIndex].BaseHeight, 0);
}

TEST_F(GaikouPaletteTest, TheFileButtonImportsASiteFileThenSelects)
{
    GaikouSelectForm& p = open();
    // The import button follows the separator after the rotation tool.
    const int sep = p.Toolbar1->Buttons(QStringLiteral("kSepFile")).Index();
    EXPECT_EQ(p.Toolbar1->Buttons(sep + 1).Key(), QStringLiteral("kFile"));
    put(QStringLiteral("site.qsn"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data><sansyareccount>4</sansyareccount>"
        "<sansyarec><type>0</type><count>3</count><point>0,0,10000,0,0,5000</point>"
        "<subpoint>0,5000,0,0</subpoint><text>a\tb\tc</text></sansyarec></data>");
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.fileName = dir.filePath(QStringLiteral("site.qsn"));
    // The dialog is answered from this queue while the click is still being handled, so the answer
    // must be waiting beforehand.
    ui->pushFileAnswer(chosen);
    ui->calls.clear();
    clickTool(*p.Toolbar1, QStringLiteral("kFile"));
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 1);
    // The list was emptied just before the click, so its first entry is the dialog. The reference
    // points into that list and must not be used after the next clear.
    const platform::FileDialogRequest& req = ui->calls.front().fileDialog;
    EXPECT_FALSE(req.save);
    EXPECT_EQ(req.filter, QStringLiteral("敷地ファイル(*.qsn)|*.qsn"));
    EXPECT_EQ(req.flags & (platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST),
              platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST);
    // The plot stands on the plan, centred on the origin.
    const std::vector<int16_t> sites = nodesOf(11, ObjKind::Site);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(gDrawNode[sites[0]].PointCount, 4);
    // The file carries no height, so the 100 is supplied by the import.
    EXPECT_EQ(gSiteRec[gDrawNode[sites[0]].RecIndex].Height, 100);
    EXPECT_EQ(form->curCmd, 33);
    EXPECT_EQ(PaletteForm::PressedKey(*p.Toolbar1), QStringLiteral("kSelect"));
    EXPECT_EQ(p.Mode(), 1);

    // A cancelled dialog imports nothing, says nothing and still selects.
    clickTool(*p.Toolbar1, QStringLiteral("kBox"));
    ASSERT_EQ(form->curCmd, 45);
    ui->calls.clear();
    // No answer is queued this time, which the handler treats as a cancelled dialog.
    clickTool(*p.Toolbar1, QStringLiteral("kFile"));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 1);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    EXPECT_EQ(nodesOf(11, ObjKind::Site).size(), 1u);
    EXPECT_EQ(form->curCmd, 33);
    EXPECT_EQ(PaletteForm::PressedKey(*p.Toolbar1), QStringLiteral("kSelect"));

    // A damaged file is reported by the import; the palette selects all the same.
    put(QStringLiteral("broken.qsn"), "<data><sansyarec><type>0</type>");
    chosen.fileName = dir.filePath(QStringLiteral("broken.qsn"));
    ui->pushFileAnswer(chosen);
    clickTool(*p.Toolbar1, QStringLiteral("kBox"));
    ui->calls.clear();
    clickTool(*p.Toolbar1, QStringLiteral("kFile"));
    // The tags are never closed, so reading fails: one message, and the plot from the first import
    // stays the only one.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(nodesOf(11, ObjKind::Site).size(), 1u);
    EXPECT_EQ(form->curCmd, 33);
}
