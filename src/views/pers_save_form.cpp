/*
 * Saves one view of the building as a BMP or JPEG picture. A mode method first sets the kind of
 * view, the caption and the suggested name; OnOkClick then asks for the path, picks a size factor
 * and calls the drawing method for that mode. The drawing goes into WorkPicture or is kept by the
 * renderer, handOver moves it to image_, and writeFile encodes it. Exec takes the same route with
 * a given path and no file dialog. Failures travel as vb::RuntimeError to OnOkClick, which brings
 * the settings back, while abort_ ends a save without a file.
 */
#include "views/pers_save_form.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "elements/structure/dimensions/sunpou_module.h"
#include "estimate/fields/form_string_module.h"
#include "model3d/render/line_views.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/model_tables.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_extent.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/face_display.h"
#include "print/plan_views.h"
#include "program/program_globals.h"
#include "sheets/document/sheet_settings.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

constexpr double kPi = 3.1415927;
const QString kDevelopmentRefused = QStringLiteral("展開図は作成できません");

double screenTwips()
{
    const int t = platform::screenTwipsPerPixelX();
    // Falls back to 15 twips per pixel, which is 1440 / 96, so that pixelsAt100 does not divide by
    // zero.
    return t > 0 ? t : 15;
}

// A save stopped by a failure of its own: shown as the save error.
[[noreturn]] void fail(const QString& description) { throw vb::RuntimeError(5, description); }

} // namespace

