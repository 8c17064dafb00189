// The perspective window's saves: the picture through the image save
// dialog, the model as a 3D file, and the hand-over of the view to POV-Ray.
#include <algorithm>
#include <cmath>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/render_values.h"
#include "model3d/store/texture_maps.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/sys/process.h"
#include "platform/ui/comctl.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "print/preview/preview_vozur_form.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "views/pers_exports.h"
#include "views/pers_form.h"
#include "views/pers_save_form.h"
#include "views/povray_scene.h"

namespace {

const QString kSaveFailed = QStringLiteral("ファイルの保存に失敗しました：");

// POV-Ray's own settings file, and the backup the hand-over keeps of it
// while the picture frame lines are in it.
struct PovRayIni {
    QString ini, bak;
    bool edited = false;
    bool created = false;   // there was none: the restore removes it

    PovRayIni()
    {
        const QString folder = QDir::homePath() + QStringLiteral("/.povray/3.7");
        ini = folder + QStringLiteral("/povray.ini");
        bak = folder + QStringLiteral("/povray.bak");
    }

    void edit(const PovRayFrame& f)
    {
        edited = true;
        if (QFile::exists(ini)) {
            // A backup left by an earlier hand-over is the user's file.
            if (QFile::exists(bak)) {
                QFile::remove(ini);
                QFile::rename(bak, ini);
            }
            QFile::copy(ini, bak);
        } else {
            QDir().mkpath(QFileInfo(ini).absolutePath());
            created = true;
        }
        QFile file(ini);
        if (!file.open(QIODevice::Append))
            return;
        // POV-Ray counts columns and rows from 1 and takes both ends; the
        // frame counts from 0 and ends before c2, r2.
        const QString lines = QStringLiteral("Start_Column=%1\r\nStart_Row=%2\r\nEnd_Column=%3\r\nEnd_Row=%4\r\n")
                                  .arg(int64_t(f.c1) + 1)
                                  .arg(int64_t(f.r1) + 1)
                                  .arg(f.c2)
                                  .arg(f.r2);
        file.write(lines.toLatin1());
    }

    void restore()
    {
        if (!edited)
            return;
        edited = false;
        if (QFile::exists(bak)) {
            QFile::remove(ini);
            QFile::rename(bak, ini);
        } else if (created) {
            QFile::remove(ini);
        }
    }
};

// The converter that turns the scene into a POV-Ray render, beside its
// viewer settings.
QString converterFolder() { return gDataFolder + QStringLiteral("/Rendbay"); }

} // namespace

// ---- picture and 3D file ---------------------------------------------------------

void PersForm::SaveBMP()
{
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    try {
        PersSaveForm& dlg = PersSaveForm::instance();
        dlg.PersMode();
        dlg.setPic(Picture2);
        dlg.showModal();
    } catch (...) {
    }
    try {
        PersSaveForm::unload();
    } catch (...) {
    }
    // The dialog rendered into its own picture: the view goes back as it was.
    TDModule::ApplyViewSettings(Picture2, rec);
}

void PersForm::PrintPreview()
{
    TDModule::RequestRenderAbort();
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    const QImage picture = Picture2->Image().copy();
    PreviewVozurForm& f = PreviewVozurForm::instance();
    // Mode 2 takes the renderer's view as it is now: this window's camera.
    f.SetMode(2);
    // The picture at the screen's size on paper, made smaller where it would
    // not fit the printable area.
    const double tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
    const double w = std::max(1, picture.width()) * tpx, h = std::max(1, picture.height()) * tpy;
    double k = std::min(32767.0 / w, 32767.0 / h);
    if (f.PrintWidth > 0 && f.PrintHeight > 0)
        k = std::min({k, double(f.PrintWidth) / w, double(f.PrintHeight) / h});
    k = std::min(k, 1.0);
    const int pw = std::max(1, int(std::floor(w * k / tpx))), ph = std::max(1, int(std::floor(h * k / tpy)));
    const QImage shown = picture.isNull() ? picture
                                          : picture.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    f.SetPersBound(0, 0, int16_t(pw * tpx), int16_t(ph * tpy), shown);
    // The page opens with the view on it; パース takes it off.
    f.ViewShow = int16_t(f.ViewShow | f.ViewBit[4]);
    f.showModal();
    PreviewVozurForm::unload();
    TDModule::ApplyViewSettings(Picture2, rec);
}

