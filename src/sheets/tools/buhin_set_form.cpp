/*
 * Builds a modal dialog that previews one part of the sheet, lets the user choose one of four base
 * points for it and writes it to a library file. SetLayer chooses the part and fits the preview
 * scale; until then PaintPreview returns without drawing. A click on an option stores the base
 * point and repaints, and the register button runs Register, which hides the dialog only once the
 * file is written. The CADModule calls work on a currently selected part shared with the rest of
 * the editor, so the drawing and measuring code selects Layer for its own use and then reselects
 * the previous part.
 */
#include "sheets/tools/buhin_set_form.h"

#include <memory>

#include <QDir>
#include <QFileInfo>

#include "model3d/store/td_class.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "platform/io/user_data.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/page_renderer.h"
#include "sheets/tools/owner_window.h"

namespace {

constexpr int kPreviewWidth = 3585;    // twips
constexpr int kPreviewHeight = 3285;
// Save dialog: ask before overwriting, no read-only box, the path must exist.
constexpr uint32_t kSaveFlags = 0x806;
constexpr uint32_t kRed = 255;

const QString kFixtureFolder = QStringLiteral("備品");

// The folder with links resolved where it exists, so that a path given
// through a link still counts as inside.
QString resolvedFolder(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist, so a missing folder falls back to
    // its absolute path with the links left in.
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The path relative to the fixture folder (the user's copy or the installed
// one) with "\" between its parts, or an empty string when the file lies in
// neither.
QString relativeToFixtures(const QString& path)
{
    const QFileInfo file(path);
    // Only the folder is resolved and the name is joined on again below, because a file about to
    // be saved may not exist yet and would have no canonical path.
    const QString dir = resolvedFolder(file.absolutePath());
    for (const QString& folder : {platform::userDataFolderPath(), gDataFolder}) {
        const QString base = resolvedFolder(folder + QLatin1Char('/') + kFixtureFolder);
        const QString rel = QDir(base).relativeFilePath(dir + QLatin1Char('/') + file.fileName());
        // A file outside the base comes back with leading "..", or as an absolute path when it is
        // on another drive. Inside it, "備品/sub/x.qsp" gives "sub\x.qsp".
        if (!rel.isEmpty() && !rel.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(rel))
            return QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    return QString();
}

} // namespace

BuhinSetForm::BuhinSetForm()
{
    setCaption(QStringLiteral("登録"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);

    Picture1 = new platform::PictureBox(this);
    Picture1->setGeometry(platform::twipsToPixels(30), platform::twipsToPixels(30),
                          platform::twipsToPixels(kPreviewWidth), platform::twipsToPixels(kPreviewHeight));
    Picture1->setBackColor(0xFFFFFF);
    Picture1->setAutoRedraw(true);

    SSFrame1 = new platform::SSFrame(this, QStringLiteral("基準線"));
    SSFrame1->Move(3690, 0, 1275, 1905);
    const char16_t* captions[4] = {u"上", u"中", u"下", u"中心"};
    SSOption1.onEach([this](int i, platform::SSOption& o) { o.Click = [this, i](int v) { OnSSOption1Click(i, v); }; });
    for (int i = 0; i < 4; ++i) {
        auto* o = new platform::SSOption(SSFrame1, QString::fromUtf16(captions[i]));
        o->Move(180, 300 + i * 390, 900, 315);
        SSOption1.add(i, o);
    }
    // Matches the initial BasePoint of 0. Layer is still -1 here, so if this raises Click,
    // PaintPreview returns before it touches any part.
    SSOption1(0).setChecked(true);

    Check1 = new platform::CheckBox(this, QStringLiteral("壁厚を考慮"));
    Check1->Move(3690, 2010, 1275, 315);

    Command1.onEach([this](int i, platform::CommandButton& b) { b.Click = [this, i] { OnCommand1Click(i); }; });
    auto* ok = new platform::CommandButton(this, QStringLiteral("登録"));
    ok->Move(3510, 2520, 1455, 375);
    Command1.add(0, ok);
    auto* cancel = new platform::CommandButton(this, QStringLiteral("キャンセル"));
    cancel->Move(3510, 2970, 1455, 375);
    cancel->setCancel(true);
    Command1.add(1, cancel);

    setWidth(5040);
    setHeight(3960);
}

BuhinSetForm::~BuhinSetForm() = default;

void BuhinSetForm::OnFormLoad()
{
    SheetDialogs::CentreOnOwner(*this);
    // Layer is -1 until SetLayer has run, and then there is nothing to measure.
    if (Layer >= 0)
        SetupView();
}

void BuhinSetForm::showEvent(QShowEvent* e)
{
    // Runs at every show, so a dialog that was hidden by a button and is shown again gets a fresh
    // preview.
    platform::Form::showEvent(e);
    SheetDialogs::CentreOnOwner(*this);
    PaintPreview();
}

void BuhinSetForm::SetLayer(int16_t layer)
{
    Layer = layer;
    SetupView();
}

// Register reads the mode too: it picks the library folder the save dialog opens in, and only mode
// 0 refuses a file outside the fixture folder. Any value other than 0 and 2 uses the figure folder
// there.
void BuhinSetForm::SetMode(int16_t mode)
{
    Mode = mode;
    switch (mode) {
    case 0:
        setCaption(QStringLiteral("備品登録"));
        Check1->setVisible(true);
        break;
    case 1:
        setCaption(QStringLiteral("図形登録"));
        Check1->setVisible(false);
        break;
    case 2:
        setCaption(QStringLiteral("外構パターン登録"));
        Check1->setVisible(false);
        break;
    default: break;
    }
}

// Fits the preview to the part's elements with a margin of 5 % of their
// size on the tighter axis, centred.
void BuhinSetForm::SetupView()
{
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    const int16_t prev = CADModule::SelectPart(Layer);
    CADModule::GetSelectionBounds(mn, mx);
    CADModule::SelectPart(prev);
    BasePoint = 0;
    // Bounds that are still inverted, maximum below minimum, count as size 0, and the lower limit
    // below then gives a scale of 0.2.
    const double w = mx.x >= mn.x ? double(mx.x) - mn.x : 0.0;
    const double h = mx.y >= mn.y ? double(mx.y) - mn.y : 0.0;
    const double pw = platform::pixelsToTwips(Picture1->width());
    const double ph = platform::pixelsToTwips(Picture1->height());
    // The larger ratio wins so that both axes fit. In a preview of 3585 by 3285 twips, a part of
    // 4000 by 1000 units gives 1.227 and 0.335; 1.227 makes the view 4400 units wide, 200 spare on
    // each side.
    float scale = float(w * 1.1 / pw);
    if (float(h * 1.1 / ph) > scale)
        scale = float(h * 1.1 / ph);
    if (scale <= 0.2f)
        scale = 0.2f;
    // The limits hold the view between about 717 and 35850 units in width. A small part is not
    // blown up to fill the box, and of a wider one only the middle shows.
    if (scale >= 10.0f)
        scale = 10.0f;
    ViewScale = scale;
    const double sw = pw * double(ViewScale), sh = ph * double(ViewScale);
    Picture1->setScaleWidth(sw);
    Picture1->setScaleHeight(sh);
    // The difference is negative when the view is larger than the part, which moves the left edge
    // out by half of the spare width.
    Picture1->setScaleLeft(double(mn.x) + (w - sw) / 2);
    Picture1->setScaleTop(double(mn.y) + (h - sh) / 2);
}

void BuhinSetForm::PaintPreview()
{
    if (Layer < 0 || Layer >= CADModule::gCadPartCount)
        return;
    // The flag is cleared on the last line, after the previous part is reselected. The catch below
    // keeps a drawing error from skipping both steps.
    CADModule::SetPartHoldFlag(Layer);
    const int16_t prev = CADModule::SelectPart(Layer);
    Picture1->Cls();
    PrinterModule::SetTDClass(std::make_shared<TDClass>());
    try {
        CADModule::DrawSheetPart(*Picture1, Layer, 1.0f);
    } catch (const vb::RuntimeError&) {
        // What could be drawn of the part stays; the base line still shows.
    }
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    CADModule::GetPartExtent(Layer, mn, mx);
    if (mx.x >= mn.x && mx.y >= mn.y) {
        const double x1 = mn.x, y1 = mn.y, x2 = mx.x, y2 = mx.y;
        double x = x1, y = y1;
        // For an extent from (100, 0) to (500, 300) the base point is (100, 0) for 0, (100, 150)
        // for 1, (100, 300) for 2 and (300, 150) for 3. The line runs from there to the right edge
        // at x = 500.
        switch (BasePoint) {
        case 1: y = vb::RoundEven((y1 + y2) / 2); break;
        case 2: y = y2; break;
        case 3:
            x = vb::RoundEven((x1 + x2) / 2);
            y = vb::RoundEven((y1 + y2) / 2);
            break;
        default: break;
        }
        Picture1->setDrawWidth(1);
        Picture1->setDrawStyle(platform::vbSolid);
        Picture1->Line(x, y, x2, y, kRed);
        // The arrow head and the circle are measured in sheet units, so they look smaller on a
        // large part: 100 units are 500 twips at scale 0.2 but 10 at scale 10.
        Picture1->Line(x2 - 100, y - 50, x2, y, kRed);
        Picture1->Line(x2 - 100, y + 50, x2, y, kRed);
        Picture1->Circle(x, y, 40, kRed);
    }
    Picture1->Refresh();
    CADModule::SelectPart(prev);
    CADModule::ClearPartHoldFlag(Layer);
}

void BuhinSetForm::OnSSOption1Click(int index, int value)
{
    // A value of 0 leaves BasePoint alone, so only the option being switched on decides it.
    if (value != 0)
        BasePoint = int16_t(index);
    PaintPreview();
}

void BuhinSetForm::OnCommand1Click(int index)
{
    if (index == 0) {
        Register();
        return;
    }
    // ResultName is not cleared here, so a caller has to ask OK() before it uses GetFileName().
    Registered = false;
    hide();
}

void BuhinSetForm::Register()
{
    // The installed library stays as shipped: the dialog starts in the
    // user's copy of the folder, made now.
    const QString folder = Mode == 0 ? kFixtureFolder : Mode == 2 ? QStringLiteral("外構部品") : QStringLiteral("部品");
    QString ownFolder;
    try {
        ownFolder = DataFolderToWrite(folder);
    } catch (const vb::RuntimeError& e) {
        // The error's own description is preferred, with the general text for its number as the
        // fallback. The dialog stays open.
        vb::MsgBox(UserDataWriteFailure(QStringLiteral("図形"), folder,
                                        e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description()),
                   vb::vbCritical);
        return;
    }
    try {
        platform::CommonDialog dialog;
        // Makes a cancelled ShowSave throw, which leads to the catch at the end and skips the
        // saving.
        dialog.CancelError = true;
        dialog.InitDir = ownFolder;
        dialog.Filter = QStringLiteral("図面データ (*.qsp)|*.qsp");
        dialog.Flags = kSaveFlags;
        dialog.FileName = presetName_;
        dialog.ShowSave();
        const QString path = dialog.FileName;
        // Worked out before anything is written, so a refused fixture leaves no file behind. In
        // modes 1 and 2 an empty result is no error.
        const QString relative = relativeToFixtures(path);
        // A fixture keeps the name of its figure relative to the fixture
        // folder: one saved elsewhere could not be found again by it.
        if (Mode == 0 && relative.isEmpty()) {
            vb::MsgBox(QStringLiteral("備品の図形は「") + QDir::toNativeSeparators(ownFolder)
                           + QStringLiteral("」フォルダの中に登録してください。"),
                       vb::vbExclamation);
            return;
        }
        const int16_t prev = CADModule::SelectPart(Layer);
        CADModule::ClearCurrentSelection();
        // Hidden in modes 1 and 2, the check keeps its design value 0.
        const int32_t result = CADModule::SaveLibraryPartFile(path, Layer, BasePoint, int16_t(Check1->Value()));
        // Reselected before the result is examined, so a reported failure and a success both leave
        // the editor on its former part.
        CADModule::SelectPart(prev);
        if (result != 0) {
            vb::MsgBox(CADModule::LastPartFileError(), vb::vbCritical);
            ResultName.clear();
            return;
        }
        Registered = true;
        ResultName = relative;
        hide();
    } catch (const vb::RuntimeError&) {
        // A cancelled save dialog, or any other failure: the dialog stays.
    }
}
