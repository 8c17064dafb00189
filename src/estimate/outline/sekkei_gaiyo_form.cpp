/*
 * Builds the design outline window in code and keeps its controls in step with model_, which holds
 * the data and makes the decisions. The build methods create the controls by index and connect
 * them; choices and commands reach the model through onModel. pull copies the typed texts into the
 * model, and push writes the model's state to the controls. Three flags tie the handlers together:
 * pushing_ marks writes made by code, checking_ marks a field check in progress, and refused_
 * remembers a refusal until the click or edit that follows it.
 */
#include "estimate/outline/sekkei_gaiyo_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>

#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "program/program_globals.h"

using SekkeiGaiyo::FieldId;

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

// Layout numbers in this form are twips; position and size are converted separately.
void place(QWidget& w, int left, int top, int width, int height)
{
    w.setGeometry(px(left), px(top), px(width), px(height));
}

const QString kFont = QStringLiteral("ＭＳ ゴシック");
constexpr double kFontSize = 9.75;

// The section of the outer wall beside the height fields, in twips of the
// diagram: roof, wall faces, ground with its hatch, the storey and base
// levels, the band edges, the footing and the wall below the band.
class OutlineDiagram : public QWidget {
public:
    // Mouse events pass through, because the eaves projection field lies within the diagram's area
    // and must stay usable.
    explicit OutlineDiagram(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const auto line = [&](int x1, int y1, int x2, int y2) { p.drawLine(px(x1), px(y1), px(x2), px(y2)); };
        const QColor ink(0, 0, 0);
        // Shape2: the wall between the band and the base, in the grey of
        // disabled text.
        p.fillRect(QRect(QPoint(px(1500), px(2970)), QPoint(px(1650), px(4170))), palette().color(QPalette::Disabled,
                                                                                                   QPalette::Text));
        p.setPen(QPen(ink, 2));
        line(1050, 1140, 2250, 860);                    // roof, upper face
        p.setPen(QPen(ink, 1));
        line(1050, 1200, 2250, 920);                    // roof, lower face
        line(1050, 1140, 1050, 1200);
        line(1500, 1170, 1500, 4500);                   // wall faces
        line(1650, 1110, 1650, 4500);
        line(0, 4500, 2250, 4500);                      // ground
        // Five short strokes, 420 twips apart, slant down to the left from the ground line; the
        // last starts at 1830.
        for (int i = 0; i < 5; ++i)
            line(150 + i * 420, 4500, 30 + i * 420, 4620);
        // The level lines meet their input boxes at half height: the box for storey 3 has its top
        // at 1020 and is 300 high, which gives 1170. A box moved in buildHeights needs its line
        // moved too.
        line(0, 1170, 1500, 1170);                      // storey 3 eaves
        line(0, 1770, 1500, 1770);                      // storey 2 eaves
        line(0, 2370, 1500, 2370);                      // band, upper edge
        line(0, 2970, 1500, 2970);                      // band, lower edge
        line(0, 3570, 1500, 3570);                      // storey 1 eaves
        line(0, 4170, 1500, 4170);                      // base
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(px(1380), px(4170)), QPoint(px(1770), px(4650))));   // Shape1: footing
    }
};

platform::Label& fieldLabel(platform::ControlArray<platform::Label>& arr, int index, QWidget* parent,
                            const QString& caption, int left, int top, int width = 1140)
{
    auto& l = arr.add(index, new platform::Label(parent, caption));
    place(l, left, top, width, 300);
    l.setBorderStyle(1);
    l.setAlignment(platform::vbCenter);
    // Without this Qt would not paint the label's own background colour.
    l.setAutoFillBackground(true);
    l.setBackColor(QColor(0, 0, 128));
    l.setForeColor(QColor(255, 255, 255));
    return l;
}

platform::Label& unitLabel(platform::ControlArray<platform::Label>& arr, int index, QWidget* parent,
                           const QString& caption, int left, int top)
{
    auto& l = arr.add(index, new platform::Label(parent, caption));
    place(l, left, top, 300, 300);
    return l;
}

} // namespace

