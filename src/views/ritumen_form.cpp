/*
 * Shows a house elevation by driving the shared TDModule renderer, which draws into Picture1. The
 * window keeps the view angle, the scale divisor and the depth cue; the handlers change these or
 * the pan, then call quickRender for a quick picture or renderLocked for the full one. North
 * (gNorthAngle) is stored apart from the view angle, and the two together decide which direction
 * button is pressed. The dialogs opened from here may use the same renderer, so a handler takes
 * the view settings before the dialog and applies them again afterwards. The check boxes and the
 * depth cue are stored as settings and read back at load.
 */
#include "views/ritumen_form.h"

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>

#include "model3d/render/face_picking.h"
#include "model3d/render/line_views.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "plan/draw/compass_pictures.h"
#include "plan/draw/plan_draw_part_attr.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "platform/draw/picturebox.h"
#include "platform/io/registry.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "platform/draw/printer.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/printer_access.h"
#include "model3d/store/model_access.h"
#include "model3d/store/face_edits.h"
#include "model3d/store/face_mark_apply.h"
#include "textures/face_edit_form.h"
#include "textures/mono_text_form.h"
#include "textures/ritumen_module.h"
#include "views/pers_save_form.h"
#include "views/view_settei_form.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

const QString kApp = QStringLiteral("TAMRIX2");
const QString kSection = QStringLiteral("Vozur");
constexpr int kPanelWidth = 1380;   // twips: the check boxes' captions fit

QString setting(const char* key, const char* fallback)
{
    return vb::GetSetting(kApp, kSection, QString::fromLatin1(key), QString::fromLatin1(fallback));
}

// A setting that cannot be written is dropped silently: the choice still holds for this window,
// and the click that caused it goes on.
void save(const char* key, const QString& value)
{
    try {
        vb::SaveSetting(kApp, kSection, QString::fromLatin1(key), value);
    } catch (const vb::RuntimeError&) {
    }
}

// Val takes the number at the start of the text and CLng rounds it into 32 bits. The fallback is
// for text whose number makes CLng raise, such as 3000000000, which is past the 32-bit range.
int32_t number(const QString& text, int32_t fallback)
{
    try {
        return vb::CLng(vb::Val(text));
    } catch (const vb::RuntimeError&) {
        return fallback;
    }
}

// Nearest whole number, halves to even.
int64_t roundEven(double v) { return int64_t(std::nearbyint(v)); }

// The order is shared: directionIndex returns a position in this table, and the toolbar buttons
// are added in the same order with these keys. Reordering it would press the wrong button.
const char* const kKeys[4] = {"kS", "kE", "kN", "kW"};

// True when each element of the page carries the deleted flag, or when there are none. A part that
// is not found counts as not empty, so the caller does not take an unknown page for a blank one.
bool pageIsEmpty(int16_t part)
{
    const CADModule::CadPartRec* p = CADModule::gCadPart.find(part);
    if (!p)
        return false;
    for (int32_t i = 0; i < p->Count && p->Elems.inRange(i); ++i)
        if (!(p->Elems[i].Type & CADModule::kCadDeleted))
            return false;
    return true;
}

} // namespace

