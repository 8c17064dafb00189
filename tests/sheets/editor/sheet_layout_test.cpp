// The sheet window as a user meets it in each of its uses, at 1600×1000:
// every shown button lies inside the window, uncovered, and a click at its
// centre reaches it; texts fit their controls; tooltips are Japanese; Esc
// does not close the window.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>

#include "sheet_window_fixture.h"
#include "sheets/document/book_form.h"
#include "platform/ui/twips.h"
#include "support/user_input.h"
#include "support/modal_guard.h"

using namespace CADModule;

namespace {

QString nameOf(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"%1\" (tooltip \"%2\")").arg(b->text(), b->toolTip());
    return name;
}

// Swallows the mouse presses and releases the window gets and notes who got
// them: the click reaches the control without running its action.
class PressCatcher : public QObject {
public:
    QWidget* pressed = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            return false;   // the window system's event on its way to the control
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
            e->type() == QEvent::MouseButtonDblClick) {
            if (e->type() == QEvent::MouseButtonPress)
                pressed = w;
            return true;
        }
        return false;
    }
};

// Why `w` is not wholly in sight: cut by an ancestor or the window's edge.
QString whyCut(const QWidget* w)
{
    QRect r = w->rect();
    for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        r.translate(p->pos());
        const QRect room = p->parentWidget()->rect();
        if (!room.contains(r))
            return QStringLiteral("%1 is cut by %2 (%3,%4 %5x%6 in %7x%8)")
                .arg(nameOf(w), nameOf(p->parentWidget()))
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(room.width())
                .arg(room.height());
    }
    return {};
}

// Whether the point under the centre of `w` belongs to `w`.
QString whyCovered(QWidget* w)
{
    QWidget* top = w->window();
    QWidget* hit = top->childAt(w->mapTo(top, w->rect().center()));
    if (hit == w || (hit && w->isAncestorOf(hit)))
        return {};
    return nameOf(w) + QStringLiteral(" is covered by ") + (hit ? nameOf(hit) : QStringLiteral("nothing"));
}

bool hasLatinLetter(const QString& s) { return s.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))); }

} // namespace

class SheetLayoutTest : public SheetWindowTest {
protected:
    CADForm& openLarge(int16_t style)
    {
        if (style == 8 || style == 10) {
            // These styles show the book that lists the work page.
            const int16_t b = makeBook(QStringLiteral("性能図"), 1, style);
            CADForm& f = CADForm::instance();
            f.load();
            f.SetWorkLayer(partNamed(QStringLiteral("性能図:ページ1")));
            (void)b;
        }
        CADForm& f = open(style);
        f.resize(1600, 1000);
        QCoreApplication::processEvents();
        return f;
    }

    // Every shown control a user can press: buttons, and the panels and
    // lists of the top bar.
    static std::vector<QWidget*> pressables(CADForm& f)
    {
        std::vector<QWidget*> out;
        for (QAbstractButton* b : f.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->window() == &f && !b->inherits("QMenuBarExtension"))
                out.push_back(b);
        for (QWidget* w : {static_cast<QWidget*>(f.SSPanel2), static_cast<QWidget*>(f.SSPanel15),
                           static_cast<QWidget*>(f.Combo3), static_cast<QWidget*>(f.Combo2),
                           static_cast<QWidget*>(f.Text4)})
            if (w->isVisible())
                out.push_back(w);
        return out;
    }
};