PersSaveForm::PersSaveForm()
{
    setWindowTitle(QStringLiteral("パース保存"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    setKeyPreview(true);
    resize(px(4560), px(3480));

    // SSPanel5 holds the settings and SSPanel1 the progress bars. Both cover the same area, and
    // OnOkClick shows one while it hides the other.
    SSPanel5 = new platform::SSPanel(this);
    SSPanel5->setGeometry(0, 0, px(4560), px(3480));
    SSFrame1 = new platform::Frame(SSPanel5, QStringLiteral("解像度"));
    SSFrame1->setGeometry(px(120), px(60), px(2100), px(1500));
    // The index, not the row on screen, is what OnOkClick tests. The captions 1/2 and 1/4 speak of
    // area: index 3 scales the sides by 0.7071, whose square is 0.5, and index 2 scales them by
    // 0.5, whose square is 0.25.
    const std::pair<int, const char16_t*> options[] = {{0, u"画面"}, {3, u"画面 1/2"}, {2, u"画面 1/4"}, {1, u"印刷"}};
    int row = 0;
    for (const auto& [index, caption] : options) {
        Option1[index] = new platform::OptionButton(SSFrame1, QString::fromUtf16(caption));
        Option1[index]->setGeometry(px(180), px(300 + row * 280), px(1800), px(270));
        ++row;
    }
    Option1[0]->setValue(true);

    SSFrame2 = new platform::Frame(SSPanel5, QStringLiteral("画質（ＪＰＥＧのみ有効）"));
    SSFrame2->setGeometry(px(2340), px(60), px(2100), px(900));
    Slider1 = new platform::Slider(SSFrame2);
    Slider1->setGeometry(px(120), px(300), px(1860), px(300));
    Slider1->setMin(0);
    // The left end means high quality. writeFile adds 2, so the range 0 to 98 reaches the JPEG
    // quality conversion as 2 to 100.
    Slider1->setMax(98);
    Label1[0] = new platform::Label(SSFrame2, QStringLiteral("高画質"));
    Label1[0]->setGeometry(px(120), px(600), px(800), px(240));
    Label1[1] = new platform::Label(SSFrame2, QStringLiteral("低画質"));
    Label1[1]->setGeometry(px(1180), px(600), px(800), px(240));
    Label1[1]->setAlignment(platform::vbRightJustify);

    SSFrame3 = new platform::Frame(SSPanel5, QStringLiteral("表示"));
    SSFrame3->setGeometry(px(2340), px(1020), px(2100), px(1080));
    const char16_t* checks[3] = {u"外構", u"寸法", u"下図"};
    for (int i = 0; i < 3; ++i) {
        Check1[i] = new platform::CheckBox(SSFrame3, QString::fromUtf16(checks[i]));
        Check1[i]->setGeometry(px(180), px(270 + i * 260), px(1700), px(250));
    }
    Check1[2]->setVisible(false);
    Check2 = new platform::CheckBox(SSFrame3, QStringLiteral("白黒"));
    Check2->setVisible(false);
    SSFrame3->setVisible(false);

    Command1[0] = new platform::CommandButton(SSPanel5, QStringLiteral("OK"));
    Command1[0]->setGeometry(px(1860), px(2760), px(1200), px(390));
    Command1[0]->Click = [this] { OnOkClick(); };
    Command1[1] = new platform::CommandButton(SSPanel5, QStringLiteral("ｷｬﾝｾﾙ"));
    Command1[1]->setGeometry(px(3180), px(2760), px(1200), px(390));
    Command1[1]->Click = [this] { OnCancelClick(); };

    SSPanel1 = new platform::SSPanel(this);
    SSPanel1->setGeometry(0, 0, px(4560), px(3480));
    SSPanel3 = new platform::SSPanel(SSPanel1, QStringLiteral("[ESC]キーで中止します"));
    SSPanel3->setGeometry(px(120), px(240), px(4320), px(390));
    const char16_t* bars[2] = {u"描画", u"保存"};
    for (int i = 0; i < 2; ++i) {
        SSPanel4[i] = new platform::SSPanel(SSPanel1, QString::fromUtf16(bars[i]));
        SSPanel4[i]->setGeometry(px(120), px(900 + i * 600), px(900), px(390));
        SSPanel2[i] = new platform::SSPanel(SSPanel1);
        SSPanel2[i]->setGeometry(px(1080), px(900 + i * 600), px(3360), px(390));
        SSPanel2[i]->setFloodType(1);
    }
    SSPanel1->setVisible(false);

    // The off-screen picture the renderers draw into; never shown.
    WorkPicture = new platform::PictureBox(nullptr);
    WorkPicture->setParent(this);
    WorkPicture->setVisible(false);
    WorkPicture->setAutoRedraw(true);
    WorkPicture->setBackColor(0xFFFFFF);
}

bool PersSaveForm::isJpegName(const QString& name)
{
    return name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
}

// The extension decides the format: a name ending in neither .jpg nor .jpeg is written as a
// bitmap, whatever type the file dialog had selected. The quality frame is enabled for JPEG names.
void PersSaveForm::setFileName(const QString& name)
{
    fileName_ = name;
    jpeg_ = isJpegName(name);
    SSFrame2->setEnabled(jpeg_);
}

// Gives the area of the plan, margins included, that the last plan image covers.
// MakePrinterSizeHeimen fills it in, so it is read after such a save.
void PersSaveForm::GetBound(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    left = bound_[0], top = bound_[1], right = bound_[2], bottom = bound_[3];
}

// A mode has to be set before OK or Exec, because mode_ chooses the drawing method and the name
// becomes the file dialog's suggestion.
void PersSaveForm::setModeCommon(const QString& caption, int16_t mode, const QString& name, bool planOptions)
{
    setWindowTitle(caption);
    mode_ = mode;
    defaultName_ = name;
    SSFrame3->setVisible(planOptions);
}

void PersSaveForm::PersMode()
{
    setModeCommon(QStringLiteral("パース保存"), kPers, QStringLiteral("パース"), false);
    Option1[2]->setEnabled(false);
}

// Storey 0 stands for the site: MakePrinterSizeHeimen then measures and draws the site outline in
// place of a storey's plan. The exterior box starts ticked for storey 1 and clear for the others.
// The drawing reads the boxes, not these arguments, so a change the user makes before OK counts.
void PersSaveForm::HeimenMode(int16_t storey, int16_t layer, int16_t dimensions)
{
    storey_ = storey;
    layer_ = layer;
    setModeCommon(QStringLiteral("平面図画像保存"), kHeimen, QString::number(storey) + QStringLiteral("階平面"), true);
    Check1[0]->setValue(storey == 1 ? 1 : 0);
    Check1[1]->setValue(dimensions != 0 ? 1 : 0);
}

// The direction counts quarter turns, so 1 becomes 90 degrees, both for the name looked up here
// and for the view in renderParallel. The looked-up name is the suggested file name; the name
// argument has no effect.
void PersSaveForm::RitumenMode(const QString& name, int16_t direction)
{
    (void)name;
    direction_ = direction;
    setModeCommon(QStringLiteral("立面図保存"), kRitumen,
                  FormStringModule::GetDirectionName(int16_t(direction * 90), QStringLiteral("側立面図")), false);
}

void PersSaveForm::DanmenMode(const QString& name, int16_t direction)
{
    (void)name;
    direction_ = direction;
    setModeCommon(QStringLiteral("断面図保存"), kDanmen,
                  FormStringModule::GetDirectionName(int16_t(direction * 90), QStringLiteral("側断面図")), false);
}

void PersSaveForm::ChoukanMode(int16_t storey)
{
    storey_ = storey;
    setModeCommon(QStringLiteral("平面絵保存"), kChoukan, QString::number(storey) + QStringLiteral("階平面絵"), false);
}

void PersSaveForm::TenkaiMode(int16_t storey, int16_t room, int32_t sx, int32_t sy, int32_t ex, int32_t ey)
{
    storey_ = storey;
    tenkaiRoom_ = room;
    tenkai_[0] = sx, tenkai_[1] = sy, tenkai_[2] = ex, tenkai_[3] = ey;
    QString roomName;
    // The index and the node's kind are tested before the room record is looked up. Without a room
    // the suggested name ends after the storey, as in "1階".
    if (IsNodeIndex(room) && IsKindOf(gDrawNode[room], ObjKind::Room))
        if (const RoomRec* r = gRoomRec.find(gDrawNode[room].RecIndex))
            roomName = CommonVozurModule::GetPlainText(r->LabelText);
    setModeCommon(QStringLiteral("展開図保存"), kTenkai, QString::number(storey) + QStringLiteral("階") + roomName, false);
}

// Runs the whole save before it returns, with no file dialog and with Escape ignored. Size and
// quality come from the controls as they stand. Afterwards saved_ holds the path if the file was
// written and is empty if not; an error still opens a message box.
void PersSaveForm::Exec(const QString& path)
{
    unattended_ = true;
    unattendedPath_ = path;
    OnOkClick();
    unattended_ = false;
}

// Sets the mode alone, so the storey, the layer and the check boxes keep their earlier values. In
// this mode a storey's extent takes in list 11 even when the exterior box is clear.
void PersSaveForm::ShikichiOut(const QString& path)
{
    mode_ = kShikichi;
    Exec(path);
}

void PersSaveForm::OnFormKeyDown(int& keyCode, int shift)
{
    (void)shift;
    if (unattended_ || !SSPanel1->isVisible() || keyCode != platform::vbKeyEscape)
        return;
    if (vb::MsgBox(QStringLiteral("中止しますか？"), vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2) ==
        vb::vbYes) {
        // Both signals are needed: the request stops the renderer, and abort_ makes handOver drop
        // the picture and OnOkClick skip the file.
        TDModule::RequestRenderAbort();
        abort_ = true;
        SSPanel3->setCaption(QStringLiteral("中止します．．．"));
    }
    // The key is used up whether the answer was yes or no.
    keyCode = 0;
}

void PersSaveForm::OnOkClick()
{
    abort_ = false;
    saved_.clear();
    const int pointer = platform::screenMousePointer();
    // Shared by the normal end and the catch: puts back the pointer noted before the save began,
    // frees a picture that was not written and returns to the settings.
    auto restore = [&] {
        platform::setScreenMousePointer(pointer);
        image_ = QImage();
        SSPanel5->setVisible(true);
        SSPanel1->setVisible(false);
    };
    try {
        if (unattended_) {
            setFileName(unattendedPath_);
            SSPanel3->setCaption(QStringLiteral("保存中です。"));
            platform::setScreenMousePointer(platform::vbHourglass);
        } else {
            platform::CommonDialog dlg;
            // Cancelling raises error 32755, which leaves the block before the panels are swapped
            // and is passed over silently in the catch.
            dlg.CancelError = true;
            dlg.Filter = QStringLiteral("ビットマップ (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg");
            dlg.FilterIndex = 2;
            // A name typed bare takes the chosen type's extension.
            dlg.DefaultExt = QStringLiteral("jpg");
            dlg.Flags = 6;
            dlg.InitDir = gVozurFolder;
            dlg.FileName = defaultName_;
            dlg.ShowSave();
            platform::setScreenMousePointer(platform::vbHourglass);
            setFileName(dlg.FileName);
            SSPanel3->setCaption(QStringLiteral("[ESC]キーで中止します。"));
        }
        SSPanel2[0]->setFloodPercent(0);
        SSPanel2[1]->setFloodPercent(0);
        SSPanel1->setVisible(true);
        SSPanel5->setVisible(false);
        // Lets the swapped panels paint before the drawing occupies the thread.
        QCoreApplication::processEvents();

        // Multiplies width and height alike. The print size asks for 4 times the screen's, and
        // limitSize may cut that down again.
        float factor = 1;
        if (Option1[2]->Value())
            factor = 0.5f;
        else if (Option1[3]->Value())
            factor = float(1 / std::sqrt(2.0));
        else if (Option1[1]->Value())
            factor = 4;
        switch (mode_) {
        case kPers: MakePrinterSizePers(factor); break;
        case kHeimen: case kShikichi: MakePrinterSizeHeimen(factor); break;
        case kRitumen: MakePrinterSizeRitumen(factor); break;
        case kChoukan: MakePrinterSizeChoukan(factor); break;
        case kDanmen: MakePrinterSizeDanmen(factor); break;
        case kTenkai: MakePrinterSizeTenkai(factor); break;
        default: break;
        }
        if (!abort_) {
            SSPanel2[0]->setFloodPercent(100);
            writeFile();
        }
        // After an abort the dialog stays open at its settings for another try; a finished save
        // closes it.
        const bool done = !abort_;
        restore();
        if (done)
            hide();
    } catch (const vb::RuntimeError& e) {
        abort_ = false;
        restore();
        // The drawing methods that set this pointer clear it at their end, which an exception
        // skips. Left set, it would still lead later renders to this dialog's bar.
        gTDProgressPanel = nullptr;
        // A cancelled file dialog ends the save quietly.
        if (e.number() != 32755)
            vb::MsgBox(QStringLiteral("エラーが発生し処理を中止しました。\n（エラー内容：") + e.description() +
                           QStringLiteral("）"),
                       vb::vbCritical);
    }
    abort_ = false;
}

void PersSaveForm::OnCancelClick()
{
    image_ = QImage();
    SSPanel5->setVisible(true);
    SSPanel1->setVisible(false);
    abort_ = false;
    hide();
}

void PersSaveForm::writeFile()
{
    // Nothing drawn (a storey outside 1-3, an empty picture): no file.
    if (image_.isNull())
        fail(QStringLiteral("保存する画像がありません。"));
    // The JPEG writer reads 32-bit rows as they are: only a bitmap needs the
    // 24-bit copy (a large save spends a full-picture pass on it).
    QImage out = std::move(image_);
    image_ = QImage();
    // A bitmap goes through the conversion, and so does a JPEG whose rows are not already RGB32.
    if (!jpeg_ || out.format() != QImage::Format_RGB32)
        out = out.convertToFormat(QImage::Format_RGB888);
    // The screen's resolution, 96 pixels per inch.
    const int dpm = int(std::lround(96 / 0.0254));
    // 96 / 0.0254 is 3779.5, stored as 3780 dots per metre. This is a note for programs that print
    // or place the picture; the pixel count does not change.
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    SSPanel2[1]->setFloodPercent(0);
    QString error;
    int number = 0;
    // The bitmap call passes -1 because the slider has no bearing on it.
    const bool ok = jpeg_ ? platform::SaveImage(out, fileName_, platform::ImageFormat::Jpeg,
                                                platform::JpegQualityFromLeadFactor(Slider1->Value() + 2), &error,
                                                &number)
                          : platform::SaveImage(out, fileName_, platform::ImageFormat::Bmp, -1, &error, &number);
    // A failure that brings no number of its own is raised as error 5, since 0 would mean no
    // error.
    if (!ok)
        throw vb::RuntimeError(number != 0 ? number : 5, error);
    SSPanel2[1]->setFloodPercent(100);
    // Set after the write has succeeded, so a path in saved_ means a finished file.
    saved_ = fileName_;
}

// Shrinks the picture to the limit and keeps its proportions. The height is tested again after the
// width was cut: with a limit of 2048, 3000 by 6000 first becomes 2048 by 4096 and then 1024 by
// 2048. Sizes within the limit pass unchanged, so small pictures are not enlarged.
void PersSaveForm::limitSize(int32_t& width, int32_t& height, int32_t limit)
{
    if (width > limit) {
        height = vb::CLng(double(height) / width * limit);
        width = limit;
    }
    if (height > limit) {
        width = vb::CLng(double(width) / height * limit);
        height = limit;
    }
}

// Pixels for a length in millimetres drawn at 1:100. A centimetre is 567 twips and stands for 1000
// mm, so 10000 mm gives 5670 twips, or 378 pixels at 15 twips each; the print factor 4 makes that
// 1512.
int32_t PersSaveForm::pixelsAt100(double mm, double factor)
{
    return vb::CLng(mm / (1000.0 / 567.0) / screenTwips() * factor);
}

// Call this after limitSize and before drawing. It leaves a white picture of at least 1 by 1 pixel
// with its scale in pixels; a method that draws in plan units sets its own scale afterwards.
void PersSaveForm::prepareWork(int32_t width, int32_t height)
{
    WorkPicture->setAutoRedraw(false);
    WorkPicture->setScaleMode(platform::vbPixels);
    WorkPicture->QWidget::resize(std::max(1, width), std::max(1, height));
    WorkPicture->setAutoRedraw(true);
    WorkPicture->ClearedImage(0xFFFFFF);
}

// Moves the finished picture into image_, the one place writeFile takes it from. The kept picture
// is fetched before the abort test, so an aborted save lets go of it too and image_ stays empty.
void PersSaveForm::handOver()
{
    QImage& picture = WorkPicture->Image();
    // A perspective's picture kept by the renderer goes over as it is.
    QImage rendered = TDModule::TakeKeptPicture();
    if (abort_) {
        picture.fill(Qt::white);
        return;
    }
    if (!rendered.isNull()) {
        image_ = std::move(rendered);
        return;
    }
    // The drawn picture itself is handed over (a large one is not copied).
    // The work picture is left without one: every save sizes it afresh,
    // white, before drawing, and nothing reads it in between.
    image_ = std::exchange(picture, QImage());
}

// Renders the window's current camera again at the chosen size. A frame of 804 by 604 gives 800 by
// 600 on screen; the print factor asks for 3200 by 2400, which limitSize brings to 2048 by 1536.
void PersSaveForm::MakePrinterSizePers(float factor)
{
    gTDProgressPanel = SSPanel2[0];
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(viewRec_, target);
    // Noted before the settings are applied to the work picture, and put back at the end.
    const int16_t aa = gTDAntiAlias, outline = gTDOutlineMode, dib = gTDDibMode;
    // The view frame is the window around the render picture.
    int fw = 4, fh = 4;
    // The size formula below takes off 4 pixels, so a picture without a parent gets 4 added first.
    // With no picture set, the size comes out as 0 and the save fails with a message.
    if (pic_) {
        const QWidget* frame = pic_->parentWidget() ? pic_->parentWidget() : nullptr;
        fw = frame ? frame->width() : pic_->width() + 4;
        fh = frame ? frame->height() : pic_->height() + 4;
    }
    int32_t w = vb::CLng((fw - 4) * double(factor));
    int32_t h = vb::CLng((fh - 4) * double(factor));
    limitSize(w, h, 2048);
    if (w <= 0 || h <= 0)
        fail(QStringLiteral("パースの画面がありません。"));
    prepareWork(w, h);
    TDModule::ApplyViewSettings(WorkPicture, viewRec_);
    // The settings record holds this switch as text; "True" becomes the truth value -1, and other
    // text switches the shadow off.
    gTDDropShadow = TDModule::GetViewSettingValue(viewRec_, QStringLiteral("DropShadow"), QString()) ==
                            QStringLiteral("True")
                        ? -1
                        : 0;
    TDModule::ResizeViewTarget(WorkPicture);
    {
        // The picture is written from the renderer's own rows: no copy to
        // the work picture first.
        struct Keep {
            // The destructor ends the keeping even when the render throws. handOver has to run
            // inside this block, while the renderer still keeps its picture.
            Keep() { TDModule::KeepPictureForSave(true); }
            ~Keep() { TDModule::KeepPictureForSave(false); }
        } keep;
        // The recorded angle is in radians and the renderer takes whole degrees.
        TDModule::RenderView(int16_t(viewRec_.ViewAngle * 180 / kPi), -1);
        handOver();
    }
    gTDProgressPanel = nullptr;
    gTDDropShadow = 0;
    gRitumenBW = 0;
    gTDAntiAlias = aa, gTDOutlineMode = outline, gTDDibMode = dib;
}

// Finds the box around the corners of the site nodes on list 11. The first corner sets both ends,
// so the box does not stretch to the origin. Without a site, mn and mx keep the caller's values.
void PersSaveForm::GetSiteExtent(PlanPoint& mn, PlanPoint& mx)
{
    bool first = true;
    ForEachOnList(11, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Site))
            return;
        for (int16_t i = 0; i < d.PointCount && d.Points.inRange(i); ++i) {
            const PlanPoint p = d.Points[i];
            if (first) {
                mn = mx = p;
                first = false;
            }
            mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y);
            mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
        }
    });
}

