/*
 * Runs the view settings dialog, whose four tabs cover the depth and shading effects, the
 * background, the environment maps and the mouse operation. The caller fills it through the
 * setters, shows it, asks GetOK and GetTest, reads the getters and unloads it. What must outlast a
 * window, such as the picture name, the colour stock and the sun position, lives in one shared
 * Kept record. Gradient colours and environment maps take effect as soon as they are chosen, while
 * the background choice, the mapping switch and the drag mode wait for OK. The test button tries
 * the values on the caller's view and then puts the renderer's state back.
 */
#include "views/view_settei_form.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/render_values.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "plan/model/user_settings.h"
#include "program/settings_files.h"
#include "textures/texture_select_form.h"
#include "views/pers_globals.h"

namespace {

// What the dialog keeps from one use to the next (the window is new each time).
struct Kept {
    // Path below the texture folder gTextFolder; empty means that no picture has been chosen.
    QString backName;
    bool pictureMode = false;
    // The name is kept although its picture did not load; OnFormLoad then forces the gradient.
    bool pictureFailed = false;
    // Framed slot from 0 to 4. As a stored value, -1 means that the stock was never set up, and -2
    // stands for an unreadable one.
    int selSlot = -1;
    // Indexed by slot, then 0 for the top and 1 for the bottom colour, then red, green and blue.
    int32_t stock[5][2][3] = {};
    int16_t sunH = 0;
    int16_t sunPos = 0;
    bool sunFix = false;
    // A QPointer turns null when the caller's window is destroyed, so the test button cannot reach
    // a dead window.
    QPointer<QWidget> caller;
};

// Created at the first call, so it can be used before a dialog has been opened, as
// RestoreBackground does.
Kept& kept()
{
    static Kept k;
    return k;
}

const QString kPers = QStringLiteral("Pers");

// The user's own settings first, then the data folder's defaults; the data
// folder is shared and may be read-only, so choices go to the user's file.
QString readPers(const QString& key, const QString& def) { return GetHeimenSetting(kPers, key, def); }

// A failing write is ignored, as every step of the dialog goes on.
void writePers(const QString& key, const QString& value) { SaveHeimenSetting(kPers, key, value); }

QString colourText(const int32_t c[3]) { return QStringLiteral("%1,%2,%3").arg(c[0]).arg(c[1]).arg(c[2]); }

// Packs red into the lowest byte, as the colour dialog expects: 255, 128, 0 gives 255 + 256 * 128
// = 33023. SplitColor takes it apart again.
uint32_t colourValue(const int32_t c[3]) { return uint32_t(c[0]) + 256u * uint32_t(c[1]) + 65536u * uint32_t(c[2]); }

// An empty path and a file that cannot be read both give a null image, which is what the callers
// test for.
QImage loadPicture(const QString& path)
{
    QImage img;
    if (!path.isEmpty())
        img.load(path);
    return img;
}

} // namespace