RitumenForm::RitumenForm()
{
    setWindowTitle(QStringLiteral("立面図"));
    setBorderStyle(platform::vbSizable);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setKeyPreview(true);
    resize(px(7935), px(5400));

    Label1 = new platform::Label(this);
    Label1->setBorderStyle(1);
    Picture1 = new platform::PictureBox(this);
    Picture1->setBackColor(0xFFFFFF);
    Picture1->setScaleMode(platform::vbPixels);
    Picture1->setAutoRedraw(true);
    Picture1->onMouseDown = [this](int b, int s, double x, double y) { OnPictureMouseDown(b, s, x, y); };
    Picture1->onMouseMove = [this](int b, int s, double x, double y) { OnPictureMouseMove(b, s, x, y); };
    Picture1->onMouseUp = [this](int b, int s, double x, double y) { OnPictureMouseUp(b, s, x, y); };

    SSPanel1 = new platform::SSPanel(this);
    SSFrame1 = new platform::Frame(SSPanel1, QStringLiteral("方向"));
    SSFrame1->setGeometry(px(60), px(60), px(1260), px(780));
    Toolbar1 = new platform::Toolbar(SSFrame1);
    const char16_t* tips[4] = {u"南", u"東", u"北", u"西"};
    for (int i = 0; i < 4; ++i) {
        platform::ToolbarButton& b = Toolbar1->AddButton(QString::fromLatin1(kKeys[i]), QString::fromUtf16(tips[i]),
                                                         platform::tbrButtonGroup);
        b.Tag = QString::number(i);
        b.setToolTipText(QString::fromUtf16(tips[i]));
    }
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    // The four buttons share the frame's inner width in one row: laid out
    // by their captions they would run past the frame.
    if (Toolbar1->layout())
        Toolbar1->layout()->setEnabled(false);
    {
        // Each button runs from one quarter mark to the next, so the rounding leaves no gap and
        // the last one ends at the full width. With a width of 83 the marks are 0, 20, 41, 62 and
        // 83, which makes the buttons 20, 21, 21 and 21 wide.
        const int left = px(60), width = SSFrame1->width() - 2 * left, height = 22;
        Toolbar1->setGeometry(left, px(240), width, height);
        // Buttons() counts from 1, while the loop and kKeys count from 0.
        for (int i = 0; i < 4; ++i)
            if (QWidget* b = Toolbar1->Buttons(i + 1).widget())
                b->setGeometry(i * width / 4, 0, (i + 1) * width / 4 - i * width / 4, height);
    }

    SSFrame2 = new platform::Frame(SSPanel1, QStringLiteral("方位"));
    SSFrame2->setGeometry(px(60), px(900), px(1260), px(1020));
    // The ribbon index times 90 is the north angle that OnRibbonClick sets, so the order top,
    // right, bottom, left must stay as it is. The four places surround the compass at 360, 480.
    const int pos[4][2] = {{360, 240}, {660, 480}, {360, 720}, {60, 480}};   // top, right, bottom, left
    const char16_t* sides[4] = {u"北を上に", u"北を右に", u"北を下に", u"北を左に"};
    for (int i = 0; i < 4; ++i) {
        platform::SSRibbon* r = SSRibbon1[size_t(i)] = new platform::SSRibbon(SSFrame2);
        r->setGeometry(px(pos[i][0]), px(pos[i][1]), px(240), px(240));
        r->setGroupNumber(1);
        // The arrow leaves 6 pixels for the ribbon's edges and is at least 8 pixels. At 15 twips
        // to a pixel, 240 twips are 16 pixels and the arrow is 10.
        const int16_t picture = int16_t(std::max(8, px(240) - 6));
        r->setPictureUp(CompassPictures::NorthArrow(i, picture, false));
        r->setPictureDn(CompassPictures::NorthArrow(i, picture, true));
        r->setToolTipText(QString::fromUtf16(sides[i]));
        connect(r, &QAbstractButton::clicked, this, [this, i] { OnRibbonClick(i); });
    }
    Compass = new platform::ImageBox(SSFrame2);
    Compass->setGeometry(px(360), px(480), px(240), px(240));
    Compass->setPicture(CompassPictures::Compass(px(240)));

    SSCommand1 = new platform::SSCommand(SSPanel1, QStringLiteral("効果"));
    SSCommand1->setGeometry(px(60), px(2040), px(1260), px(360));
    SSCommand1->Click = [this] { OnEffectClick(); };
    SSCommand2 = new platform::SSCommand(SSPanel1, QStringLiteral("印刷..."));
    SSCommand2->setGeometry(px(60), px(2460), px(1260), px(360));
    SSCommand2->Click = [this] { OnPrintClick(); };
    SSCommand3 = new platform::SSCommand(SSPanel1, QStringLiteral("画像保存"));
    SSCommand3->setGeometry(px(60), px(2880), px(1260), px(360));
    SSCommand3->Click = [this] { OnSaveClick(); };
    Check1 = new platform::CheckBox(SSPanel1, QStringLiteral("外構表示"));
    Check1->setGeometry(px(60), px(3360), px(1260), px(300));
    Check1->Click = [this] { OnCheck1Click(); };
    Check2 = new platform::CheckBox(SSPanel1, QStringLiteral("白黒表示"));
    Check2->setGeometry(px(60), px(3720), px(1260), px(300));
    Check2->Click = [this] { OnCheck2Click(); };
    // The design's layout: the renderer takes the picture's size at load.
    layout();
}