// The controls have to exist before the closing push, which addresses them by index. buildTab0
// also reads the method captions from model_.
SekkeiGaiyoForm::SekkeiGaiyoForm()
{
    setWindowTitle(QStringLiteral("設計概要"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    setFormFont(kFont, kFontSize);
    // The tab control sits below the heights and areas, inside the window,
    // so that the project texts, the methods, the initial-settings files and
    // the exterior sheets can be reached.
    resize(px(7350), px(10680));

    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);

    Frame2 = new QWidget(this);
    place(*Frame2, 120, 60, 7110, 4740);
    buildHeights();
    buildAreas();

    SSTab1 = new platform::SSTab(this, 2);
    place(*SSTab1, 120, 4860, 7110, 5220);
    SSTab1->setTabCaption(0, QStringLiteral("設 計 概 要"));
    SSTab1->setTabCaption(1, QStringLiteral("外 部 仕 上"));
    buildTab0(SSTab1->page(0));
    buildTab1(SSTab1->page(1));
    SSTab1->Click = [this](int) { OnSSTab1Click(); };

    // Index 1, cancel, gets through in spite of a refused field, while OK and update are stopped
    // once.
    Command1.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            // A check refused by the focus moving to the button stops the click.
            if (refused_ && index != 1) {
                // Used up here, so that the next click is not stopped as well.
                refused_ = false;
                return;
            }
            Command1_Click(int16_t(index));
        };
    });
    auto& ok = Command1.add(0, new platform::CommandButton(this, QStringLiteral("OK")));
    place(ok, 4440, 10200, 1275, 360);
    ok.setDefault(true);
    auto& cancel = Command1.add(1, new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ")));
    place(cancel, 5835, 10200, 1275, 360);
    cancel.setCancel(true);
    // Update lies exactly on the cancel button and is hidden. It is still created because push and
    // the change handlers set its enabled state.
    auto& update = Command1.add(2, new platform::CommandButton(this, QStringLiteral("更新(&A)")));
    place(update, 5835, 10200, 1275, 360);
    update.hide();
    push();
}

SekkeiGaiyoForm::~SekkeiGaiyoForm() = default;

// Places the diagram first and the height fields after it, so that the fields lie on top where the
// two overlap. The field numbers are the Siyou indexes; label and unit numbers are separate
// indexes into LabelGaiyo and Label2.
void SekkeiGaiyoForm::buildHeights()
{
    Diagram = new OutlineDiagram(Frame2);
    place(*Diagram, 2220, 0, 2250, 4740);

    const struct {
        int field, label, unit;
        const char* caption;
        const char* unitText;
        int left, top;
    } rows[] = {
        {0, 25, 6, "屋根勾配", "寸", 0, 60},     {1, 24, 7, "軒出長さ", "mm", 2280, 540},
        {2, 23, 8, "３階軒高", "mm", 0, 1020},   {3, 22, 9, "２階軒高", "mm", 0, 1620},
        {4, 21, 10, "１階軒高", "mm", 0, 3420},  {5, 20, 11, "基礎幅木高", "mm", 0, 4020},
    };
    for (const auto& r : rows) {
        fieldLabel(LabelGaiyo, r.label, Frame2, QString::fromUtf8(r.caption), r.left, r.top);
        auto& box = TextSiyou.add(r.field, new platform::TextBox(Frame2));
        place(box, r.left + 1200, r.top, 660, 300);
        box.setAlignment(platform::vbRightJustify);
        // The pitch has room for three characters, as in 4.0, and the heights for five, as in
        // 12000.
        box.setMaxLength(r.field == 0 ? 3 : 5);
        wireField(box, r.field == 0 ? FieldId::Pitch : FieldId::Height, true);
        unitLabel(Label2, r.unit, Frame2, QString::fromUtf8(r.unitText), r.left + 1890, r.top);
    }
    const struct {
        int field, label, unit;
        const char* caption;
        int top;
    } bands[] = {{1, 29, 13, "化粧胴幅", 2220}, {0, 28, 12, "化粧胴高", 2820}};
    // The width, field 1, comes before the height, field 0, because its box stands higher beside
    // the diagram.
    for (const auto& r : bands) {
        fieldLabel(LabelGaiyo, r.label, Frame2, QString::fromUtf8(r.caption), 0, r.top);
        auto& box = TextGaiheki.add(r.field, new platform::TextBox(Frame2));
        place(box, 1200, r.top, 660, 300);
        box.setAlignment(platform::vbRightJustify);
        box.setMaxLength(5);
        wireField(box, FieldId::Band, true);
        unitLabel(Label2, r.unit, Frame2, QStringLiteral("mm"), 1890, r.top);
    }
}

