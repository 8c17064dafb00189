// Every palette and dialog laid out with the fonts this machine has: no
// control's text is cut by its own rectangle, no control is cut by the edge
// of what holds it, and no two sibling controls overlap. VOZUR_SHOT_DIR names
// a folder that receives a picture of each window checked.
#include "plan/editing/palette_fixture.h"

#include <functional>
#include <typeinfo>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include "app/app_globals.h"
#include "app/version_form.h"
#include "app/wait_form.h"
#include "views/frm_kabe_buhin.h"
#include "elements/fittings/tategu_select_form.h"
#include "elements/fittings/tategu_set_dlg.h"
#include "elements/fixtures/buhin_select_form.h"
#include "elements/fixtures/shitazu_form.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/areas/kanni_settei_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "app/dialogs/all_move_form.h"
#include "plan/editing/edit_kaiten_form.h"
#include "app/palettes/gaikou_palette.h"
#include "app/dialogs/grid_form.h"
#include "app/palettes/hojyo_palette.h"
#include "plan/editing/input_number_form.h"
#include "app/palettes/kabe_palette.h"
#include "app/dialogs/kai_copy_form.h"
#include "app/dialogs/kaidan_edit_form.h"
#include "app/dialogs/point_move_form.h"
#include "plan/editing/room_attr_dlg.h"
#include "plan/editing/room_connect_dlg.h"
#include "app/dialogs/room_name_form.h"
#include "app/palettes/siyou_palette.h"
#include "app/palettes/yane_palette.h"
#include "sheets/document/book_form.h"
#include "platform/ui/comctl.h"
#include "platform/ui/control.h"
#include "platform/ui/threed.h"

namespace {

QString plainText(QString s)
{
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

QString nameOf(const QWidget* w)
{
    QString n = QString::fromLatin1(typeid(*w).name());
    if (!w->objectName().isEmpty())
        n += QLatin1Char(' ') + w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    else if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
        n += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    else if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty())
        n += QStringLiteral(" \"") + g->title() + QLatin1Char('"');
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        n += QStringLiteral(" \"") + c->currentText() + QLatin1Char('"');
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        n += QStringLiteral(" \"") + e->text() + QLatin1Char('"');
    return n;
}

// The rectangle an SSPanel writes its caption in.
QRect captionArea(const platform::SSPanel* p)
{
    const int outer = p->BevelOuter() != 0 ? p->BevelWidth() : 0;
    const int inner = p->BevelInner() != 0 ? p->BevelWidth() : 0;
    const int m = outer + p->BorderWidth() + inner;
    return p->rect().adjusted(m + 2, m + 1, -m - 2, -m - 1);
}

int captionFlags(const platform::SSPanel* p)
{
    const int col = p->Alignment() / 3, row = p->Alignment() % 3;
    int a = col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    a |= row == 0 ? Qt::AlignTop : row == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    return a | Qt::TextWordWrap;
}

// The written parts of a one-line panel caption (the blanks between them
// may hold controls, as designs leave room in a caption for a text box).
std::vector<QRect> captionRuns(const platform::SSPanel* p)
{
    std::vector<QRect> runs;
    const QString t = p->Caption();
    if (t.isEmpty() || p->FloodType() != platform::ssFloodNone)
        return runs;
    const QFontMetrics fm(p->font());
    const QRect whole = fm.boundingRect(captionArea(p), captionFlags(p), t);
    if (whole.height() > fm.height() + 2)
        return {whole};
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    for (int i = 0; i < t.size();) {
        if (blank(t[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < t.size() && !blank(t[j]))
            ++j;
        const int x = whole.left() + fm.horizontalAdvance(t.left(i));
        runs.emplace_back(x, whole.top(), fm.horizontalAdvance(t.mid(i, j - i)), whole.height());
        i = j;
    }
    return runs;
}

// Width and height the widget's text needs beyond the room its style gives
// it; empty when it fits.
QString textCut(QWidget* w)
{
    const QFontMetrics fm(w->font());
    auto report = [&](int needW, int haveW, int needH, int haveH) -> QString {
        if (needW <= haveW && needH <= haveH)
            return {};
        return QStringLiteral("text needs %1x%2, has %3x%4").arg(needW).arg(needH).arg(haveW).arg(haveH);
    };
    QStyle* st = w->style();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const QString t = plainText(b->text());
        if (t.isEmpty())
            return {};
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        o.icon = b->icon();
        o.iconSize = b->iconSize();
        QRect r;
        int extra = 0;
        if (qobject_cast<QCheckBox*>(b)) {
            r = st->subElementRect(QStyle::SE_CheckBoxContents, &o, b);
        } else if (qobject_cast<QRadioButton*>(b)) {
            r = st->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
        } else if (qobject_cast<QPushButton*>(b)) {
            r = st->subElementRect(QStyle::SE_PushButtonContents, &o, b);
            if (!b->icon().isNull())
                extra = b->iconSize().width() + 4;
        } else if (auto* tb = qobject_cast<QToolButton*>(b)) {
            if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly && !tb->icon().isNull())
                return {};
            // The label lies inside the button's frame.
            const int fw = st->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, b);
            r = b->rect().adjusted(fw, fw, -fw, -fw);
            if (tb->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !tb->icon().isNull())
                r.setTop(r.top() + tb->iconSize().height());
        } else {
            r = b->rect();
        }
        return report(fm.horizontalAdvance(t) + extra, r.width(), fm.height(), r.height() + 2);
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return {};
        const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QString t = plainText(l->text());
        // A caption of one word (no space, no line break) reads on one line:
        // a label too narrow for it breaks it between its characters.
        const bool oneWord = !t.contains(QLatin1Char(' ')) && !t.contains(QLatin1Char('\n'))
                             && !t.contains(QChar(0x3000));
        if (l->wordWrap() && !oneWord) {
            const QRect need = fm.boundingRect(QRect(0, 0, cr.width(), 10000), Qt::TextWordWrap, t);
            // A wrapped word longer than the line still shows cut.
            int longest = 0;
            for (const QString& line : t.split(QLatin1Char('\n')))
                for (const QString& word : line.split(QLatin1Char(' ')))
                    longest = std::max(longest, word.isEmpty() ? 0 : fm.horizontalAdvance(word.left(1)));
            return report(longest, cr.width(), need.height(), cr.height() + 2);
        }
        const QRect need = fm.boundingRect(QRect(0, 0, 10000, 10000), 0, t);
        return report(need.width(), cr.width(), need.height(), cr.height() + 2);
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && c->lineEdit())
            return textCut(c->lineEdit());
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = false;
        o.frame = c->hasFrame();
        const QRect r = st->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        return report(fm.horizontalAdvance(c->currentText()), r.width(), fm.height(), r.height() + 2);
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return {};
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? st->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        QRect r = st->subElementRect(QStyle::SE_LineEditContents, &o, e);
        const QMargins m = e->textMargins();
        r = r.adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
        return report(fm.horizontalAdvance(e->text()), r.width(), fm.height(), r.height() + 2);
    }
    if (auto* p = dynamic_cast<platform::SSPanel*>(w); p && !p->Caption().isEmpty()
                                                         && p->FloodType() == platform::ssFloodNone) {
        const QRect area = captionArea(p);
        const QRect need = fm.boundingRect(area, captionFlags(p), p->Caption());
        int longest = 0;
        for (const QString& word : p->Caption().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longest = std::max(longest, fm.horizontalAdvance(word.left(1)));
        return report(longest, area.width(), need.height(), area.height() + 2);
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        const QString t = plainText(g->title());
        if (t.isEmpty())
            return {};
        return report(fm.horizontalAdvance(t) + 12, g->width(), 0, 0);
    }
    return {};
}