// The panel takes a fixed width at the right; Label1 fills the rest as a backdrop and the picture
// lies on it with a margin of 10 pixels. Panel and label are placed even when the result is false.
// With a panel of 92 pixels, a client width of 112 leaves 0 for the picture and so gives false.
bool RitumenForm::layout()
{
    const int panel = px(kPanelWidth);
    const int cw = width(), ch = height();
    SSPanel1->setGeometry(cw - panel, 0, panel, ch);
    Label1->setGeometry(0, 0, cw - panel, ch);
    if (cw - panel - 20 <= 0 || ch - 20 <= 0)
        return false;
    Picture1->setGeometry(10, 10, cw - panel - 20, ch - 20);
    return true;
}

void RitumenForm::OnFormLoad()
{
    loading_ = true;
    // The renderer gets the reciprocal, so a larger divisor gives a smaller picture. It starts at
    // 30 each time the window loads, as the zoom is not stored.
    divisor_ = 30;
    TDModule::CenterViewOnModel();
    TDModule::SetViewTarget(Picture1);
    TDModule::SetPerspectiveMode(0);
    TDModule::SetOutlineMode(-1);
    gTDAntiAlias = 0;
    TDModule::SetParallelScale(1.0 / divisor_);
    gTDDibMode = 0;

    // Flags handed to the renderer are -1 for on and 0 for off, so a stored value other than 0 is
    // brought to -1 here.
    depthMode_ = number(setting("rDepthMode", "0"), 0) != 0 ? -1 : 0;
    depthBegin_ = number(setting("rDepthBegin", "5000"), 5000);
    depthDist_ = number(setting("rDepthDist", "5000"), 5000);
    TDModule::SetFogParams(depthMode_, depthBegin_, depthDist_);

    angle_ = 0;
    gTDViewPitch = 0;
    TDModule::CalcModelCenterY();
    centerOnScreen();
    TDModule::SetPerspectiveMode(0);
    TDModule::SetLightingEnabled(0);
    TDModule::SetBackgroundPicture(0, QImage());

    // Setting a box raises its click, which stores and applies the state but
    // renders only while the box is enabled.
    Check1->setEnabled(false);
    Check1->setValue(setting("DispGaikou3D", "0") == QStringLiteral("1") ? 1 : 0);
    Check1->setEnabled(true);
    // Applied directly too, so that the faces follow the box even if setting it to the value it
    // already had raised no click.
    CommonVozurModule::ShowWallPartFaces(Check1->Value() == 1 ? -1 : 0);
    Check2->setEnabled(false);
    Check2->setValue(setting("DispRitumenBW", "0") == QStringLiteral("1") ? 1 : 0);
    Check2->setEnabled(true);
    pressDirection();
    loading_ = false;
}

// Counts quarter turns from the view angle to north, in the order of kKeys. With north at 90 and
// the view at 0 the sum is 450, which makes 5 quarters and, modulo 4, 1: east. Views between two
// sides round halves to even, so with north at 0 a view at 45 gives 3.5, then 4, then 0: south.
int16_t RitumenForm::directionIndex() const
{
    const int64_t d = roundEven((double(gNorthAngle) - angle_ + 360) / 90) % 4;
    return int16_t(d);
}