// The rows are listed in display order, not by field number: 13 and 14 stand between 7 and 8. Qt's
// default tab order follows the order of creation, so rearranging the rows also changes how the
// Tab key moves.
void SekkeiGaiyoForm::buildAreas()
{
    Frame1 = new platform::Frame(Frame2, QStringLiteral("面積"));
    place(*Frame1, 4530, 0, 2580, 3900);
    const struct {
        int field, label, unit;
        const char* caption;
    } rows[] = {
        {5, 5, 0, "敷地面積"}, {6, 6, 1, "建築面積"},   {7, 9, 2, "延床面積"}, {13, 31, 14, "吹抜面積"},
        {14, 30, 15, "ﾍﾞﾗﾝﾀﾞ面積"}, {8, 7, 3, "床面積1F"}, {9, 8, 4, "床面積2F"}, {10, 10, 5, "床面積3F"},
    };
    // Eight rows at steps of 450 put the last box at 3450, which ends at 3750 within the frame's
    // height of 3900.
    int top = 300;
    for (const auto& r : rows) {
        fieldLabel(LabelGaiyo, r.label, Frame1, QString::fromUtf8(r.caption), 105, top);
        auto& box = gaiyoText.add(r.field, new platform::TextBox(Frame1));
        place(box, 1290, top, 900, 300);
        box.setAlignment(platform::vbRightJustify);
        wireField(box, FieldId::AreaText, true);
        auto& unit = unitLabel(Label2, r.unit, Frame1, QStringLiteral("㎡"), 2220, top);
        unit.resize(px(270), unit.height());
        top += 450;
    }
    Command2 = new platform::CommandButton(Frame2, QStringLiteral("図面参照(&S)"));
    place(*Command2, 5370, 4020, 1740, 360);
    Command2->Click = [this] {
        onModel([this] { model_.OnCommand2Click(); });
        // The focus leaves the button for the last area field once the model has handled the
        // command.
        gaiyoText(10).SetFocus();
    };
}