// The widgets a user sees as controls of their own: what the form's design
// names, and the buttons that tool bars lay out.
bool isControl(QWidget* w)
{
    return dynamic_cast<platform::Control*>(w) || qobject_cast<QToolButton*>(w);
}

// What the user sees of a control, in its parent: a transparent label
// without a border shows only its text.
QRect seenRect(QWidget* w)
{
    // A tool bar draws nothing of its own: what shows is its buttons.
    if (dynamic_cast<platform::Toolbar*>(w) && !w->autoFillBackground()) {
        QRect r;
        for (QObject* o : w->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisibleTo(w))
                r |= c->geometry();
        return r.translated(w->pos());
    }
    auto* l = qobject_cast<QLabel*>(w);
    if (!l || l->autoFillBackground() || l->frameShape() != QFrame::NoFrame || !l->pixmap().isNull())
        return w->geometry();
    if (l->text().isEmpty())
        return QRect(w->pos(), QSize(0, 0));
    const QFontMetrics fm(l->font());
    int flags = int(l->alignment());
    if (l->wordWrap())
        flags |= Qt::TextWordWrap;
    return fm.boundingRect(l->contentsRect(), flags, plainText(l->text())).intersected(l->rect()).translated(w->pos());
}

struct Fault {
    QString where;
    QString what;
};