void RitumenForm::pressDirection()
{
    // The remainder can be negative, since the "a" key adds 45 without wrapping the angle. With
    // north at 0 and the view at 450 the index is -1, and the buttons stay as they are.
    const int16_t d = directionIndex();
    if (d < 0 || d > 3)
        return;
    Toolbar1->Buttons(QString::fromLatin1(kKeys[d])).setValue(platform::tbrPressed);
}

// The renderer must get the picture's new size before it draws, so layout comes first and
// ResizeViewTarget second. A window too small for the picture is left without drawing.
void RitumenForm::OnFormResize()
{
    try {
        if (!layout())
            return;
        TDModule::ResizeViewTarget(Picture1);
        TDModule::SetPerspectiveMode(0);
        TDModule::SetLightingEnabled(0);
        renderLocked();
        // The ribbon that matches north is pressed here, as OnFormLoad presses only the direction
        // button. A north angle of 180 gives ribbon 2; a result outside 0 to 3 presses none.
        const int64_t k = roundEven(double(gNorthAngle) / 90);
        if (k >= 0 && k <= 3)
            SSRibbon1[size_t(k)]->setValue(true);
    } catch (const vb::RuntimeError&) {
    }
}

// With the window disabled, clicks and keys cannot start a second change while the picture is
// being rendered. Clearing changed_ marks the picture as up to date, so a later button release
// does not render it again.
void RitumenForm::renderLocked()
{
    setEnabled(false);
    TDModule::RenderView(angle_, -1);
    setEnabled(true);
    changed_ = false;
}

// Used for keys and direction buttons, where the answer must come at once. It neither disables the
// window nor clears changed_.
void RitumenForm::quickRender() { TDModule::RenderOrDrawView(angle_, 0); }

// Each side is north plus a fixed turn, wrapped to below 360 for all but south, which is north
// itself. With north at 90, south is 90, east is 360 and so 0, north is 270 and west is 180.
// directionIndex does the reverse and must change along with these numbers.
void RitumenForm::OnToolbar1ButtonClick(platform::ToolbarButton& button)
{
    TDModule::CenterViewOnModel();
    const int32_t north = int32_t(roundEven(gNorthAngle));
    const QString key = button.Key();
    if (key == QLatin1String("kS"))
        angle_ = int16_t(north);
    else if (key == QLatin1String("kE"))
        angle_ = int16_t(vb::Mod(int32_t(roundEven(double(gNorthAngle) + 270)), 360));
    else if (key == QLatin1String("kN"))
        angle_ = int16_t(vb::Mod(int32_t(roundEven(double(gNorthAngle) + 180)), 360));
    else if (key == QLatin1String("kW"))
        angle_ = int16_t(vb::Mod(int32_t(roundEven(double(gNorthAngle) + 90)), 360));
    quickRender();
}

// Only north moves; the view angle stays, so the picture needs no drawing. What changes is the
// side's name: with the view at 0, turning north from 0 to 90 moves the pressed button from south
// to east.
void RitumenForm::OnRibbonClick(int index)
{
    gNorthAngle = float(index * 90);
    SSRibbon1[size_t(index)]->setValue(true);
    pressDirection();
}