void SekkeiGaiyoForm::buildTab0(QWidget* page)
{
    auto& frame = SSFrame1.add(0, new platform::SSFrame(page));
    place(frame, 60, 60, 6900, 4680);
    // Adds a caption and its text box in one step. The index is the place in gaiyoText that pull
    // and push use for the model; the label number is independent of it.
    const auto text = [&](int index, int label, const char* caption, int top, int width, FieldId id,
                          bool multiLine = false) -> platform::TextBox& {
        fieldLabel(LabelGaiyo, label, &frame, QString::fromUtf8(caption), 105, top);
        auto& box = gaiyoText.add(index, new platform::TextBox(&frame, multiLine));
        place(box, 1290, top, width, multiLine ? 630 : 300);
        // Field 12, the notes, keeps the Enter key for new lines.
        wireField(box, id, index != 12);
        return box;
    };
    text(0, 0, "工事名称", 150, 2700, FieldId::NameText);
    text(1, 1, "建築場所", 540, 5400, FieldId::NameText);
    text(2, 2, "用途地域", 930, 3000, FieldId::FreeText);
    text(3, 3, "防火指定", 2400, 1800, FieldId::FreeText);
    text(4, 4, "工　法", 2790, 1800, FieldId::FreeText);
    text(11, 19, "付帯設備", 3570, 2700, FieldId::FreeText);
    auto& notes = text(12, 11, "備　考", 3960, 5400, FieldId::FreeText, true);
    notes.plainTextEdit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The pick labels flow in rows beside or below their field.
    meisyoSelectBtn.onEach([this](int index, platform::Label& l) {
        l.Click = [this, index] { onModel([this, index] { model_.OnMeisyoSelectBtnClick(index); }); };
        l.MouseMove = [this, index](int, int, float, float) { OnMeisyoMouseMove(index); };
    });
    // Lays labels first to last from left to right, 120 twips apart, and starts a new row 270
    // lower when one would pass the right limit. With x at 6000 a label 900 wide would end at
    // 6900, beyond 6840, and wraps. The first label of a row is placed even if it is too wide, so
    // no row stays empty.
    const auto flow = [&](int first, int last, int left, int top, int right) {
        int x = left, y = top;
        for (int n = first; n <= last; ++n) {
            auto& l = meisyoSelectBtn.add(n, new platform::Label(&frame, SekkeiGaiyoModel::MeisyoCaption(n)));
            // Auto sizing has to come before the width is read below.
            l.setAutoSize(true);
            l.setForeColor(QColor(128, 128, 128));
            l.setMouseTracking(true);
            l.setMousePointer(platform::vbCustom);
            l.setMouseIcon(QCursor(Qt::PointingHandCursor));
            const int w = platform::pixelsToTwips(l.width());
            if (x > left && x + w > right) {
                x = left;
                y += 270;
            }
            l.move(px(x), px(y));
            x += w + 120;
        }
    };
    flow(0, 2, 4080, 150, 6840);
    flow(3, 15, 1290, 1260, 6840);
    flow(16, 18, 3210, 2400, 6840);
    // The tag of label 0 holds the number of the highlighted label for OnMeisyoMouseMove; it
    // starts with the last label.
    meisyoSelectBtn(0).Tag = QStringLiteral("18");

    KouhouOpt.onEach([this](int index, platform::OptionButton& o) {
        o.Click = [this, index] {
            // push sets the options itself, and a click raised by that must not go back to the
            // model as a choice.
            if (pushing_)
                return;
            onModel([this, index] { model_.selectKouhou(index); });
        };
        o.DblClick = [this, index] { OnKouhouOptDblClick(index); };
    });
    for (int n = 0; n < 3; ++n) {
        auto& o = KouhouOpt.add(n, new platform::OptionButton(&frame, model_.kouhouCaption[std::size_t(n)]));
        place(o, 3210 + n * 1410, 2790, 1350, 300);
    }
    // The third option is hidden but must exist, because push goes through the options 0 to 2.
    KouhouOpt(2).hide();

    fieldLabel(LabelGaiyo, 27, &frame, QStringLiteral("初期設定"), 105, 3180);
    BukkenCmb = new platform::ComboBox(&frame, platform::vbComboDropdownList);
    place(*BukkenCmb, 1290, 3180, 3600, 300);
    BukkenCmb->Click = [this] {
        if (pushing_)
            return;
        const int index = BukkenCmb->ListIndex();
        onModel([this, index] { model_.selectBukken(index); });
    };
    Command4 = new platform::CommandButton(&frame, QStringLiteral("参照..."));
    place(*Command4, 5010, 3180, 1050, 300);
    Command4->Click = [this] { onModel([this] { model_.OnCommand4Click(); }); };

    // Registered before the combos are added; buildTab1 adds numbers 3 to 9 to the same array
    // later.
    SheetSelectCmb.onEach([this](int index, platform::ComboBox& c) {
        c.Click = [this, index, &c] {
            if (pushing_)
                return;
            const int chosen = c.ListIndex();
            onModel([this, index, chosen] { model_.selectSheetCombo(index, chosen); });
        };
    });
    auto& extra = SheetSelectCmb.add(10, new platform::ComboBox(&frame, platform::vbComboDropdownList));
    place(extra, 4080, 3570, 2610, 300);
    // Combo 2 stays hidden and lies outside the range 3 to 10 that push fills and the model
    // accepts.
    auto& hidden = SheetSelectCmb.add(2, new platform::ComboBox(&frame, platform::vbComboDropdownList));
    place(hidden, 4080, 3570, 2610, 300);
    hidden.hide();

    SSPanel1 = new platform::SSPanel(&frame);
    place(*SSPanel1, 4080, 930, 2610, 300);
    SSPanel1->hide();
    Text1.onEach([this](int index, platform::TextBox& box) {
        // Keeps the text from before the edit, which OnText1LostFocus puts back when the new one
        // is too long.
        box.GotFocus = [&box] { box.Tag = box.Text(); };
        box.LostFocus = [this, index] { OnText1LostFocus(index); };
        // typing_ is true while a key is down, by which Change tells typed input from text set by
        // code.
        box.KeyDown = [this](int&, int) { typing_ = true; };
        box.KeyUp = [this](int&, int) { typing_ = false; };
        box.Change = [this, index, &box] {
            if (pushing_ || !typing_)
                return;
            model_.updateEnabled = true;
            Command1(2).setEnabled(true);
            // A full box passes the focus on: five characters in the first lead to the second, and
            // six there lead to the method field. The lengths are the limits that OnText1LostFocus
            // checks.
            if (index == 0 && box.Text().size() >= 5)
                Text1(1).SetFocus();
            else if (index == 1 && box.Text().size() >= 6)
                gaiyoText(4).SetFocus();
        };
    });
    place(Text1.add(0, new platform::TextBox(SSPanel1)), 0, 0, 1200, 300);
    place(Text1.add(1, new platform::TextBox(SSPanel1)), 1260, 0, 1320, 300);
}