void checkChildren(QWidget* parent, const QString& path, std::vector<Fault>& out)
{
    std::vector<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(parent))
            continue;
        // Placed entirely outside what holds it: out of sight by design.
        if (!parent->rect().intersects(w->geometry()))
            continue;
        const QString here = path + QStringLiteral(" / ") + nameOf(w);
        if (isControl(w)) {
            // A control over the whole of what holds it is a background or a
            // click catcher, not a control the user reads.
            if (w->geometry().contains(parent->rect()))
                continue;
            shown.push_back(w);
            if (!parent->rect().contains(w->geometry()))
                out.push_back({here, QStringLiteral("cut by its container (%1,%2 %3x%4 in %5x%6)")
                                         .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                         .arg(parent->width()).arg(parent->height())});
            const QString cut = textCut(w);
            if (!cut.isEmpty())
                out.push_back({here, cut});
        }
        // The inner widgets of a compound control are its own business.
        if (!qobject_cast<QComboBox*>(w))
            checkChildren(w, here, out);
    }
    // Controls on a panel leave its caption readable.
    if (auto* p = dynamic_cast<platform::SSPanel*>(parent))
        for (const QRect& run : captionRuns(p))
            for (QWidget* w : shown)
                if (w->geometry().intersects(run))
                    out.push_back({path + QStringLiteral(" / ") + nameOf(w),
                                   QStringLiteral("covers the caption \"") + p->Caption() + QLatin1Char('"')});
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QRect a = seenRect(shown[i]), b = seenRect(shown[j]);
            // One inside the other is a design's layering (a frame behind a
            // picture); a partial overlap hides part of one of them.
            if (!a.intersects(b) || a.contains(b) || b.contains(a))
                continue;
            // A label under a copy of itself is its shadow.
            auto* la = qobject_cast<QLabel*>(shown[i]);
            auto* lb = qobject_cast<QLabel*>(shown[j]);
            if (la && lb && la->text() == lb->text())
                continue;
            out.push_back({path + QStringLiteral(" / ") + nameOf(shown[i]),
                           QStringLiteral("overlaps ") + nameOf(shown[j])});
        }
}

class FormLayoutTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedDataFolder = gDataFolder;
        // A copy of the data folder: windows write their caches beside it.
        gDataFolder = dir.filePath(QStringLiteral("data"));
        copyTree(QStringLiteral(VOZUR_SOURCE_DIR "/data"), gDataFolder);
        // The plan window as large as the screens the palettes were seen on.
        form->resize(1600, 1000);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        gDataFolder = savedDataFolder;
        PaletteTest::TearDown();
    }
    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }
    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Checks (and pictures) every window shown besides the plan window.
    void check(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString dirName = qEnvironmentVariable("VOZUR_SHOT_DIR");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* f = qobject_cast<platform::Form*>(w);
            if (!f || f == form || !f->isVisible())
                continue;
            const QString title = name + QLatin1Char('-') + QString::fromLatin1(typeid(*f).name());
            if (!dirName.isEmpty())
                f->grab().save(QDir(dirName).filePath(title + QStringLiteral(".png")));
            std::vector<Fault> faults;
            checkChildren(f, QString::fromLatin1(typeid(*f).name()), faults);
            for (const Fault& x : faults)
                ADD_FAILURE() << title.toStdString() << ": " << x.where.toStdString() << ": " << x.what.toStdString();
            ++checked;
        }
    }
    // The palettes shown: each at the canvas corner.
    void expectAtCorner(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* f = dynamic_cast<PaletteForm*>(w);
            if (f && f->isVisible())
                EXPECT_EQ(f->frameGeometry().topLeft(), corner()) << name.toStdString();
        }
    }
    // Every tool of a palette's tool bar that chooses a layout.
    void eachTool(const QString& name, platform::Toolbar* bar)
    {
        if (!bar)
            return;
        for (int i = 1; i <= bar->ButtonCount(); ++i) {
            platform::ToolbarButton& b = bar->Buttons(i);
            if (b.Style() != platform::tbrButtonGroup || !b.Visible() || !b.Enabled() || !b.widget())
                continue;
            if (!b.widget()->isVisible())
                continue;
            const QString key = b.Key();
            QTest::mouseClick(b.widget(), Qt::LeftButton);
            check(name + QLatin1Char('-') + key);
        }
    }
    // Each page of the window's tab controls, chosen as the user does.
    void eachTab(const QString& name, QWidget* window)
    {
        std::vector<QTabBar*> bars;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (auto* t = dynamic_cast<platform::TabStrip*>(w))
                bars.push_back(t->tabBar());
            else if (auto* t = dynamic_cast<platform::SSTab*>(w))
                bars.push_back(t->tabBar());
        }
        for (QTabBar* bar : bars)
            for (int i = 1; i < bar->count(); ++i) {
                if (!bar->isVisible() || !bar->isTabEnabled(i) || !bar->isTabVisible(i))
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                check(name + QStringLiteral("-tab") + QString::number(i));
            }
    }
    template <class T>
    void dialog(const char* name, const std::function<void(T&)>& preset = {})
    {
        T& d = T::instance();
        if (preset)
            preset(d);
        d.show();
        check(QString::fromLatin1(name));
        eachTab(QString::fromLatin1(name), &d);
        T::unload();
        flush();
    }
    QString savedDataFolder;
    int checked = 0;
};