TEST_F(SheetLayoutTest, EveryShownButtonOfEveryStyleIsInSightUncoveredAndTakesAClick)
{
    for (int16_t style = 0; style <= 12; ++style) {
        SCOPED_TRACE(style);
        CADForm& f = openLarge(style);
        // The main toolbar is in the window in every use.
        EXPECT_TRUE(f.Toolbar1->isVisible());
        EXPECT_EQ(f.Toolbar1->y(), platform::twipsToPixels(30));
        EXPECT_EQ(f.Toolbar1->x(), platform::twipsToPixels(style == 1 || style == 4 || style == 5 || style == 12 ? 30 : 1590));
        for (const char* key : {"kPrint", "kUndo", "kFit", "kZoomUp", "kZoomDown", "kAreaZoom", "kEnd"})
            EXPECT_TRUE(main(key).widget()->isVisible()) << key;
        if (style != 12) {
            // Nine drawing tools in a column, each one clear of the next.
            EXPECT_TRUE(f.Toolbar2->isVisible());
            EXPECT_GE(tool("kSelect").widget()->height(), 20);
            EXPECT_GE(tool("kDD").widget()->y(), 8 * 20);
        }

        auto catcher = std::make_unique<PressCatcher>();
        qApp->installEventFilter(catcher.get());
        const auto controls = pressables(f);
        EXPECT_GT(controls.size(), std::size_t(12));
        for (QWidget* w : controls) {
            EXPECT_EQ(whyCut(w).toStdString(), "");
            EXPECT_EQ(whyCovered(w).toStdString(), "");
            if (!w->isEnabled())
                continue;
            catcher->pressed = nullptr;
            EXPECT_EQ(userinput::click(w).toStdString(), "");
            EXPECT_TRUE(catcher->pressed == w || (catcher->pressed && w->isAncestorOf(catcher->pressed)))
                << nameOf(w).toStdString() << " got no click; "
                << (catcher->pressed ? nameOf(catcher->pressed).toStdString() : std::string("nothing")) << " did";
        }
        qApp->removeEventFilter(catcher.get());
        f.FormStyle = 0;   // closing asks nothing
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetLayoutTest, TextsFitTheirControlsAndTooltipsAreJapanese)
{
    for (int16_t style = 0; style <= 12; ++style) {
        SCOPED_TRACE(style);
        CADForm& f = openLarge(style);
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != &f)
                continue;
            if (!w->toolTip().isEmpty())
                EXPECT_FALSE(hasLatinLetter(w->toolTip())) << nameOf(w).toStdString();
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
                const QSize need = l->fontMetrics().size(0, l->text());
                EXPECT_LE(need.width(), l->contentsRect().width()) << l->text().toStdString();
                EXPECT_LE(need.height(), l->contentsRect().height()) << l->text().toStdString();
            }
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
                // A tool button needs its size hint (picture and text); a
                // command button's hint adds a wide minimum, so its text and
                // a margin each side are what must fit.
                const int need = b->inherits("QToolButton")
                                     ? b->sizeHint().width()
                                     : b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 8;
                EXPECT_LE(need, b->width()) << nameOf(b).toStdString();
                EXPECT_LE(b->fontMetrics().height(), b->height()) << nameOf(b).toStdString();
            }
            if (auto* c = qobject_cast<QComboBox*>(w); c && !c->currentText().isEmpty())
                EXPECT_LE(c->fontMetrics().horizontalAdvance(c->currentText()) + 20, c->width())
                    << c->currentText().toStdString();
        }
        f.FormStyle = 0;
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetLayoutTest, ThePageMenuIsOnTheMenuBarOnlyInTheStylesThatShowIt)
{
    for (int16_t style : {0, 1, 2, 4, 5, 9, 12}) {
        SCOPED_TRACE(style);
        CADForm& f = openLarge(style);
        QAction* page = nullptr;
        for (QAction* a : f.menuBar->actions())
            if (a->text() == QStringLiteral("ページ管理"))
                page = a;
        ASSERT_NE(page, nullptr);
        const bool shown = !(style == 1 || style == 4 || style == 5 || style == 12);
        EXPECT_EQ(page->isVisible(), shown);
        EXPECT_EQ(!f.menuBar->actionGeometry(page).isEmpty(), shown);
        f.FormStyle = 0;
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetLayoutTest, EscInTheModalWindowStopsWorkButDoesNotCloseIt)
{
    for (int16_t style : {0, 9}) {
        SCOPED_TRACE(style);
        CADForm& f = openLarge(style);
        f.hide();
        bool openAfterEsc = false;
        int16_t flag = 0;
        QString why;
        QTimer::singleShot(0, [&] {
            QTest::keyClick(&f, Qt::Key_Escape);
            openAfterEsc = f.isVisible();
            flag = f.AbortFlag;
            why = userinput::click(main("kEnd").widget());   // the way out
            if (!why.isEmpty())
                f.hide();
        });
        f.showModal();
        EXPECT_TRUE(openAfterEsc);
        EXPECT_EQ(flag, -1);
        EXPECT_EQ(why.toStdString(), "");
        EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetLayoutTest, EscInTheSiteBaseBoxHidesTheBoxAndKeepsTheWindow)
{
    CADForm& f = openLarge(2);
    f.hide();
    bool boxShown = false, boxAfterEsc = true, openAfterEsc = false;
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            ASSERT_EQ(userinput::click(tool("kShikichi").widget()).toStdString(), "");
            ASSERT_EQ(userinput::click(f.Picture1).toStdString(), "");
            boxShown = f.Text2[0]->isVisible() && f.ToolState == 16;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            boxAfterEsc = f.Text2[0]->isVisible();
            openAfterEsc = f.isVisible();
            f.hide();
        }, false);
    });
    f.showModal();
    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(boxAfterEsc);
    EXPECT_TRUE(openAfterEsc);
}

TEST_F(SheetLayoutTest, AClickOnThePageMenuOfTheBarOpensThePageDialog)
{
    CADForm& f = openLarge(0);
    QAction* page = nullptr;
    for (QAction* a : f.menuBar->actions())
        if (a->text() == QStringLiteral("ページ管理"))
            page = a;
    ASSERT_NE(page, nullptr);
    const QPoint at = f.menuBar->mapTo(&f, f.menuBar->actionGeometry(page).center());
    ASSERT_EQ(f.childAt(at), f.menuBar);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = BookForm::existing() && BookForm::existing()->isVisible();
        if (BookForm::existing())
            BookForm::existing()->hide();
    });
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();   // the check runs either way before it is read
    EXPECT_TRUE(opened);
}