// Builds the exterior sheet rows, the fitting text with its key list, and the frame options. In
// the sheet rows the text box and the combo share one index, 3 to 9, which is also the sheet
// category.
void SekkeiGaiyoForm::buildTab1(QWidget* page)
{
    auto& outer = SSFrame1.add(1, new platform::SSFrame(page, QStringLiteral("外部仕様")));
    place(outer, 60, 60, 6900, 3120);
    auto& heading = Label2.add(16, new platform::Label(&outer, QStringLiteral("外部シート選択")));
    heading.setAutoSize(true);
    heading.move(px(4080), px(240));
    const char* const captions[7] = {"屋　根", "軒裏仕上", "軒裏下地", "外　壁", "外壁仕上", "基　礎", "柱"};
    for (int i = 0; i < 7; ++i) {
        const int top = 540 + i * 360;
        fieldLabel(LabelGaiyo, 12 + i, &outer, QString::fromUtf8(captions[i]), 105, top);
        auto& box = Textgaibu.add(3 + i, new platform::TextBox(&outer));
        place(box, 1290, top, 2700, 300);
        wireField(box, FieldId::FreeText, false);
        auto& list = SheetSelectCmb.add(3 + i, new platform::ComboBox(&outer, platform::vbComboDropdownList));
        place(list, 4080, top, 2610, 300);
    }

    auto& fittings = SSFrame1.add(2, new platform::SSFrame(page, QStringLiteral("建具")));
    place(fittings, 60, 3240, 5100, 1020);
    fieldLabel(LabelGaiyo, 26, &fittings, QStringLiteral("建　具"), 105, 450);
    // Index 10 here is the fittings' text. Combo 10 is unrelated to it: it stands on the first tab
    // and fills gaiyoText 11.
    auto& box = Textgaibu.add(10, new platform::TextBox(&fittings));
    place(box, 1290, 450, 1500, 300);
    wireField(box, FieldId::FreeText, false);
    auto& keyHeading = Label2.add(17, new platform::Label(&fittings, QStringLiteral("キー選択")));
    keyHeading.setAutoSize(true);
    keyHeading.move(px(3720), px(180));
    KeyCombo = new platform::ComboBox(&fittings, platform::vbComboDropdownList);
    place(*KeyCombo, 3720, 450, 1290, 300);
    KeyCombo->Click = [this] {
        if (pushing_)
            return;
        const int index = KeyCombo->ListIndex();
        onModel([this, index] { model_.selectKey(index); });
    };

    auto& frames = SSFrame1.add(4, new platform::SSFrame(page, QStringLiteral("建具枠")));
    place(frames, 5250, 3240, 1710, 1020);
    TateguOption.onEach([this](int, platform::OptionButton& o) {
        // The handler does not say which option was chosen; pull reads the values of both.
        o.Click = [this] {
            if (pushing_)
                return;
            onModel([this] { model_.OnTateguOptionClick(); });
        };
    });
    place(TateguOption.add(0, new platform::OptionButton(&frames, QStringLiteral("造作材"))), 105, 300, 1500, 300);
    place(TateguOption.add(1, new platform::OptionButton(&frames, QStringLiteral("建材"))), 105, 630, 1500, 300);

    Command3 = new platform::CommandButton(page, QStringLiteral("シート管理(&M)"));
    place(*Command3, 5250, 4380, 1710, 360);
}