// Draws the site outline with the length of its sides in metres. It works in plan units, so the
// picture's scale must be set first.
void PersSaveForm::DrawSikitizu(platform::PictureBox& picture)
{
    ForEachOnList(11, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Site))
            return;
        const int16_t count = d.PointCount;
        if (count <= 0 || !d.Points.inRange(count - 1))
            return;
        for (int16_t j = 0; j < count; ++j) {
            const PlanPoint a = d.Points[j];
            // The last corner joins back to the first, which closes the outline.
            const PlanPoint b = d.Points[j + 1 < count ? j + 1 : 0];
            picture.setDrawWidth(2);
            picture.Line(a.x, a.y, b.x, b.y, 0);
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
            const int32_t len = vb::CLng(std::sqrt(dx * dx + dy * dy));
            const QString text = vb::Format(len / 1000.0, QStringLiteral("0.00")) + QStringLiteral(" m");
            // The label stands off the side by 1.5 text heights, but by no less than 1000 plan
            // units.
            const int32_t off = std::max<int32_t>(vb::CLng(1.5 * picture.TextHeight(text)), 1000);
            // Two corners at the same place have no direction, and the division by len below would
            // fail.
            if (len == 0)
                continue;
            // The middle of the side, moved at right angles to it. A side from (0, 0) to (10000,
            // 0) with an offset of 1000 gives (5000, -1000), which lies above the line because y
            // grows downwards.
            const PlanPoint mid{vb::CLng((a.x + double(b.x)) / 2 + off * dy / len),
                                vb::CLng((a.y + double(b.y)) / 2 - off * dx / len)};
            SunpouModule::DrawSunpouLine(picture, a, b, mid, text, 0, 0);
        }
    });
}