void RitumenForm::OnFormKeyDown(int& keyCode, int shift)
{
    (void)shift;
    switch (keyCode) {
    case platform::vbKeyPageUp:
        // The limit is tested before the step, so the last step may pass it. From 30 the divisor
        // goes 20, 13.3, 8.9, 5.9, 4.0, 2.6 and 1.8, then stays.
        if (divisor_ > 2)
            divisor_ = divisor_ / 1.5f;
        TDModule::SetParallelScale(1.0 / divisor_);
        break;
    case platform::vbKeyPageDown:
        // Going out from 30 gives 45, 67.5 and 101.25, where the test stops further steps.
        if (divisor_ < 100)
            divisor_ = divisor_ * 1.5f;
        TDModule::SetParallelScale(1.0 / divisor_);
        break;
    case platform::vbKeyLeft: TDModule::PanViewX(50); break;
    case platform::vbKeyRight: TDModule::PanViewX(-50); break;
    case platform::vbKeyUp: TDModule::PanViewY(50); break;
    case platform::vbKeyDown: TDModule::PanViewY(-50); break;
    // Other keys leave here with keyCode untouched, so that the focused control still gets them.
    default: return;
    }
    // The key is the window's: the focused control must not also move the
    // focus on or click.
    keyCode = 0;
    quickRender();
}

void RitumenForm::OnFormKeyPress(int& keyAscii)
{
    switch (keyAscii) {
    case ' ':
        gTDViewPitch = 0;
        // The integer division drops what is left over a quarter turn: 135 becomes 90. Together
        // with the pitch of 0 this turns the oblique view of the "a" key back into a straight
        // elevation.
        angle_ = int16_t((angle_ / 90) * 90);
        quickRender();
        pressDirection();
        break;
    case 'a':
        // Oblique view: each press turns by 45 degrees more and sets the pitch to 30 degrees, in
        // radians (pi * 30 / 180, about 0.52). The pitch stays until Space clears it or the window
        // loads again.
        angle_ = int16_t(angle_ + 45);
        gTDViewPitch = std::atan(1.0) * 4 * 30 / 180;
        quickRender();
        break;
    case 'c':
        gTDEyeDistance = 1;
        gTDTwoSided = -1;
        quickRender();
        break;
    default:
        return;
    }
    // Taken here: a Space would also click the focused north ribbon or button.
    keyAscii = 0;
}

void RitumenForm::OnPictureMouseDown(int button, int shift, double x, double y)
{
    (void)shift;
    // Button 1 edits the face under the pointer; another button starts a drag. The press point is
    // kept, since the moves measure their whole distance from it.
    if (button != 1) {
        dragging_ = true;
        dragX_ = int(roundEven(x));
        dragY_ = int(roundEven(y));
        eyeStep_ = hStep_ = vStep_ = 0;
        const int32_t distance = TDModule::GetViewDistance();
        // With no distance the eye moves without dragging the picture along.
        ratio_ = distance != 0 ? int32_t(32768LL * TDModule::GetViewScale() / distance) : 0;
        return;
    }
    const int32_t face = TDModule::PickFaceAt(int16_t(std::floor(x)), int16_t(std::floor(y)));
    if (face < 0)
        return;
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    // Taken before a dialog opens, since its own rendering replaces the view settings; both
    // branches apply them to Picture1 again before drawing.
    TDModule::GetViewSettings(rec, target);
    // While the view is black and white, a click opens the monochrome picker instead of the full
    // texture editor.
    if (gRitumenBW != 0) {
        MonoTextForm& picker = MonoTextForm::instance();
        picker.SetFromPlane(face);
        picker.showModal();
        QCoreApplication::processEvents();
        TDModule::ApplyViewSettings(Picture1, rec);
        if (picker.OK()) {
            renderLocked();
            Picture1->Refresh();
        }
        MonoTextForm::unload();
        return;
    }
    FaceEditForm& editor = FaceEditForm::instance();
    // The editor's OK already stores the face: the undo step must see it
    // as it was.
    const TDFace before = TDModule::GetFace(face);
    editor.SetupPlane(face);
    editor.showModal();
    QCoreApplication::processEvents();
    // The editor renders through the same renderer.
    TDModule::ApplyViewSettings(Picture1, rec);
    if (editor.GetOK()) {
        // The old face goes back first, then the edit list is emptied and the face is entered in
        // it, and only then does ModifyPlane make the change again. In another order the list
        // would take the edited face as the state to return to.
        TDModule::SetFace(face, before);
        TDMarkModule::ClearFaceEditList();
        TDMarkModule::AddFaceEdit(face);
        editor.ModifyPlane();
        TDMarkModule::StoreFaceMark(face, 0);
        renderLocked();
        Picture1->Refresh();
    }
    // Unloaded last, because GetOK and ModifyPlane above still need the editor's values.
    FaceEditForm::unload();
}