// Gives a text box the shared behaviour: its text is kept in Tag on entry, checked against the
// field's kind on leaving, and an edit enables the update button. Joining checkedFields_ lets
// checkFocusedField find the box when a command starts without the focus moving.
void SekkeiGaiyoForm::wireField(platform::TextBox& box, FieldId id, bool discardEnter)
{
    checkedFields_.emplace_back(&box, id);
    box.GotFocus = [this, &box] {
        box.Tag = box.Text();
        // Enter starts a new line in the notes; elsewhere it is OK's.
        Command1(0).setDefault(&box != &gaiyoText(12));
    };
    box.LostFocus = [this, &box, id] {
        if (&box == &gaiyoText(12))
            Command1(0).setDefault(true);
        onFieldLostFocus(box, id);
    };
    if (discardEnter)
        box.KeyPress = [](int& key) {
            // Setting the key to 0 discards the Enter character.
            if (key == 13)
                key = 0;
        };
    box.Change = [this] {
        if (pushing_)
            return;
        // A fresh edit cancels the earlier refusal, so a later button click is not stopped by it.
        refused_ = false;
        model_.updateEnabled = true;
        Command1(2).setEnabled(true);
    };
}

void SekkeiGaiyoForm::onFieldLostFocus(platform::TextBox& box, FieldId id)
{
    // A focus move while a check shows its message or puts the focus back
    // checks nothing: one message at a time.
    if (checking_ || pushing_ || id == FieldId::FreeText)
        return;
    checking_ = true;
    const SekkeiGaiyo::CheckResult r = SekkeiGaiyo::CheckField(id, box.Text());
    // The texts set below raise Change; without the flag that would count as an edit and clear
    // refused_.
    pushing_ = true;
    if (r.accepted) {
        box.setText(r.text);
        box.Tag = r.text;
        refused_ = false;
    } else {
        ShowInputError(r.kind);
        box.setText(box.Tag);
        refused_ = true;
    }
    pushing_ = false;
    // Done after the text is restored and while checking_ is still set, so the control losing the
    // focus here is not checked.
    if (!r.accepted)
        box.SetFocus();
    checking_ = false;
}

// Pressing Enter triggers the default button without moving the focus, so the field being edited
// gets no lost-focus check. This makes up for it, and returns false if the text was refused.
bool SekkeiGaiyoForm::checkFocusedField()
{
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [box, id] : checkedFields_) {
        // The focus may sit on an editor inside the text box, hence the test for a descendant as
        // well.
        if (!focus || (focus != box && !box->isAncestorOf(focus)))
            continue;
        onFieldLostFocus(*box, id);
        if (refused_) {
            // The refusal is reported through the return value; left set, it would also stop the
            // next click.
            refused_ = false;
            return false;
        }
        return true;
    }
    return true;
}

void SekkeiGaiyoForm::ShowInputError(int16_t kind)
{
    vb::MsgBox(SekkeiGaiyo::InputErrorText(kind), vb::vbOKOnly | vb::vbExclamation,
               gAppTitle + QStringLiteral(" ｴﾗｰ"));
}

// Converts the text to half-width characters and allows five in box 0 and six in box 1. A longer
// text is replaced by the one from before the edit, and the focus returns to the box.
void SekkeiGaiyoForm::OnText1LostFocus(int index)
{
    if (checking_ || pushing_)
        return;
    platform::TextBox& box = Text1(index);
    checking_ = true;
    pushing_ = true;
    const QString narrow = vb::StrConv(box.Text(), vb::vbNarrow);
    box.setText(narrow);
    // Counted after the conversion, which can lengthen the text: a voiced kana such as ガ becomes
    // two half-width characters.
    const bool tooLong = narrow.size() > (index == 0 ? 5 : 6);
    if (tooLong) {
        vb::MsgBox(QStringLiteral("不正な値が入力されました。"), vb::vbOKOnly | vb::vbExclamation, gAppTitle);
        box.setText(box.Tag);
    }
    pushing_ = false;
    if (tooLong)
        box.SetFocus();
    checking_ = false;
}