// Draws a storey's plan, or the site for storey 0. A storey outside 0 to 3 returns without a
// picture, and writeFile then reports that there is nothing to save.
void PersSaveForm::MakePrinterSizeHeimen(float factor)
{
    static const int16_t lists[3][4] = {{1, 4, 7, 11}, {2, 5, 8, 11}, {3, 6, 9, 11}};
    if (storey_ < 0 || storey_ > 3)
        return;
    // The plan settings this image changes, put back however it ends.
    struct Saved {
        int16_t gaikou = gDispGaikou, sunpou = gDispSunpou, hasira = gDispHasira, yuka = gDispYukamoyou,
                tatami = gDispTatamimoyou, white = gDispYokaWhite, syuku = gHeimenSyukusyaku;
        int32_t scale = gPlanScale;
        double vx = gViewScaleX, vy = gViewScaleY;
        ~Saved()
        {
            gDispGaikou = gaikou, gDispSunpou = sunpou, gDispHasira = hasira, gDispYukamoyou = yuka;
            gDispTatamimoyou = tatami, gDispYokaWhite = white, gHeimenSyukusyaku = syuku, gPlanScale = scale;
            gViewScaleX = vx, gViewScaleY = vy;
        }
    } saved;
    const bool exterior = Check1[0]->Value() == 1;
    const bool dimensions = Check1[1]->Value() == 1;
    gDispGaikou = exterior ? -1 : 0;
    gDispSunpou = dimensions ? -1 : 0;
    gDispHasira = -1, gDispYukamoyou = -1, gDispTatamimoyou = -1, gDispYokaWhite = 0;

    PlanPoint mn{0, 0}, mx{0, 0};
    if (storey_ > 0) {
        CommonModule::ResetBounds(mn, mx);
        // The fourth entry of a row is list 11, the one that holds the site. Leaving it out fits
        // the picture to the building.
        const int16_t count = exterior || mode_ == kShikichi ? 4 : 3;
        CommonVozurModule::GetPlanExtent(lists[storey_ - 1], count, mn, mx);
    } else {
        GetSiteExtent(mn, mx);
    }
    // Dimensions lie outside the walls and need the wider border.
    const int32_t margin = dimensions ? 2500 : 1000;
    mn.x -= margin, mn.y -= margin, mx.x += margin, mx.y += margin;
    const double bw = double(mx.x) - mn.x, bh = double(mx.y) - mn.y;
    if (bw <= 0 || bh <= 0)
        fail(QStringLiteral("描画するものがありません。"));
    int32_t w = pixelsAt100(bw, factor), h = pixelsAt100(bh, factor);
    limitSize(w, h, 2048);
    gPlanScale = 1000;
    gHeimenSyukusyaku = 100;

    prepareWork(w, h);
    // From here the picture's coordinates are the plan's own, with mn at the top left, so the
    // drawing code passes plan positions unchanged.
    WorkPicture->setScaleWidth(bw);
    WorkPicture->setScaleHeight(bh);
    WorkPicture->setScaleLeft(mn.x);
    WorkPicture->setScaleTop(mn.y);
    // Plan units per pixel, taken after limitSize. A width of 20000 at factor 4 asks for 3024
    // pixels, is cut to 2048, and so gives 9.77 rather than 6.61.
    gViewScaleX = bw / w;
    gViewScaleY = bh / h;
    bound_[0] = mn.x, bound_[1] = mn.y, bound_[2] = mx.x, bound_[3] = mx.y;
    platform::StdFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = vb::CLng(9 * gViewScaleY);
    WorkPicture->setFont(font);

    if (storey_ > 0) {
        const double widthTwips = w * screenTwips();
        // The scale argument is 1 when the picture has its 1:100 size: 10000 mm on 378 pixels is
        // 5670 / 5670. At factor 4 it falls to 0.25. Storeys count from 0 here.
        PrinterModule::DrawPlan(*WorkPicture, int16_t(storey_ - 1), float(567.0 / 1000.0 * bw / widthTwips), layer_);
    } else {
        // Text size grows with the picture, from 10 at 400 by 300. The width decides for pictures
        // wider than 4:3 and the height otherwise: 800 by 600 gives 20, and 2048 by 1536 would
        // give 51.2 but is held at 30.
        double size = w * 3 > h * 4 ? w * 10.0 / 400 : h * 10.0 / 300;
        font.Size = std::min(size, 30.0);
        WorkPicture->setFont(font);
        DrawSikitizu(*WorkPicture);
    }
    handOver();
}