ViewSetteiForm::ViewSetteiForm()
{
    setCaption(QStringLiteral("設定"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    resize(325, 336);

    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->setGeometry(6, 6, 313, 270);
    for (int i = 0; i < 4; ++i) {
        // The pages are children of the window, not of the tab strip, so ShowPage has to place
        // them over it and raise them.
        Frame5[i] = new platform::Frame(this);
        Frame5[i]->setBorderStyle(0);
        Frame5[i]->setGeometry(10, 32, 305, 240);
        Frame5[i]->hide();
    }

    // effect
    QWidget* p = Frame5[0];
    Frame1 = new platform::Frame(p);
    Frame1->setGeometry(4, 2, 297, 84);
    Check1 = new platform::CheckBox(Frame1, QStringLiteral("デプス効果を使う"));
    Check1->setGeometry(8, 0, 160, 18);
    const char* caps[4] = {"明", "暗", "強", "弱"};
    for (int i = 0; i < 4; ++i) {
        Label1[i] = new platform::Label(Frame1, QString::fromUtf8(caps[i]));
        // Even labels stand left of a slider and odd ones right of it, two to a row: label 3 comes
        // to x 270, y 24 + 30 = 54.
        Label1[i]->setGeometry(i % 2 == 0 ? 8 : 270, 24 + 30 * (i / 2), 20, 18);
    }
    for (int i = 0; i < 2; ++i) {
        Slider1[i] = new platform::Slider(Frame1);
        Slider1[i]->setGeometry(30, 22 + 30 * i, 236, 22);
        // The ranges also bound what the setters accept, since those clamp to Min and Max.
        Slider1[i]->setMin(i == 0 ? 3000 : 500);
        Slider1[i]->setMax(i == 0 ? 7000 : 10000);
        Slider1[i]->setSmallChange(50);
        Slider1[i]->setLargeChange(500);
        Slider1[i]->setTickStyle(3);
        // The text boxes stay hidden and mirror the sliders.
        Text1[i] = new platform::TextBox(Frame1);
        Text1[i]->hide();
        Text1[i]->setText(QString::number(Slider1[i]->Value()));
    }
    Frame2 = new platform::Frame(p);
    Frame2->setGeometry(4, 90, 297, 146);
    Check2 = new platform::CheckBox(Frame2, QStringLiteral("シェーディングをおこなう"));
    Check2->setGeometry(8, 0, 180, 18);
    Frame4 = new platform::Frame(Frame2, QStringLiteral("光源高さ"));
    Frame4->setGeometry(8, 22, 90, 110);
    const char* heights[3] = {"高", "中", "低"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new platform::OptionButton(Frame4, QString::fromUtf8(heights[i]));
        Option1[i]->setGeometry(10, 20 + 28 * i, 60, 20);
    }
    Option1[1]->setValue(true);
    Frame3 = new platform::Frame(Frame2, QStringLiteral("光源位置"));
    Frame3->setGeometry(110, 22, 180, 118);
    // 0 lower left, 1 lower right, 2 upper right, 3 upper left, 4 bottom,
    // 5 right, 6 top, 7 left, round the fixed-light toggle.
    const int at[8][2] = {{20, 84}, {130, 84}, {130, 20}, {20, 20}, {75, 90}, {140, 52}, {75, 14}, {10, 52}};
    for (int i = 0; i < 8; ++i) {
        SSRibbon1[i] = new platform::SSRibbon(Frame3);
        // Ribbons of one group release each other, so a single light position is pressed at a
        // time.
        SSRibbon1[i]->setGroupNumber(1);
        SSRibbon1[i]->setGeometry(at[i][0], at[i][1], 24, 22);
    }
    Check3 = new platform::CheckBox(Frame3, QString());
    Check3->setGeometry(80, 52, 20, 20);

    // back
    p = Frame5[1];
    Option2[0] = new platform::OptionButton(p, QStringLiteral("画像"));
    Option2[0]->setGeometry(4, 4, 80, 20);
    Image1 = new platform::ImageBox(p);
    Image1->setStretch(true);
    Image1->setGeometry(20, 26, 64, 48);
    Label4 = new platform::Label(p);
    Label4->setGeometry(90, 26, 210, 18);
    Option2[1] = new platform::OptionButton(p, QStringLiteral("グラデーション"));
    Option2[1]->setGeometry(4, 80, 120, 20);
    Option2[1]->setValue(true);
    for (int i = 0; i < 2; ++i) {
        Label2[i] = new platform::Label(p);
        Label2[i]->setBorderStyle(1);
        Label2[i]->setAutoFillBackground(true);
        Label2[i]->setGeometry(20, 104 + 26 * i, 40, 20);
    }
    Label3[0] = new platform::Label(p, QStringLiteral("プレビュー"));
    Label3[0]->setGeometry(70, 102, 80, 16);
    Picture1 = new platform::PictureBox(p);
    Picture1->setGeometry(70, 120, 60, 40);
    Picture1->setScaleMode(3);
    Picture1->setAutoRedraw(true);
    Frame7 = new platform::Frame(p, QStringLiteral("ストック"));
    Frame7->setGeometry(4, 170, 297, 66);
    Frame7->hide();
    for (int i = 0; i < 5; ++i) {
        Image3[i] = new platform::ImageBox(Frame7);
        Image3[i]->setGeometry(8 + 56 * i, 22, 34, 32);
    }
    // A hidden canvas: DrawStockThumb paints each stock gradient here and copies the result into
    // its thumbnail.
    Picture2 = new platform::PictureBox(this);
    Picture2->setScaleMode(3);
    Picture2->setAutoRedraw(true);
    Picture2->setGeometry(0, 0, 30, 28);
    Picture2->hide();

    // emap
    p = Frame5[2];
    const char* modes[3] = {"外観用", "内観用", "鳥瞰用"};
    for (int i = 0; i < 3; ++i) {
        Label7[i] = new platform::Label(p, QString::fromUtf8(modes[i]));
        Label7[i]->setGeometry(4, 4 + 66 * i, 60, 16);
        Image2[i] = new platform::ImageBox(p);
        Image2[i]->setStretch(true);
        Image2[i]->setGeometry(20, 22 + 66 * i, 80, 40);
        Label5[i] = new platform::Label(p);
        Label5[i]->setGeometry(106, 22 + 66 * i, 195, 40);
        Label5[i]->setWordWrap(true);
    }
    Check4 = new platform::CheckBox(p, QStringLiteral("環境マッピングを使う"));
    Check4->setGeometry(4, 214, 200, 20);

    // op
    p = Frame5[3];
    Frame6 = new platform::Frame(p, QStringLiteral("右ボタンのドラッグ"));
    Frame6->setGeometry(4, 4, 297, 80);
    Option3[0] = new platform::OptionButton(Frame6, QStringLiteral("旧互換"));
    Option3[0]->setGeometry(10, 22, 120, 20);
    Option3[1] = new platform::OptionButton(Frame6, QStringLiteral("２軸回転"));
    Option3[1]->setGeometry(10, 48, 120, 20);
    Option3[1]->setValue(true);
    Label6 = new platform::Label(p, QStringLiteral("マウスの右ボタンでドラッグしたときの動作を変更できます。\n"
                                                    "「旧互換」は平行移動、「２軸回転」は縦横回転になります。"));
    Label6->setWordWrap(true);
    Label6->setGeometry(4, 90, 297, 60);

    SSCommand3 = new platform::SSCommand(this, QStringLiteral("ﾃｽﾄ表示"));
    SSCommand3->setGeometry(6, 296, 90, 28);
    SSCommand1 = new platform::SSCommand(this, QStringLiteral("OK"));
    SSCommand1->setGeometry(140, 296, 86, 28);
    SSCommand2 = new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"));
    SSCommand2->setGeometry(232, 296, 86, 28);

    // Events, wired after the design values so those raise none.
    Check1->Click = [this] { OnCheck1Click(); };
    for (int i = 0; i < 2; ++i) {
        Slider1[i]->Change = [this, i] { OnSlider1Change(i); };
        Slider1[i]->Scroll = [this, i] { OnSlider1Change(i); };
        Text1[i]->Change = [this, i] { OnText1Change(i); };
        Text1[i]->KeyPress = [this, i](int& k) { OnText1KeyPress(i, k); };
    }
    for (int i = 0; i < 4; ++i)
        Label1[i]->Click = [this] { ChooseBackPicture(); };
    // The light choices go straight into the kept record, so they stay even when the dialog is
    // cancelled.
    for (int i = 0; i < 3; ++i)
        Option1[i]->Click = [i] { kept().sunH = int16_t(i); };
    for (int i = 0; i < 8; ++i)
        SSRibbon1[i]->Click = [i](int v) {
            // A ribbon also reports being released, with 0. Taking that would let the old position
            // overwrite the new one.
            if (v != 0)
                kept().sunPos = int16_t(i);
        };
    Check3->Click = [this] { kept().sunFix = Check3->Value() == platform::vbChecked; };
    // The two background options keep pictureMode up to date, also when the code sets one of them,
    // as ChooseBackPicture does.
    Option2[0]->Click = [] { kept().pictureMode = true; };
    Option2[1]->Click = [] { kept().pictureMode = false; };
    Image1->Click = [this] { ChooseBackPicture(); };
    Label4->Click = [this] { ChooseBackPicture(); };
    for (int i = 0; i < 2; ++i)
        Label2[i]->Click = [this, i] { OnLabel2Click(i); };
    for (int i = 0; i < 5; ++i)
        Image3[i]->Click = [this, i] { OnImage3Click(i); };
    for (int i = 0; i < 3; ++i) {
        Image2[i]->Click = [this, i] { ChooseEnvMap(i); };
        Label5[i]->Click = [this, i] { ChooseEnvMap(i); };
    }
    TabStrip1->Click = [this] { OnTabStrip1Click(); };
    SSCommand1->Click = [this] { OnSSCommand1Click(); };
    SSCommand2->Click = [this] { OnSSCommand2Click(); };
    SSCommand3->Click = [this] { OnSSCommand3Click(); };
}

// Fills a new window from the kept record and the global settings. Both result flags start as
// false here, so closing without OK needs no action of its own.
void ViewSetteiForm::OnFormLoad()
{
    Kept& k = kept();
    centerOnScreen();
    ok_ = test_ = false;
    TabStrip1->ClearTabs();
    TabStrip1->AddTab(QStringLiteral("effect"), QStringLiteral("効果"));
    TabStrip1->AddTab(QStringLiteral("back"), QStringLiteral("背景"));
    TabStrip1->AddTab(QStringLiteral("emap"), QStringLiteral("環境マップ"));
    TabStrip1->AddTab(QStringLiteral("op"), QStringLiteral("操作"));
    // The window's copy of the picture is gone with the last window, so it is loaded again by
    // name; a file that has disappeared since then shows up here as failed.
    if (!k.backName.isEmpty()) {
        if (!LoadBackPicture(k.backName))
            k.pictureFailed = true;
        CommonDialog1.FileName = k.backName;
        Label4->setCaption(k.backName);
    }
    if (k.pictureFailed)
        k.pictureMode = false;
    ShowSwatches();
    // Only the picture case needs setting, as the constructor already selects the gradient.
    if (k.pictureMode)
        Option2[0]->setValue(true);
    // The global says "off", the box says "use", so the two are opposites: 0 checks the box.
    Check4->setValue(gEnvMapOff == 0 ? platform::vbChecked : platform::vbUnchecked);
    DrawGradient(*Picture1, gUpColor, gDnColor);
    // Tabs() counts from 1, while ShowPage counts from 0.
    TabStrip1->setSelectedItem(&TabStrip1->Tabs(1));
    ShowPage(0);
    Frame7->show();
    LoadGradientStock();
}

bool ViewSetteiForm::LoadBackPicture(const QString& name)
{
    // The stored name may contain backslashes, so it is converted before it is joined to the
    // folder.
    const QImage img = loadPicture(gTextFolder + QLatin1Char('/') + platform::toSlashes(name));
    // The image is stored even when it is null. OK and the test button pass this copy to the
    // renderer, so it must always belong to the last name tried.
    image1Picture_ = img;
    Image1->setPicture(img);
    return !img.isNull();
}

void ViewSetteiForm::ShowSwatches()
{
    Label2[0]->setBackColor(vb::toQColor(colourValue(gUpColor)));
    Label2[1]->setBackColor(vb::toQColor(colourValue(gDnColor)));
}

// Each row gets one colour, a mix weighted by f from 0 to under 256. In a box 40 rows high the
// last row has f = 39 * 256 / 40 = 249, so a channel going from 0 to 255 ends at 248, just short
// of the bottom colour. The rows are written as 32-bit pixels, so the box's image must have that
// format.
void ViewSetteiForm::DrawGradient(platform::PictureBox& box, const int32_t top[3], const int32_t bottom[3])
{
    QImage& img = box.Image();
    const int H = img.height(), W = img.width();
    for (int y = 0; y < H; ++y) {
        const int32_t f = int32_t(int64_t(y) * 256 / H);
        int32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = top[k] + f * (bottom[k] - top[k]) / 256;
        // Keeps each channel within a byte even when a stored colour is out of range.
        const QRgb rgb = qRgb(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < W; ++x)
            row[x] = rgb;
    }
    box.Refresh();
}

void ViewSetteiForm::SplitColor(uint32_t value, int32_t& r, int32_t& g, int32_t& b)
{
    // Reverses colourValue: 33023 gives 255 for red, 128 for green and 0 for blue.
    r = int32_t(value % 256);
    g = int32_t((value / 256) % 256);
    b = int32_t((value / 65536) % 256);
}

// Reads the five stored colour pairs and draws their thumbnails. The slots count from 0, but their
// keys run from GradStock1 to GradStock5.
void ViewSetteiForm::LoadGradientStock()
{
    Kept& k = kept();
    bool isNumber = false;
    const int sel = readPers(QStringLiteral("GradSel"), QStringLiteral("-1")).trimmed().toInt(&isNumber);
    // A value that is no number frames nothing, as one outside the slots.
    k.selSlot = isNumber ? sel : -2;
    // At the first use the current gradient becomes the first stock entry and is selected. It is
    // written before the loop below, which reads the entries from the settings.
    if (k.selSlot == -1) {
        k.selSlot = 0;
        int32_t six[6] = {gUpColor[0], gUpColor[1], gUpColor[2], gDnColor[0], gDnColor[1], gDnColor[2]};
        writePers(QStringLiteral("GradStock1"), colourText(six) + QLatin1Char(',') + colourText(six + 3));
        writePers(QStringLiteral("GradSel"), QStringLiteral("0"));
    }
    for (int i = 0; i < 5; ++i) {
        const QStringList parts = readPers(QStringLiteral("GradStock%1").arg(i + 1),
                                           QStringLiteral("255,255,255,255,255,255")).split(QLatin1Char(','));
        // Numbers missing from a short value read as white.
        for (int n = 0; n < 6; ++n) {
            bool good = false;
            // A missing entry leaves good as false, so it ends up as 255 like one that is not a
            // number; 300 is a number and is clamped to 255.
            const int v = n < parts.size() ? parts[n].trimmed().toInt(&good) : 255;
            // The six numbers fill the top colour first and then the bottom one: n = 4 goes to
            // [1][1], the green of the bottom.
            k.stock[i][n / 3][n % 3] = good ? std::clamp(v, 0, 255) : 255;
        }
        // Comparing with selSlot frames one slot at most, and none when the stored value is
        // outside 0 to 4.
        framed_[i] = i == k.selSlot;
        DrawStockThumb(i);
    }
}

void ViewSetteiForm::DrawStockThumb(int slot)
{
    const Kept& k = kept();
    DrawGradient(*Picture2, k.stock[slot][0], k.stock[slot][1]);
    // Works on a copy, so that the frame is not painted into the shared canvas, which the next
    // slot uses.
    QImage thumb = Picture2->Image().copy();
    if (framed_[slot]) {
        QPainter painter(&thumb);
        painter.setPen(QPen(Qt::black, 2));
        // The rectangle is drawn in by one pixel so that the pen, 2 pixels wide, stays inside the
        // thumbnail.
        painter.drawRect(thumb.rect().adjusted(1, 1, -1, -1));
    }
    Image3[slot]->setPicture(thumb);
}

void ViewSetteiForm::SetStockFrame(int slot, bool on)
{
    framed_[slot] = on;
    DrawStockThumb(slot);
}

// Gives -1 when no slot is framed; a new colour then changes the gradient without touching the
// stock.
int ViewSetteiForm::FramedStockSlot() const
{
    for (int i = 0; i < 5; ++i)
        if (framed_[i])
            return i;
    return -1;
}

bool ViewSetteiForm::PictureMode() const { return kept().pictureMode; }

// ---- setters and getters --------------------------------------------------

void ViewSetteiForm::SetDepthMode(int16_t mode)
{
    Check1->setValue(mode != 0 ? platform::vbChecked : platform::vbUnchecked);
}

// A value outside a slider's range (a hand-edited setting) takes the nearest end.
void ViewSetteiForm::SetDepthBegin(int32_t value)
{
    Slider1[0]->setValue(std::clamp(value, Slider1[0]->Min(), Slider1[0]->Max()));
    Text1[0]->setText(QString::number(Slider1[0]->Value()));
}

void ViewSetteiForm::SetDepthDist(int32_t value)
{
    Slider1[1]->setValue(std::clamp(value, Slider1[1]->Min(), Slider1[1]->Max()));
    Text1[1]->setText(QString::number(Slider1[1]->Value()));
}

void ViewSetteiForm::SetShadeMode(int16_t mode)
{
    Check2->setValue(mode != 0 ? platform::vbChecked : platform::vbUnchecked);
}

// The test button calls the window back only if it is also a DepthPreviewTarget; this is tested
// when the button is pressed.
void ViewSetteiForm::SetForm(QWidget* window) { kept().caller = window; }

bool ViewSetteiForm::GetDepthMode() const { return Check1->Value() == platform::vbChecked; }
int32_t ViewSetteiForm::GetDepthBegin() const { return Slider1[0]->Value(); }
int32_t ViewSetteiForm::GetDepthDist() const { return Slider1[1]->Value(); }
int16_t ViewSetteiForm::GetShadeMode() const { return Check2->Value() == platform::vbChecked ? -1 : 0; }

// Greys only the shading box; its value stays and GetShadeMode still reads it.
void ViewSetteiForm::SetRitumenMode(bool flag) { Check2->setEnabled(!flag); }

int16_t ViewSetteiForm::SunH() const { return kept().sunH; }

// A value outside 0 to 2 is kept but presses no option, so SunH returns it unchanged.
void ViewSetteiForm::setSunH(int16_t value)
{
    kept().sunH = value;
    if (value >= 0 && value < 3)
        Option1[value]->setValue(true);
}

int16_t ViewSetteiForm::SunPos() const { return kept().sunPos; }

void ViewSetteiForm::setSunPos(int16_t value)
{
    if (value >= 0 && value < 8)
        SSRibbon1[value]->setValue(true);
    // Stored after the ribbon is pressed, so the given value is the one that remains, even one
    // that has no ribbon.
    kept().sunPos = value;
}

bool ViewSetteiForm::SunFixMode() const { return kept().sunFix; }

void ViewSetteiForm::setSunFixMode(bool on)
{
    Check3->setValue(on ? platform::vbChecked : platform::vbUnchecked);
}

void ViewSetteiForm::SetNaikan()
{
    Frame2->setEnabled(false);
    Check2->setEnabled(false);
    repaint();
}

// Turns the kept position and height into a light direction. The height is the middle result,
// between x and y, as SetLightVector also takes it.
void ViewSetteiForm::GetSunVactor(float& x, float& height, float& y) const
{
    const TDDirection d = TDModule::GetDirectionSigns(kept().sunPos, kept().sunH);
    x = float(d.x);
    height = float(d.height);
    y = float(d.y);
}

void ViewSetteiForm::SetDefTab(const QString& key)
{
    // A key that no tab has leaves the selection as it is.
    if (platform::Tab* t = TabStrip1->findTab(key))
        TabStrip1->setSelectedItem(t);
}

QString ViewSetteiForm::GetBackFileName() const { return kept().backName; }

// ---- handlers --------------------------------------------------------------

void ViewSetteiForm::OnCheck1Click()
{
    // The sliders and their labels are greyed together when the depth effect is off; their values
    // stay and can still be read.
    const bool on = Check1->Value() == platform::vbChecked;
    Slider1[0]->setEnabled(on);
    Slider1[1]->setEnabled(on);
    for (platform::Label* l : Label1)
        l->setEnabled(Slider1[0]->isEnabled());
}

// Slider and text set each other, so filling_ stops the echo: the change of the text made here
// would otherwise come back through OnText1Change and move the slider again.
void ViewSetteiForm::OnSlider1Change(int index)
{
    if (filling_)
        return;
    filling_ = true;
    Text1[index]->setText(QString::number(Slider1[index]->Value()));
    filling_ = false;
}

void ViewSetteiForm::OnText1Change(int index)
{
    if (filling_)
        return;
    filling_ = true;
    const double v = vb::Val(Text1[index]->Text());
    // Only the slider is clamped, not the text, so that typing can go on. A "4" typed as the start
    // of 4500 puts the first slider at its minimum of 3000, while the text still reads "4". The
    // getters read the slider, so they stay in range.
    Slider1[index]->setValue(int(std::clamp<double>(v, Slider1[index]->Min(), Slider1[index]->Max())));
    filling_ = false;
}

void ViewSetteiForm::OnText1KeyPress(int index, int& keyAscii)
{
    // Codes below 32 are control keys such as Backspace and must pass, or the text could not be
    // corrected.
    if (keyAscii < 32 || (keyAscii >= '0' && keyAscii <= '9'))
        return;
    // One decimal point is let through; a second one falls to the refusal below, as do a minus
    // sign and letters.
    if (keyAscii == '.' && !Text1[index]->Text().contains(QLatin1Char('.')))
        return;
    keyAscii = 0;
    vb::Beep();
}

void ViewSetteiForm::OnLabel2Click(int index)
{
    // Points at the live global colour, so the choice applies at once and cancelling the dialog
    // does not take it back.
    int32_t* colour = index == 0 ? gUpColor : gDnColor;
    CommonDialog1.Color = colourValue(colour);
    CommonDialog1.Flags = 0x1 | 0x2;   // start at the colour, custom panel open
    CommonDialog1.CancelError = false;
    if (!CommonDialog1.ShowColor())
        return;
    SplitColor(CommonDialog1.Color, colour[0], colour[1], colour[2]);
    ShowSwatches();
    DrawGradient(*Picture1, gUpColor, gDnColor);
    // The framed stock slot follows the gradient: it takes both colours, is drawn again and is
    // saved at once.
    const int slot = FramedStockSlot();
    if (slot < 0)
        return;
    Kept& k = kept();
    k.selSlot = slot;
    std::copy(gUpColor, gUpColor + 3, k.stock[slot][0]);
    std::copy(gDnColor, gDnColor + 3, k.stock[slot][1]);
    DrawStockThumb(slot);
    writePers(QStringLiteral("GradStock%1").arg(slot + 1), colourText(gUpColor) + QLatin1Char(',') + colourText(gDnColor));
}

void ViewSetteiForm::OnImage3Click(int index)
{
    if (framed_[index])
        return;
    // The old frame goes before the new one is set, which keeps at most one slot framed;
    // FramedStockSlot counts on that.
    for (int i = 0; i < 5; ++i)
        if (framed_[i])
            SetStockFrame(i, false);
    SetStockFrame(index, true);
    Kept& k = kept();
    // The slot's colours become the live gradient. The stock itself is unchanged, and the
    // selection is saved only by OK.
    std::copy(k.stock[index][0], k.stock[index][0] + 3, gUpColor);
    std::copy(k.stock[index][1], k.stock[index][1] + 3, gDnColor);
    k.selSlot = index;
    DrawGradient(*Picture1, gUpColor, gDnColor);
    ShowSwatches();
}

void ViewSetteiForm::ChooseBackPicture()
{
    Kept& k = kept();
    TextureSelectForm& picker = TextureSelectForm::instance();
    picker.SetInitName(k.backName.isEmpty() ? QStringLiteral("背景\\") : k.backName);
    picker.showModal();
    if (!picker.OK()) {
        // After a cancel with no usable picture, the gradient option is set again, since a click
        // on the picture may have changed nothing. With a good picture the option stays as it was.
        if (k.backName.isEmpty() || k.pictureFailed)
            Option2[1]->setValue(true);
        TextureSelectForm::unload();
        return;
    }
    // The name is copied before the picker is unloaded.
    k.backName = picker.GetFileName();
    Label4->setCaption(k.backName);
    TextureSelectForm::unload();
    // An accepted but empty name means no picture, so the gradient is chosen and the loading is
    // skipped.
    if (k.backName.isEmpty()) {
        Option2[1]->setValue(true);
        return;
    }
    // A picture that cannot be loaded is kept as failed: the gradient stays.
    k.pictureFailed = !LoadBackPicture(k.backName);
    Option2[k.pictureFailed ? 1 : 0]->setValue(true);
}

void ViewSetteiForm::ChooseEnvMap(int index)
{
    CommonDialog1.InitDir = platform::programFolder();
    CommonDialog1.DialogTitle = QStringLiteral("環境マップの読み込み");
    CommonDialog1.Filter = QStringLiteral("環境マップ(*.jpg)|*.jpg");
    CommonDialog1.Flags = 6148;
    CommonDialog1.CancelError = false;
    CommonDialog1.FileName.clear();
    if (!CommonDialog1.ShowOpen())
        return;
    const QString path = CommonDialog1.FileName;
    const QImage img = loadPicture(path);
    // A file that is not a readable picture leaves the old map, its label and its setting in
    // place.
    if (img.isNull())
        return;
    Image2[index]->setPicture(img);
    showEnvMapPath(index, path);
    // Keys and variables run in the order of the three picture boxes, so the index picks a
    // matching pair. The map is live and saved from here on, without waiting for OK.
    static const char* keys[3] = {"GaikanEnvMap", "NaikanEnvMap", "ChoukanEnvMap"};
    QString* vars[3] = {&gGaikanEnvMap, &gNaikanEnvMap, &gChoukanEnvMap};
    *vars[index] = path;
    writePers(QString::fromLatin1(keys[index]), path);
}

// A path longer than its label keeps its start and its file name with an
// ellipsis between; the whole path shows as the label's tip.
void ViewSetteiForm::showEnvMapPath(int index, const QString& path)
{
    platform::Label* l = Label5[std::size_t(index)];
    l->setToolTip(path);
    l->setCaption(l->fontMetrics().elidedText(path, Qt::ElideMiddle, l->contentsRect().width()));
}

void ViewSetteiForm::OnTabStrip1Click()
{
    const platform::Tab* t = TabStrip1->SelectedItem();
    if (!t)
        return;
    const QString key = t->Key();
    if (key == QLatin1String("effect")) {
        ShowPage(0);
    } else if (key == QLatin1String("back")) {
        ShowPage(1);
    } else if (key == QLatin1String("emap")) {
        const QString* maps[3] = {&gGaikanEnvMap, &gNaikanEnvMap, &gChoukanEnvMap};
        for (int i = 0; i < 3; ++i) {
            // The maps are loaded when their tab is opened, not with the window. One that cannot
            // be read is skipped, and its picture box keeps what it shows.
            const QImage img = loadPicture(*maps[i]);
            if (img.isNull())
                continue;
            Image2[i]->setPicture(img);
            showEnvMapPath(i, *maps[i]);
        }
        ShowPage(2);
    } else if (key == QLatin1String("op")) {
        // Option 1 is the two-axis rotation and stands for a nonzero gAbMode; option 0 stands for
        // 0.
        Option3[gAbMode != 0 ? 1 : 0]->setValue(true);
        ShowPage(3);
    }
}

void ViewSetteiForm::ShowPage(int page)
{
    for (int i = 0; i < 4; ++i) {
        if (i != page) {
            Frame5[i]->hide();
            continue;
        }
        // ClientLeft and ClientTop are measured in twips from the tab strip's corner, so they are
        // converted and the strip's own position is added. The frame is raised because it is a
        // sibling of the strip and could lie behind it.
        Frame5[i]->setGeometry(TabStrip1->x() + platform::twipsToPixels(TabStrip1->ClientLeft()),
                               TabStrip1->y() + platform::twipsToPixels(TabStrip1->ClientTop()),
                               platform::twipsToPixels(TabStrip1->ClientWidth()),
                               platform::twipsToPixels(TabStrip1->ClientHeight()));
        Frame5[i]->show();
        Frame5[i]->raise();
    }
}

void ViewSetteiForm::OnSSCommand1Click()
{
    Kept& k = kept();
    hide();
    ok_ = true;
    // The picture needs both a name and the picture option. With either missing, the renderer gets
    // a null image and the gradient is used.
    const bool picture = !k.backName.isEmpty() && k.pictureMode;
    TDModule::SetBackgroundPicture(picture ? -1 : 0, picture ? image1Picture_ : QImage());
    const bool twoAxis = Option3[1]->Value();
    writePers(QStringLiteral("abmode"), twoAxis ? QStringLiteral("True") : QStringLiteral("False"));
    // The global is set along with the setting, so the change holds at once and not only after the
    // settings are read again.
    gAbMode = twoAxis ? -1 : 0;
    writePers(QStringLiteral("UpColor"), colourText(gUpColor));
    writePers(QStringLiteral("DnColor"), colourText(gDnColor));
    const bool envMap = Check4->Value() == platform::vbChecked;
    gEnvMapOff = envMap ? 0 : -1;
    writePers(QStringLiteral("EnvMap"), envMap ? QStringLiteral("True") : QStringLiteral("False"));
    writePers(QStringLiteral("GradSel"), QString::number(k.selSlot));
    writePers(QStringLiteral("BackPicture"), k.backName);
    // Stores the result of the test above, not the bare option, so a mode without a name is saved
    // as "False". The name itself is saved in either case.
    writePers(QStringLiteral("BackPictureMode"), picture ? QStringLiteral("True") : QStringLiteral("False"));
}

// Brings back the stored background without the dialog being open. It fills the kept record as
// well, so that the next window starts from the same state, and returns the name only when the
// picture is really shown.
QString ViewSetteiForm::RestoreBackground()
{
    Kept& k = kept();
    const QString name = readPers(QStringLiteral("BackPicture"), QString());
    const bool mode = readPers(QStringLiteral("BackPictureMode"), QStringLiteral("False")).compare(
                          QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    k.backName = name;
    // With the mode off the file is not read at all, though its name is kept for the dialog.
    const QImage img = mode && !name.isEmpty() ? loadPicture(gTextFolder + QLatin1Char('/') + platform::toSlashes(name))
                                               : QImage();
    // A picture gone since is no background: the gradient shows instead.
    k.pictureFailed = mode && img.isNull();
    k.pictureMode = !img.isNull();
    TDModule::SetBackgroundPicture(k.pictureMode ? -1 : 0, img);
    return k.pictureMode ? name : QString();
}

// Neither flag is touched: ok_ is still false from the load, and test_ tells the caller that a
// preview has to be drawn over.
void ViewSetteiForm::OnSSCommand2Click() { hide(); }

// Puts the dialog's values into the renderer, lets the caller draw once and then restores what was
// taken before. What is to be restored must be read before the first Set call of its kind.
void ViewSetteiForm::OnSSCommand3Click()
{
    test_ = true;
    const QImage keptPicture = TDModule::GetBackgroundPicture();
    const int16_t keptMode = TDModule::GetBackgroundPictureMode();
    TDModule::SetBackgroundPicture(Option2[0]->Value() ? -1 : 0, image1Picture_);
    platform::PictureBox* target = TDModule::GetViewTarget();
    const int16_t keptEnvOff = gEnvMapOff;
    gEnvMapOff = Check4->Value() == platform::vbChecked ? 0 : -1;
    TDViewSettings rec;
    platform::PictureBox* viewTarget = nullptr;
    TDModule::GetViewSettings(rec, viewTarget);
    float x = 0, h = 0, y = 0;
    GetSunVactor(x, h, y);
    TDModule::SetLightVector(SunFixMode() ? -1 : 0, x, h, y);
    // The cast gives null when the caller is gone or cannot preview; then nothing is drawn, but
    // the restoring below still runs.
    if (auto* caller = dynamic_cast<DepthPreviewTarget*>(kept().caller.data()))
        caller->DepthPreview(GetDepthMode() ? -1 : 0, GetDepthBegin(), GetDepthDist(), GetShadeMode());
    TDModule::ApplyViewSettings(target, rec);
    gEnvMapOff = keptEnvOff;
    // Picture and mode go back separately: the kept picture is handed over with the mode on, and
    // the true mode is set afterwards, so a picture that was loaded but switched off comes back as
    // just that.
    TDModule::SetBackgroundPicture(-1, keptPicture);
    TDModule::SetBackgroundPictureMode(keptMode);
}