// Lets the user rename the second method, the only one that can be renamed. The question is
// repeated until the name fits 20 bytes, which is ten full-width characters; an empty answer ends
// it without a change. A name that is too long is offered again for editing.
void SekkeiGaiyoForm::OnKouhouOptDblClick(int index)
{
    if (index != 1)
        return;
    const QString title = QStringLiteral("工法名編集");
    QString prompt = QStringLiteral("工法名入力（全角10文字まで）");
    QString answer = KouhouOpt(1).Caption();
    for (;;) {
        answer = vb::InputBox(prompt, title, answer);
        if (answer.isEmpty())
            return;
        if (Gaiyo::FitsByteLength(answer, 20))
            break;
        vb::MsgBox(QStringLiteral("工法名が長すぎます。"), vb::vbOKOnly | vb::vbExclamation, QStringLiteral("注意"));
        prompt = QStringLiteral("工法名が長すぎます。");
    }
    platform::OptionButton& o = KouhouOpt(1);
    const QFontMetrics fm(o.font());
    // Measured before the caption changes. The button grows by the difference in text width, so
    // the space beside the text stays: from 60 to 84 pixels it becomes 24 wider, and a shorter
    // name makes it narrower.
    const int grow = fm.horizontalAdvance(answer) - fm.horizontalAdvance(o.Caption());
    // The model needs the name too, or the next push would put the old caption back.
    model_.kouhouCaption[1] = answer;
    o.setCaption(answer);
    o.resize(o.width() + grow, o.height());
}

// Moves the highlight to the label under the mouse. If Tag is 18 and the mouse reaches label 3,
// label 18 turns grey, label 3 turns blue and Tag becomes 3. Further moves on the same label
// change nothing.
void SekkeiGaiyoForm::OnMeisyoMouseMove(int index)
{
    bool ok = false;
    const int lit = meisyoSelectBtn(0).Tag.toInt(&ok);
    if (ok && lit == index)
        return;
    if (ok && meisyoSelectBtn.exists(lit))
        meisyoSelectBtn(lit).setForeColor(QColor(128, 128, 128));
    meisyoSelectBtn(index).setForeColor(QColor(0, 0, 255));
    meisyoSelectBtn(0).Tag = QString::number(index);
}

// The second tab sends the focus to the pitch field, which stands above the tabs and is visible
// with either page.
void SekkeiGaiyoForm::OnSSTab1Click()
{
    if (SSTab1->Tab() == 0)
        gaiyoText(0).SetFocus();
    else
        TextSiyou(0).SetFocus();
}

// Loads the model before anything is shown from it. The caption is measured and set before push,
// which would otherwise change it without adjusting the width of the option.
void SekkeiGaiyoForm::OnFormLoad()
{
    typing_ = false;
    model_.Load();
    // The second method may carry the user's own name: its option keeps its
    // margin.
    platform::OptionButton& o = KouhouOpt(1);
    const QFontMetrics fm(o.font());
    const int grow = fm.horizontalAdvance(model_.kouhouCaption[1]) - fm.horizontalAdvance(o.Caption());
    o.setCaption(model_.kouhouCaption[1]);
    o.resize(o.width() + grow, o.height());
    centerOnScreen();
    Gaiyo::DrawEtchedLine(*Etched);
    SSTab1->setTab(0);
    Command1(0).setDefault(true);
    push();
}

void SekkeiGaiyoForm::OnFormUnload(int&)
{
    // A runtime error from the model is shown with its number and goes no further, so it does not
    // disturb the closing of the window.
    try {
        model_.Unload();
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(QStringLiteral("Err:Form_Unload\r") + QString::number(e.number()) + QLatin1Char(':')
                       + e.description(),
                   vb::vbOKOnly);
    }
}

// Takes -1 to lock the button for taking values from the drawing and 0 to release it; other values
// are ignored. The state is kept in the model as well, because push sets the button from there.
void SekkeiGaiyoForm::setButtonLock(int16_t value)
{
    if (value == -1)
        model_.command2Enabled = false;
    else if (value == 0)
        model_.command2Enabled = true;
    else
        return;
    Command2->setEnabled(model_.command2Enabled);
}

void SekkeiGaiyoForm::DataLoad()
{
    onModel([this] { model_.DataLoad(); });
}

void SekkeiGaiyoForm::DataClear()
{
    onModel([this] { model_.DataClear(); });
}

bool SekkeiGaiyoForm::ReadGaibuDat(const QString& path)
{
    // Carries the result out of the lambda.
    bool ok = false;
    onModel([&] { ok = model_.ReadGaibuDat(path); });
    return ok;
}

// Runs a button's command in the model and hides the window if it succeeded. The field check
// applies to a visible window; called on a hidden one, the command runs at once.
void SekkeiGaiyoForm::Command1_Click(int16_t index)
{
    // The field being left is checked first; a refusal keeps the window.
    if (isVisible() && !checkFocusedField())
        return;
    // The pointer found here is put back afterwards, whatever it was.
    const int pointer = platform::screenMousePointer();
    platform::setScreenMousePointer(platform::vbHourglass);
    bool done = true;
    onModel([&] { done = model_.Command1_Click(index); });
    platform::setScreenMousePointer(pointer);
    // A failed step on the property's rows was shown; the window stays.
    if (done)
        hide();
}