// Draws an elevation or a section in parallel projection, seen from one of the quarter-turn
// directions. The renderer's settings are read into viewRec_ first, and the mode calls below then
// change them for this picture.
void PersSaveForm::renderParallel(float factor, bool section)
{
    gTDProgressPanel = SSPanel2[0];
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(viewRec_, target);
    int32_t minX = 0, minH = 0, minY = 0, maxX = 0, maxH = 0, maxY = 0;
    TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
    minX -= 100, minY -= 100, maxX += 100, maxY += 100;
    // The picture starts at ground level, whatever lies below it in the model.
    minH = 0;
    const int16_t a = int16_t((direction_ * 90) % 360);
    const double th = a * kPi / 180;
    const int32_t cx = vb::CLng((double(maxX) + minX) / 2), cy = vb::CLng((double(maxY) + minY) / 2);
    // Projects two opposite corners of the box onto the picture's horizontal axis. At 0 degrees
    // the width is the X extent and at 90 degrees the Y extent. A model from 0 to 8000 in X,
    // widened by 100 at both ends, gives -4100 and 4100, so 8200 across.
    const int32_t l = vb::CLng((minY - double(cy)) * std::sin(th) + (minX - double(cx)) * std::cos(th));
    const int32_t r = vb::CLng((maxY - double(cy)) * std::sin(th) + (maxX - double(cx)) * std::cos(th));
    const double across = std::abs(double(r) - l);
    if (across <= 0)
        fail(QStringLiteral("描画するものがありません。"));
    int32_t w = pixelsAt100(across, factor), h = pixelsAt100(double(maxH) + 100, factor);
    limitSize(w, h, 2048);
    prepareWork(w, h);
    TDModule::SetPerspectiveMode(0);
    TDModule::SetLightingEnabled(0);
    TDModule::SetOutlineMode(-1);
    TDModule::SetViewTarget(WorkPicture);
    const int16_t background = TDModule::SetBackgroundPictureMode(0);
    // Half the drawn height, so the view is centred: a model 6000 high is drawn 6100 high with the
    // eye at 3050.
    TDModule::SetEyeHeight((maxH + 100) / 2);
    if (section) {
        // The eye distance for a section is held per direction; the mask keeps the index within 0
        // to 3.
        gTDEyeDistance = vb::CLng(gExtraSingles[size_t(direction_ & 3)]);
        gTDTwoSided = -1;
    }
    // Pixels per millimetre, from the width after limitSize, so that the model's width fills the
    // picture exactly.
    TDModule::SetParallelScale(w / across);
    TDModule::RenderOrDrawView(a, 0);
    TDModule::SetBackgroundPictureMode(background);
    handOver();
    gTDProgressPanel = nullptr;
}