// A drag works in steps counted from the press point, and only the difference from the last step
// goes to the renderer. A move of 12 pixels is step 2 and pans by 10; going on to 23 pixels is
// step 5 and pans by 15 more. This way the rounding does not add up over many small moves.
void RitumenForm::OnPictureMouseMove(int button, int shift, double x, double y)
{
    if (!dragging_)
        return;
    const double dx = x - dragX_, dy = y - dragY_;
    if (button == 1 && (shift & 1) == 0) {
        const int s = int(roundEven(dy / 10));
        // The eye moves by 200 for each 10 pixels, and the picture is panned the other way by the
        // same amount times ratio_. With a ratio of 16384, one step raises the eye height by 200
        // and pans by -100.
        TDModule::MoveEyeHeight(int16_t(-(eyeStep_ - s) * 200));
        TDModule::PanViewY(int16_t(int64_t(eyeStep_ - s) * 200 * ratio_ / 32768));
        eyeStep_ = s;
    } else {
        const int s = int(roundEven(dy / 5));
        TDModule::PanViewY(int16_t((s - vStep_) * 5));
        vStep_ = s;
    }
    const int s = int(roundEven(dx / 5));
    TDModule::PanViewX(int16_t((s - hStep_) * 5));
    hStep_ = s;
    // A line drawing keeps up with the pointer; the full picture follows when the button is
    // released, which is what changed_ asks for.
    TDModule::DrawLineView(angle_, 0);
    changed_ = true;
}

void RitumenForm::OnPictureMouseUp(int button, int shift, double x, double y)
{
    (void)button, (void)shift, (void)x, (void)y;
    if (!dragging_)
        return;
    dragging_ = false;
    // A press and release without a move leaves changed_ as it was, so a plain click need not cost
    // a full render.
    if (changed_)
        renderLocked();
}

void RitumenForm::OnCheck1Click()
{
    // The faces are switched and the setting stored even while the box is disabled; OnFormLoad
    // relies on this. Only the drawing waits for an enabled box.
    CommonVozurModule::ShowWallPartFaces(Check1->Value() == 1 ? -1 : 0);
    save("DispGaikou3D", QString::number(Check1->Value()));
    if (Check1->isEnabled()) {
        renderLocked();
        Picture1->Refresh();
    }
}

void RitumenForm::OnCheck2Click()
{
    save("DispRitumenBW", QString::number(Check2->Value()));
    const int16_t on = Check2->Value() == 1 ? -1 : 0;
    // The textures are loaded before the flag and the drawing, so the picture does not meet the
    // new mode with the old textures.
    RitumenModule::LoadMonoTextures(on);
    gRitumenBW = on;
    if (Check2->isEnabled()) {
        renderLocked();
        Picture1->Refresh();
    }
}

// The fog values come back from the members, which the dialog does not touch before its OK, and
// the lighting from the copy taken here. Only the drawn picture keeps the preview, so
// OnEffectClick draws again when the dialog is cancelled after a test.
void RitumenForm::DepthPreview(int16_t mode, int32_t begin, int32_t dist, int16_t shade)
{
    const int16_t lighting = TDModule::GetLightingEnabled();
    TDModule::SetLightingEnabled(shade);
    TDModule::SetFogParams(mode, begin, dist);
    TDModule::RenderOrDrawView(angle_, 0);
    TDModule::SetFogParams(depthMode_, depthBegin_, depthDist_);
    TDModule::SetLightingEnabled(lighting);
}