// Copies texts and the frame options from the controls into the model. The combo selections are
// absent because their click handlers hand them over as they are made.
void SekkeiGaiyoForm::pull()
{
    for (int i = 0; i < 15; ++i)
        if (gaiyoText.exists(i))
            model_.gaiyoText[std::size_t(i)] = gaiyoText(i).Text();
    for (int i = 0; i < 6; ++i)
        model_.TextSiyou[std::size_t(i)] = TextSiyou(i).Text();
    // Starts at 3, since the Textgaibu boxes are numbered 3 to 10.
    for (int i = 3; i <= 10; ++i)
        model_.Textgaibu[std::size_t(i)] = Textgaibu(i).Text();
    for (int i = 0; i < 2; ++i) {
        model_.TextGaiheki[std::size_t(i)] = TextGaiheki(i).Text();
        model_.Text1[std::size_t(i)] = Text1(i).Text();
    }
    model_.tateguOption = {TateguOption(0).Value(), TateguOption(1).Value()};
}

namespace {

// Makes a combo box match a model list. The entries are compared by text and data up to the first
// difference, and the box is refilled only if there is one; selection and tag are set in either
// case.
void showList(platform::ComboBox& box, const SekkeiGaiyoModel::ListState& list)
{
    bool same = box.ListCount() == list.count();
    for (int i = 0; same && i < list.count(); ++i)
        same = box.List(i) == list.text[i] && box.ItemData(i) == list.data[std::size_t(i)];
    if (!same) {
        box.Clear();
        for (int i = 0; i < list.count(); ++i) {
            box.AddItem(list.text[i]);
            // NewIndex is the place of the entry just added, so the data lands on the right one.
            box.setItemData(box.NewIndex(), list.data[std::size_t(i)]);
        }
    }
    box.setListIndex(list.index);
    box.Tag = list.tag;
}

} // namespace

// Shows the model's state in the controls. pushing_ stays set from start to end, because the
// setters can raise the same events as the user does, and the handlers would otherwise report the
// model's own values back to it as edits.
void SekkeiGaiyoForm::push()
{
    pushing_ = true;
    for (int i = 0; i < 15; ++i)
        if (gaiyoText.exists(i))
            gaiyoText(i).setText(model_.gaiyoText[std::size_t(i)]);
    for (int i = 0; i < 6; ++i)
        TextSiyou(i).setText(model_.TextSiyou[std::size_t(i)]);
    for (int i = 3; i <= 10; ++i)
        Textgaibu(i).setText(model_.Textgaibu[std::size_t(i)]);
    for (int i = 0; i < 2; ++i) {
        TextGaiheki(i).setText(model_.TextGaiheki[std::size_t(i)]);
        Text1(i).setText(model_.Text1[std::size_t(i)]);
    }
    for (int n = 0; n < 3; ++n)
        if (KouhouOpt(n).Caption() != model_.kouhouCaption[std::size_t(n)])
            KouhouOpt(n).setCaption(model_.kouhouCaption[std::size_t(n)]);
    // An index outside 0 to 2 leaves the options as they are.
    if (model_.kouhouIndex >= 0 && model_.kouhouIndex < 3)
        KouhouOpt(model_.kouhouIndex).setValue(true);
    KouhouOpt(0).Tag = model_.kouhouLockTag;
    // Setting one option is enough, as option buttons in a frame exclude each other; if the model
    // has neither, both keep their state.
    if (model_.tateguOption[0])
        TateguOption(0).setValue(true);
    else if (model_.tateguOption[1])
        TateguOption(1).setValue(true);
    showList(*BukkenCmb, model_.BukkenCmb);
    for (int n = 3; n <= 10; ++n)
        showList(SheetSelectCmb(n), model_.SheetSelectCmb[std::size_t(n)]);
    showList(*KeyCombo, model_.KeyCombo);
    // The enabled states come from the model, so an edit recorded in updateEnabled survives the
    // refresh.
    Command1(2).setEnabled(model_.updateEnabled);
    Command2->setEnabled(model_.command2Enabled);
    pushing_ = false;
}