void PersSaveForm::MakePrinterSizeRitumen(float factor) { renderParallel(factor, false); }

void PersSaveForm::MakePrinterSizeDanmen(float factor) { renderParallel(factor, true); }

// Draws one storey from straight above in parallel projection. A storey outside 1 to 3 leaves no
// picture, which writeFile reports.
void PersSaveForm::MakePrinterSizeChoukan(float factor)
{
    if (storey_ < 1 || storey_ > 3)
        return;
    gTDProgressPanel = SSPanel2[0];
    // Only this storey's faces show; every face's hidden bit is put back
    // afterwards, so the caller's next render sees what it saw before.
    std::vector<int16_t> flags(size_t(std::max(gTDFaceCount, 0)));
    for (int32_t i = 0; i < gTDFaceCount; ++i)
        if (const TDFace* f = gTDFace.find(i))
            flags[size_t(i)] = f->Flags;
    struct Restore {
        std::vector<int16_t>& flags;
        ~Restore()
        {
            // Restores the hidden bit and leaves the other flag bits as they are now. Testing both
            // counts keeps the loop inside the saved list if the number of faces has changed.
            for (int32_t i = 0; i < gTDFaceCount && size_t(i) < flags.size(); ++i)
                if (TDFace* f = gTDFace.find(i))
                    f->Flags = int16_t((f->Flags & ~kFaceHidden) | (flags[size_t(i)] & kFaceHidden));
        }
    } restore{flags};
    PrinterModule::SetFaceDisplayBits(int16_t(storey_ - 1));
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(viewRec_, target);
    int32_t minX = 0, minH = 0, minY = 0, maxX = 0, maxH = 0, maxY = 0;
    TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
    const int32_t cx = vb::CLng((double(maxX) + minX) / 2), cy = vb::CLng((double(maxY) + minY) / 2);
    const double across = double(maxX) - minX;
    if (across <= 0 || maxY <= minY)
        fail(QStringLiteral("描画するものがありません。"));
    int32_t w = pixelsAt100(across, factor), h = pixelsAt100(double(maxY) - minY, factor);
    // The limit here is 1024, half that of the other views.
    limitSize(w, h, 1024);
    prepareWork(w, h);
    TDModule::SetPerspectiveMode(0);
    TDModule::SetLightingEnabled(-1);
    TDModule::SetWhiteFaceMode(-1);
    TDModule::SetSoftShading(0);
    TDModule::SetViewTarget(WorkPicture);
    const int16_t background = TDModule::SetBackgroundPictureMode(0);
    TDModule::SetCameraPosition(cx, (minH + maxH) / 2, cy);
    // This comes to pi / 2, a camera looking straight down from the middle of the model's box.
    gTDViewPitch = std::atan(1.0) * 4 * 90 / 180;
    TDModule::SetParallelScale(w / across);
    TDModule::RenderView(0, -1);
    TDModule::SetBackgroundPictureMode(background);
    handOver();
    gTDProgressPanel = nullptr;
}

// Throws before a picture exists; OnOkClick catches it, returns to the settings and shows the
// text.
void PersSaveForm::MakePrinterSizeTenkai(float factor)
{
    (void)factor;
    // The development view draws nothing; an empty file would pass for one.
    fail(kDevelopmentRefused);
}