void RitumenForm::OnEffectClick()
{
    ViewSetteiForm& d = ViewSetteiForm::instance();
    d.SetDepthMode(depthMode_);
    d.SetDepthBegin(depthBegin_);
    d.SetDepthDist(depthDist_);
    // Lets the dialog's test button reach DepthPreview of this window.
    d.SetForm(this);
    d.SetRitumenMode(true);
    d.showModal();
    if (d.GetOK()) {
        depthMode_ = d.GetDepthMode() ? -1 : 0;
        depthBegin_ = d.GetDepthBegin();
        depthDist_ = d.GetDepthDist();
        save("rDepthMode", QString::number(depthMode_));
        save("rDepthBegin", QString::number(depthBegin_));
        save("rDepthDist", QString::number(depthDist_));
        TDModule::SetFogParams(depthMode_, depthBegin_, depthDist_);
    } else if (d.GetTest()) {
        // The test preview changed the picture.
        quickRender();
    }
    ViewSetteiForm::unload();
}

void RitumenForm::OnPrintClick()
{
    // A page that already holds the elevations is shown as it is: a saved
    // drawing stays saved.
    const FileIOModule::SameDrawingStaysSaved unchanged;
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    if (platform::PrinterNames().isEmpty()) {
        vb::MsgBox(QStringLiteral("プリンタが存在しないので、プレビューを表示できません。"));
        return;
    }
    // Asked before FindOrAddBook, which adds the book: afterwards a new book could not be told
    // from an old one.
    const bool created = CADModule::FindBook(QStringLiteral("立面図")) < 0;
    const int16_t book = CADModule::FindOrAddBook(QStringLiteral("立面図"));
    const CADModule::CadBookRec* b = CADModule::gCadBook.find(book);
    const int16_t part =
        b && b->PageCount > 0 && b->Pages.inRange(0) ? CADModule::FindOrAddPart(b->Pages[0].PartName, 0.01f) : -1;
    // Without a first page, a ready printer or a preview function the block is skipped, and only
    // the view is put back below.
    if (part != -1 && PrinterModule::CheckPrinterReady() && showSheetPreview) {
        // A new book, or one whose first page is still empty, gets the
        // house's elevations there: that page is what this window prints.
        showSheetPreview(part, created || pageIsEmpty(part));
        // The sheet window may have switched the two displays: take them
        // back from the settings (a changed box renders again).
        TDModule::ApplyViewSettings(Picture1, rec);
        Check1->setValue(setting("DispGaikou3D", "0") == QStringLiteral("1") ? 1 : 0);
        Check2->setValue(setting("DispRitumenBW", "0") == QStringLiteral("1") ? 1 : 0);
    }
    TDModule::ApplyViewSettings(Picture1, rec);
    // The faces are shared with other views, so their state is set again from this window's box.
    CommonVozurModule::ShowWallPartFaces(Check1->Value() == 1 ? -1 : 0);
}

void RitumenForm::OnSaveClick()
{
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    PersSaveForm& f = PersSaveForm::instance();
    // Passes the nearest quarter turn of the view angle alone, without north: 270 gives 630 / 90 =
    // 7 and so 3. It is therefore not the same number as directionIndex.
    f.RitumenMode(QStringLiteral("test"), int16_t(vb::Mod(int32_t(roundEven((angle_ + 360) / 90.0)), 4)));
    f.showModal();
    PersSaveForm::unload();
    TDModule::ApplyViewSettings(Picture1, rec);
}

void RitumenForm::OnFormQueryUnload(int& cancel, int unloadMode)
{
    (void)cancel, (void)unloadMode;
    // A render may still be running when the window closes; the request asks it to stop before the
    // unload goes on.
    TDModule::RequestRenderAbort();
}

void RitumenForm::OnFormUnload(int& cancel)
{
    (void)cancel;
    // Hiding the exterior works acts on the shared model faces and would outlast this window, so
    // they are shown again whatever the box says.
    CommonVozurModule::ShowWallPartFaces(-1);
}
