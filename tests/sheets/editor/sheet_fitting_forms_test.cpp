// The pictures of a storey's fittings expanded onto a sheet page, saved
// with the page as a print form and opened again, all through the window's
// menus and its real file dialogs, and printed.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include "app/sample_house.h"
#include "model3d/store/model_tables.h"
#include "plan/derived/rebuild.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "sheet_window_fixture.h"
#include "support/key_input.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

// File dialogs are the program's own, driven by the test as a user drives
// them; the PDF printer's question is still answered with the test's file.
class RealFileDialogs : public PdfAnsweringUiHandler {
public:
    using PdfAnsweringUiHandler::PdfAnsweringUiHandler;
    platform::FileDialogResult fileDialog(const platform::FileDialogRequest& req) override
    {
        if (req.defaultExt == QStringLiteral("pdf"))
            return PdfAnsweringUiHandler::fileDialog(req);
        platform::GuiUiHandler gui;
        gui.showHeadless = true;
        return gui.fileDialog(req);
    }
};

// Storey 1: two rooms 4550 x 7280 side by side, an entrance door on the
// south wall, a door between the rooms and a window on the north wall; the
// pictures in the texture folder, which is the data folder as in an
// installed program.
class SheetFittingFormsTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        savedText = gTextFolder;
        gTextFolder = data.path();
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("建具")));
        for (const QString& name : {kDoorPicture, kInnerDoorPicture})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/建具/") + name,
                                    data.path() + QStringLiteral("/建具/") + name))
                << name.toStdString();
        real = std::make_shared<RealFileDialogs>(pdf);
        realScope = std::make_unique<platform::ScopedUiHandler>(real);

        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        SampleHouse::room(1, 0, 0, 4550, 7280, QStringLiteral("LDK"), 0, 0xFFFFFF);
        SampleHouse::room(1, 4550, 0, 9100, 7280, QStringLiteral("洋室"), 0, 0xFFFFFF);
        fitting({2730, 7280}, {3640, 7280}, 5, 1, 910, 2000);   // 玄関ドア: 建具\玄関ﾄﾞｱｰ.bmp
        fitting({4550, 2730}, {4550, 3640}, 6, 1, 910, 2000);   // 片開戸: 建具\片開戸.bmp
        // A window in the outer wall lies outside the rooms' perimeter: it
        // is not expanded.
        fitting({1820, 0}, {3640, 0}, 0, 2, 1820, 1100);
        // The storey's perimeter, as the plan window derives it.
        CommonVozurModule::RebuildDerivedObjects();
    }
    void TearDown() override
    {
        realScope.reset();
        SheetWindowTest::TearDown();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        gTextFolder = savedText;
    }
    static void fitting(PlanPoint a, PlanPoint b, int16_t type, int16_t variant, int16_t width, int16_t height)
    {
        const int16_t n = SampleHouse::element(4, ObjKind::Tategu, {a, b});
        gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.Owner = n;
        r.TypeCode = type;
        r.PanelCount = variant;
        r.Width = width;
        r.Height = height;
        r.TopHeight = 2000;
    }

    template <typename... Texts>
    void menu(const Texts&... path)
    {
        EXPECT_EQ(userinput::chooseMenu(&form(), QStringList{path...}).toStdString(), "");
    }
    // The next file dialog once it waits for the user.
    void whenFileDialog(std::function<void(QFileDialog&)> act)
    {
        whenReady<QFileDialog>(
            [] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return d && d->isVisible() && userinput::whyNoKeys(d).isEmpty() ? d : nullptr;
            },
            act);
    }
    // Types into the dialog's name box, where its focus starts, waves off
    // the box's suggestions with Esc when they show, and presses Return.
    static void typeName(QFileDialog& d, const QString& text)
    {
        EXPECT_EQ(userinput::typeToWindow(&d, text).toStdString(), "");
        if (QApplication::activePopupWidget())
            EXPECT_EQ(userinput::keyToWindow(&d, Qt::Key_Escape).toStdString(), "");
        EXPECT_EQ(userinput::keyToWindow(&d, Qt::Key_Return).toStdString(), "");
    }

    // The image elements of the current page.
    static std::vector<int32_t> images()
    {
        std::vector<int32_t> out;
        const CadPartRec& p = gCadPart[GetCurrentPart()];
        for (int32_t i = 0; i < p.Count; ++i)
            if (p.Elems[i].Type == kCadEntryImage)
                out.push_back(p.Elems[i].Record);
        return out;
    }
    // The plan view's frame on the page.
    static const CadRectRec* planFrame()
    {
        const CadPartRec& p = gCadPart[GetCurrentPart()];
        for (int32_t i = 0; i < p.Count; ++i)
            if (p.Elems[i].Type == kCadEntryRect && (p.Elems[i].Group & 0x101F) == 10)
                return &gCadRect[p.Elems[i].Record];
        return nullptr;
    }
    // A click of the select tool at a sheet point.
    void clickOn(double x, double y)
    {
        const QPointF q = form().Picture1->toPixel(x, y);
        const QPoint p(int(std::lround(q.x())), int(std::lround(q.y())));
        onCanvas(QTest::MouseMove, p);
        onCanvas(QTest::MouseClick, p, Qt::LeftButton);
    }

    const QString kDoorPicture = QStringLiteral("玄関ﾄﾞｱｰ.bmp");
    const QString kInnerDoorPicture = QStringLiteral("片開戸.bmp");
    QString savedText;
    std::shared_ptr<RealFileDialogs> real;
    std::unique_ptr<platform::ScopedUiHandler> realScope;
};