void PersForm::SaveVRML()
{
    CommonDialog1.CancelError = true;
    // The exterior parts ship in the data folder, which stays as shipped: a
    // part the user saves goes to the user's copy of that folder.
    const QString partsFolder = QStringLiteral("外構部品");
    try {
        CommonDialog1.InitDir = DataFolderToWrite(partsFolder);
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(UserDataWriteFailure(QStringLiteral("3D部品"), partsFolder,
                                        e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description()),
                   vb::vbCritical | vb::vbOKOnly);
        return;
    }
    CommonDialog1.Filter = QStringLiteral("TDB(*.tdb)|*.tdb|VRML (*.wrl)|*.wrl|qs3 (*.qs3)|*.qs3|tdd (*.tdd)|*.tdd|");
    CommonDialog1.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY;
    try {
        CommonDialog1.ShowSave();
    } catch (const vb::RuntimeError&) {
        return;
    }
    // The part pickers list models by their extension, and the readers
    // take a file's kind from it: a name is never saved without the
    // extension of what it holds. A known extension typed by the user
    // chooses the type; otherwise the chosen type adds its own.
    static const QStringList kTypeExtensions{QStringLiteral("tdb"), QStringLiteral("wrl"), QStringLiteral("qs3"),
                                             QStringLiteral("tdd")};
    QString path = CommonDialog1.FileName;
    if (path.isEmpty())
        return;
    int type = std::clamp(CommonDialog1.FilterIndex, 1, int(kTypeExtensions.size()));
    const qsizetype typed = kTypeExtensions.indexOf(QFileInfo(path).suffix().toLower());
    if (typed >= 0) {
        type = int(typed) + 1;
    } else {
        if (!path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.');
        path += kTypeExtensions[type - 1];
        // The dialog asked about the name as typed; a file under the
        // longer name is asked about here.
        if (QFileInfo::exists(path)
            && vb::MsgBox(QFileInfo(path).fileName() + QStringLiteral(" は既に存在します。\n上書きしますか？"),
                          vb::vbExclamation | vb::vbYesNo)
                   != vb::vbYes)
            return;
    }
    // The next save opens on the type and the name this one wrote.
    CommonDialog1.FilterIndex = type;
    CommonDialog1.FileName = path;
    const bool vrml = type == 2;
    const PersExportCalls& calls = PersExports();
    bool written = false;
    try {
        if (vrml) {
            // The VRML writer has no message of its own; it raises with the
            // cause when the file cannot be written.
            written = calls.WriteVrml && calls.WriteVrml(path);
            if (!written)
                vb::MsgBox(kSaveFailed + path, vb::vbCritical | vb::vbOKOnly);
        } else if (calls.SaveShapeFile) {
            calls.SaveShapeFile(path);
        } else {
            vb::MsgBox(kSaveFailed + path, vb::vbCritical | vb::vbOKOnly);
        }
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(kSaveFailed + path + QStringLiteral("\n")
                       + (e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description()),
                   vb::vbCritical | vb::vbOKOnly);
    }
}

// ---- POV-Ray ------------------------------------------------------------------------

QString PersForm::CutAtNull(const QString& text)
{
    const qsizetype n = text.indexOf(QChar(0));
    return n < 0 ? text : text.left(n);
}

QString PersForm::GetPovRayPath() { return CutAtNull(platform::FindInPath(QStringLiteral("povray"))); }

void PersForm::SetPovRayMode()
{
    mPovRayMode = -1;
    gAbMode = -1;
    setCaption(QStringLiteral("PovRay出力"));
}

void PersForm::SetLastEnv() { TDModule::ApplyViewSettings(nullptr, mLastEnv); }

bool PersForm::RunAndWait(const QString& tail, const QStringList& arguments, const QString& note)
{
    const QString wanted = gDataFolder + QLatin1Char('/') + tail;
    const std::optional<QString> program = platform::findIgnoringCase(wanted);
    platform::Process process;
    if (!program || !QFileInfo(*program).isFile() || !process.start(*program, arguments)) {
        show();
        const QFileInfo where(wanted);
        QString text = QStringLiteral("プログラムが見つかりません：%1\n探した場所：%2")
                           .arg(where.fileName(), QDir::toNativeSeparators(where.absolutePath()));
        if (!note.isEmpty())
            text += QStringLiteral("\n\n") + note;
        vb::MsgBox(text, vb::vbCritical);
        return false;
    }
    QCoreApplication::processEvents();
    while (process.exitCode() == platform::STILL_ACTIVE) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    show();
    activateWindow();
    return true;
}

void PersForm::PovOutClick()
{
    TDModule::RequestRenderAbort();
    RestoreView0();
    platform::ToolbarButton& button = Toolbar1->Buttons(QStringLiteral("kPovOut"));
    button.setEnabled(false);
    mLastEnv = PersViewModule::GetPersViewCamera(0);
    try {
        SCNFileOut();
    } catch (...) {
    }
    button.setEnabled(true);
}

void PersForm::SCNFileOut()
{
    const QString pov = GetPovRayPath();
    if (pov.isEmpty()) {
        vb::MsgBox(QStringLiteral("POV-Rayがインストールされていません。"), vb::vbCritical);
        return;
    }
    const int16_t vw = gTDViewport.x2, vh = gTDViewport.y2;
    PovRayOptions options;
    options.width = float(vw);
    options.height = float(vh);
    const PersExportCalls& calls = PersExports();
    if (calls.AskPovRayOptions)
        calls.AskPovRayOptions(this, options);
    if (!options.ok)
        return;
    const float w = options.width, h = options.height;

    // The files are written under a temporary name and renamed, so a failed
    // write leaves the last hand-over's files whole; without the model there
    // is nothing to hand over.
    const QString tdd = gVozurFolder + QStringLiteral("/povray.tdd");
    const QString scn = gVozurFolder + QStringLiteral("/povray.scn");
    if (!calls.SaveShapeFile || !calls.SaveShapeFile(tdd)) {
        vb::MsgBox(QStringLiteral("必要なファイルが作成できませんでした。"), vb::vbCritical);
        return;
    }

    PovRayScene scene;
    scene.tddPath = tdd;
    scene.scnPath = scn;
    const double yaw = gTDViewAngle;
    PovRayCamera(yaw, gTDViewPitch, {gTDCameraX, gTDCameraHeight, gTDCameraY}, gTDEyeDistance, gTDSoftShading != 0,
                 gTDViewScale, scene.eyeOffset, scene.lookAt);
    const double lx = gTDLightVector[0], ly = gTDLightVector[1], lz = gTDLightVector[2];
    std::array<float, 3> sun{float(lx), float(ly), float(lz)};
    if (gTDLightMode == 0)
        sun = {float(std::cos(yaw) * lx - std::sin(yaw) * lz), float(ly), float(std::sin(yaw) * lx + std::cos(yaw) * lz)};
    for (int k = 0; k < 3; ++k)
        scene.sunPosition[std::size_t(k)] = sun[std::size_t(k)] * 100;

    const PovRayFrame frame = PovRayPictureFrame(vw, vh, gTDScreenCenterX, gTDScreenCenterY, w, h);
    const bool full = options.backType == 0 || options.backType == 3;
    PovRayIni povIni;
    if (!full)
        povIni.edit(frame);

    const QString viewer = converterFolder() + QStringLiteral("/imageviewer.ini");
    const QString section = QStringLiteral("PovRay");
    platform::WritePrivateProfileString(section, QStringLiteral("path"), gVozurFolder, viewer);
    const QString area = full ? QStringLiteral("%1,%2,%3,%4").arg(frame.c1).arg(frame.r1).arg(frame.c2).arg(frame.r2)
                              : QStringLiteral("%1,0,%2,%3").arg(frame.c1).arg(frame.c2).arg(int64_t(frame.r2) - frame.r1);
    platform::WritePrivateProfileString(section, QStringLiteral("area"), area, viewer);
    platform::WritePrivateProfileString(section, QStringLiteral("BackImage"),
                                        options.backType == 3 ? mBackFile : QString(), viewer);

    scene.programFolder = platform::programFolder();
    scene.povrayPath = pov;
    const double pi = 4 * std::atan(1.0);
    const double focal = vw != 0 ? double(w) / vw * gTDViewScale : 0.0;
    scene.angle = focal != 0 ? 2 * std::atan((double(frame.W) / 2) / focal) * 180 / pi : 0.0;
    scene.width = frame.W;
    scene.height = frame.H;
    scene.rendMode = options.rendMode;
    scene.quality = options.quality;
    scene.fullPicture = full;
    scene.back1 = options.back1;
    scene.back2 = options.back2;
    scene.groundOn = gTDGroundOn != 0;
    const QString ground = gTextureTable.ubound() >= 4 ? gTextureTable[4] : QString();
    scene.groundFile = gTextFolder + QLatin1Char('/') + ground;
    const int16_t map = TDModule::RegisterTextureMap(ground, QString(), 0);
    if (const TextureMapRec* rec = gTDTextureMap.find(map)) {
        scene.groundU = rec->sizeX / 1000.0;
        scene.groundV = rec->sizeY / 1000.0;
    }
    scene.lampPower = options.matLightPower;
    scene.ambient = options.ambient;
    scene.sunColor = options.sun;
    scene.softShadow = options.softShadow != 0;
    scene.sunPower = options.sunLightPower;

    // The scene file: a name the code page cannot hold would reach the
    // converter as another file, so it fails like a file that cannot be made.
    const QString text = PovRaySceneText(scene);
    const QByteArray bytes = vb::toCp932(text);
    int error = vb::fromCp932(bytes) == text ? 0 : int(vb::ErrBadFileNameOrNumber);
    if (error == 0)
        error = platform::WriteWholeFile(scn, bytes);
    if (error != 0) {
        povIni.restore();
        vb::MsgBox(vb::errorDescription(error), vb::vbCritical);
        show();
        return;
    }

    RestoreView0();
    gTDDibMode = Toolbar7->Buttons(QStringLiteral("nowire")).Value() == platform::tbrPressed ? -1 : 0;
    RunAndWait(QStringLiteral("Rendbay/Velkor"), {QStringLiteral("-scn"), scn, QStringLiteral("/Render")},
               QStringLiteral("レンダリング用のファイルは次のフォルダーにあります：\n%1\n（povray.tdd、povray.scn）")
                   .arg(QDir::toNativeSeparators(gVozurFolder)));
    povIni.restore();
    show();
}