TEST_F(FormLayoutTest, EveryPaletteOpensAtTheCanvasCornerWithNothingCutOrOverlapping)
{
    for (const char* key : {"kInputRoom", "kInputTategu", "kInputKabe", "kInputKaidan", "kInputBihin", "kInputKiso",
                            "kInputYane", "kGaikou", "kHojyosen", "kDispRoomInfo"}) {
        const QString name = QString::fromLatin1(key);
        form->PressButton(name);
        flush();
        check(name);
        expectAtCorner(name);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<PaletteForm*>(w) && w->isVisible())
                eachTab(name, w);
        if (auto* p = YaneSelectForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = GaikouSelectForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = HojyoForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = KabeSelectForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = SiyouSetForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
    }
    EXPECT_GE(checked, 10);
}

TEST_F(FormLayoutTest, EveryDialogShowsNothingCutOrOverlapping)
{
    dialog<HeyaZokuseiDlg>("HeyaZokuseiDlg");
    dialog<GridForm>("GridForm");
    dialog<RoomNameForm>("RoomNameForm");
    dialog<InputNumberForm>("InputNumberForm");
    dialog<KaitenSetForm>("KaitenSetForm");
    dialog<AllMoveForm>("AllMoveForm");
    dialog<PointMoveForm>("PointMoveForm");
    dialog<KaiCopyForm>("KaiCopyForm", [](KaiCopyForm& d) { d.SetCurKai(1); });
    dialog<KaidanEditForm>("KaidanEditForm");
    dialog<RoomConnectDlgForm>("RoomConnectDlgForm");
    dialog<KabeChangeForm>("KabeChangeForm");
    dialog<TateguSetDlg>("TateguSetDlg");
    dialog<BuhinSelectForm>("BuhinSelectForm");
    dialog<ShitazuForm>("ShitazuForm");
    // It opens maximised: as large as the screen.
    dialog<frmKabeBuhin>("frmKabeBuhin", [](frmKabeBuhin& d) { d.resize(1600, 1000); });
    dialog<VersionForm>("VersionForm");
    dialog<WaitForm>("WaitForm");
    dialog<ProgressDlg>("ProgressDlg");
    dialog<BookForm>("BookForm");
    dialog<MensekiForm>("MensekiForm");
    dialog<KanniForm>("KanniForm");
    dialog<KanniSetteiForm>("KanniSetteiForm");
    dialog<SekkeiGaiyoForm>("SekkeiGaiyoForm", [](SekkeiGaiyoForm& d) {
        d.DataClear();
        d.DataLoad();
    });
    EXPECT_GE(checked, 23);
}

// The fonts the designs declare, on the controls that take them: the form's
// for controls without their own, a control's own where it has one; Windows
// faces show as their substitutes.
TEST_F(FormLayoutTest, DeclaredFontsReachTheControls)
{
    auto expectFont = [](QWidget* w, const char* family, double points, const char* what) {
        ASSERT_NE(w, nullptr) << what;
        EXPECT_EQ(QFontInfo(w->font()).family(), QString::fromLatin1(family)) << what;
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), points) << what;
    };
    // "Arial" is not in the table: the machine's own stand-in shows it.
    const QByteArray arial = QFontInfo(QFont(QStringLiteral("Arial"))).family().toLatin1();
    form->PressButton(QStringLiteral("kInputYane"));
    flush();
    ASSERT_NE(YaneSelectForm::existing(), nullptr);
    expectFont(YaneSelectForm::existing()->Keraba->lineEdit(), arial.constData(), 6, "roof palette box");
    form->PressButton(QStringLiteral("kInputTategu"));
    flush();
    ASSERT_NE(TateguSelectForm::existing(), nullptr);
    expectFont(TateguSelectForm::existing()->Label2[0], arial.constData(), 6, "fitting palette label");
    expectFont(TateguSelectForm::existing()->Combo1, "IPAGothic", 9, "fitting height box");
    GridForm& grid = GridForm::instance();
    expectFont(grid.List1, "IPAGothic", 9, "grid pitch list");
    GridForm::unload();
    ProgressDlg& progress = ProgressDlg::instance();
    expectFont(progress.Label1, "IPAGothic", 9.75, "progress message");
    ProgressDlg::unload();
    WaitForm& wait = WaitForm::instance();
    expectFont(wait.Label1, "IPAPGothic", 9.75, "wait message");
    EXPECT_TRUE(wait.Label1->font().bold());
    WaitForm::unload();
    flush();
}

} // namespace