// The mean grey of a picture's pixels, and the share of the placeholder's
// pure red among them.
struct Looks {
    double grey = 0;
    double red = 0;
};
Looks looksOf(const QImage& img, QRect r)
{
    Looks l;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            l.grey += qGray(c);
            l.red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
            ++n;
        }
    if (n > 0) {
        l.grey /= n;
        l.red /= n;
    }
    return l;
}

} // namespace

TEST_F(SheetFittingFormsTest, ExpandedFittingPicturesComeBackWithAFormSavedUnderATypedNameAndOpenedFromTheList)
{
    CADForm& f = open(0);
    click(form().Toolbar3->Buttons(QStringLiteral("k1F")));
    const CadRectRec* frame = planFrame();
    ASSERT_NE(frame, nullptr);
    clickOn((frame->Left + frame->Right) / 2.0, (frame->Top + frame->Bottom) / 2.0);
    menu(QStringLiteral("編集(&E)"), QStringLiteral("建具を展開"));

    // Each picture keeps its file: the texture folder and the picture's name,
    // stored as a name inside the data folder.
    std::vector<int32_t> made = images();
    QStringList names;
    for (int32_t r : made)
        names << gCadImage[r].FileName;
    names.sort();
    ASSERT_EQ(made.size(), 2u) << names.join(u'|').toStdString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("建具\\") + kInnerDoorPicture, QStringLiteral("建具\\") + kDoorPicture}));
    struct Placed {
        QRect twips;
        double grey;
    };
    std::vector<Placed> placed;
    for (int32_t r : made) {
        const CadImageRec& im = gCadImage[r];
        const QImage picture(data.path() + QStringLiteral("/") + QString(im.FileName).replace(u'\\', u'/'));
        ASSERT_FALSE(picture.isNull()) << im.FileName.toStdString();
        placed.push_back({QRect(im.x, im.y, im.Width, im.Height), looksOf(picture, picture.rect()).grey});
    }

    // 印刷ﾌｫｰﾑを保存: the user types a name without an extension.
    whenFileDialog([&](QFileDialog& d) { typeName(d, data.path() + QStringLiteral("/genkan")); });
    menu(QStringLiteral("ファイル(&F)"), QStringLiteral("印刷ﾌｫｰﾑを保存"));
    EXPECT_TRUE(QFileInfo::exists(data.path() + QStringLiteral("/genkan.qsp"))) << "saved as a form";
    EXPECT_EQ(f.FormFileName, data.path() + QStringLiteral("/genkan.qsp"));

    // Another session: a fresh window on an empty page opens the form from
    // the list of 印刷ﾌｫｰﾑを開く.
    form().FormStyle = 0;
    CADForm::unload();
    ResetSheetDocumentGlobals();
    open(0);
    ASSERT_TRUE(images().empty());
    bool listed = false;
    whenFileDialog([&](QFileDialog& d) {
        typeName(d, data.path());   // into the folder
        // The list or the detail view, whichever the dialog shows.
        QAbstractItemView* list = d.findChild<QListView*>(QStringLiteral("listView"));
        if (!list || !list->isVisible())
            list = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list) {
            ADD_FAILURE() << "no file list";
            d.reject();
            return;
        }
        const auto row = [list] {
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r) {
                const QModelIndex i = list->model()->index(r, 0, root);
                if (i.data().toString() == QStringLiteral("genkan.qsp"))
                    return i;
            }
            return QModelIndex();
        };
        listed = QTest::qWaitFor([&] { return row().isValid(); }, 3000);
        if (!listed) {
            d.reject();
            return;
        }
        // The folder's listing settles (sorted) before the user picks.
        QTest::qWait(200);
        const QModelIndex item = row();
        list->scrollTo(item);
        // A click on the form picks it, Return opens it.
        QString why = userinput::click(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        if (why.isEmpty())
            why = userinput::keyToWindow(&d, Qt::Key_Return);
        if (!why.isEmpty()) {
            ADD_FAILURE() << why.toStdString();
            d.reject();
        }
    });
    menu(QStringLiteral("ファイル(&F)"), QStringLiteral("印刷ﾌｫｰﾑを開く"));
    ASSERT_TRUE(listed) << "the saved form is offered among the print forms";
    made = images();
    ASSERT_EQ(made.size(), 2u);
    for (int32_t r : made)
        EXPECT_FALSE(gCadImage[r].Pixels.empty()) << gCadImage[r].FileName.toStdString();

    // On paper: the pictures where they were put, no missing-picture cross.
    real->pushPrintAnswer({true, false, 0, 0});
    click(main("kPrint"));
    EXPECT_TRUE(real->msgBoxPrompts().isEmpty()) << real->msgBoxPrompts().join(u'|').toStdString();
    constexpr int kDpi = 100;
    const QString base = data.path() + QStringLiteral("/page");
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                                    QStringLiteral("-singlefile"), pdf, base}));
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const auto px = [](int twips) { return int(std::lround(twips * double(kDpi) / 1440)); };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.twips.x());
        // Inside the picture's edges, clear of the plan's lines beneath it.
        const QRect inner(QPoint(px(p.twips.left()) + 2, px(p.twips.top()) + 2),
                          QPoint(px(p.twips.right()) - 2, px(p.twips.bottom()) - 2));
        ASSERT_TRUE(page.rect().contains(inner));
        const Looks l = looksOf(page, inner);
        EXPECT_EQ(l.red, 0) << "the missing picture's cross";
        EXPECT_NEAR(l.grey, p.grey, 40) << "the picture itself";
    }
}

TEST_F(SheetFittingFormsTest, UndoAfterExpandingTakesBackTheFittingsAloneAndASecondUndoRedoesThem)
{
    open(0);
    click(form().Toolbar3->Buttons(QStringLiteral("k1F")));
    const CadRectRec* frame = planFrame();
    ASSERT_NE(frame, nullptr);
    clickOn((frame->Left + frame->Right) / 2.0, (frame->Top + frame->Bottom) / 2.0);
    menu(QStringLiteral("編集(&E)"), QStringLiteral("建具を展開"));
    ASSERT_EQ(images().size(), 2u);

    // The page keeps one undo step: the first undo takes the pictures back
    // and leaves the plan view placed before them.
    click(main("kUndo"));
    EXPECT_TRUE(images().empty());
    EXPECT_NE(planFrame(), nullptr) << "the plan view went with the expansion";

    // A second undo swaps back: the expansion returns, the view stays.
    click(main("kUndo"));
    EXPECT_EQ(images().size(), 2u);
    EXPECT_NE(planFrame(), nullptr);
}
