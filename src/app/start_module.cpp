#include "app/start_module.h"

#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/app_globals.h"
#include "elements/fixtures/shitazu_module.h"
#include "model3d/builders/build_driver.h"
#include "plan/draw/plan_draw.h"
#include "app/command_line.h"
#include "app/make_all_3d_form.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "app/work_form.h"
#include "exchange/qsx_write_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/sumbnail_control.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/file_io.h"
#include "plan/model/grid_table.h"
#include "estimate/outline/design_summary.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "program/change_stamps.h"
#include "plan/model/area_table.h"
#include "plan/model/design_outline.h"
#include "estimate/formula/expr_module.h"
#include "estimate/sheet_module.h"
#include "plan/model/naikan_tables.h"
#include "print/sheet_page_services.h"
#include "program/settings_files.h"
#include "plan/model/user_settings.h"
#include "platform/vb/numeric_read.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/registry.h"
#include "platform/io/safe_file.h"
#include "platform/sys/process.h"
#include "platform/sys/single_instance.h"
#include "platform/vb/cp932.h"
#include "platform/sys/uihooks.h"
#include "exchange/shape_files.h"
#include "exchange/vrml_export.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "plan/model/interior_textures.h"
#include "sheets/editor/cad_form.h"

namespace StartModule {

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A folder named in the settings: `\` as '/', relative names below the
// program folder, then spelled as the file system has it ("" when missing).
QString settleFolder(const QString& value, const QString& programFolder)
{
    QString v = platform::toSlashes(value.trimmed());
    if (v.isEmpty())
        v = programFolder;
    if (!QDir::isAbsolutePath(v))
        v = joinPath(programFolder, v);
    QString expanded = CommonModule::ExpandPathNames(QDir::cleanPath(v));
    while (expanded.size() > 1 && expanded.endsWith(QLatin1Char('/')))
        expanded.chop(1);
    return expanded;
}

} // namespace

Folders ReadFolders(const QString& programFolder)
{
    Folders f;
    const QString ini = joinPath(programFolder, QStringLiteral("heimen.ini"));
    const QString data = CommonModule::GetIniString(kProgramTitle, QStringLiteral("DATA"), programFolder, ini);
    const QString text = CommonModule::GetIniString(kProgramTitle, QStringLiteral("TEXT"), programFolder, ini);
    f.data = settleFolder(data, programFolder);
    f.text = settleFolder(text, programFolder);
    try {
        QString temp = CommonETCModule::GetTempFolder();
        temp.chop(1);
        f.temp = CommonModule::ExpandPathNames(temp);
    } catch (const vb::RuntimeError&) {
        f.temp.clear();
    }
    return f;
}

QString DrawingsFolder()
{
    QString docs = CommonModule::GetDocumentsFolder(WorkForm::existing());
    // A fresh account may have no documents folder yet: take the platform's
    // answer (home when none is set) so the drawings folder can be made.
    if (docs.isEmpty())
        docs = platform::documentsFolder();
    if (docs.isEmpty())
        return QString();
    const QString folder = joinPath(docs, kProgramTitle + QStringLiteral("/図面"));
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

void ParseKabeAtu(const QString& text, int16_t& thickness, int16_t& half)
{
    int16_t t = 120;
    if (vb::IsNumeric(text)) {
        const double v = vb::Val(text);
        if (std::isfinite(v) && v > 0 && v <= 32767)
            t = vb::CInt(v);
    }
    thickness = t;
    half = int16_t(t / 2);
}

QString QuoteChainPath(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

ChainResult WriteChainFile(const QString& line)
{
    if (gTempFolder.isEmpty())
        return ChainResult::Failed;
    const QString text = line + QStringLiteral("\r\n");
    const QByteArray bytes = vb::toCp932(text);
    if (vb::fromCp932(bytes) != text) {
        vb::MsgBox(QStringLiteral("次のプログラムに渡せない文字がファイル名に含まれています。") + QStringLiteral("\r\n")
                       + line,
                   vb::vbExclamation, gAppTitle);
        return ChainResult::Refused;
    }
    if (platform::WriteWholeFile(joinPath(gTempFolder, QStringLiteral("chain.dat")), bytes) != 0)
        return ChainResult::Failed;
    return ChainResult::Written;
}

int RunPovRayHandOver(QString& path, int16_t mode)
{
    if (platform::FindInPath(QStringLiteral("povray")).isEmpty()) {
        vb::MsgBox(QStringLiteral("Pov－Rayがインストールされていません。"), vb::vbCritical, gAppTitle);
        return 1;
    }
    if (path.isEmpty()) {
        MakeAll3DForm& progress = MakeAll3DForm::instance();
        progress.show();
        int16_t all = 0;
        const bool built = progress.MakeAllData(all);
        MakeAll3DForm::unload();
        // The build has said why it stopped; a part of the house is not
        // handed over as the house.
        if (!built)
            return 1;
        path = gVozurFolder + QStringLiteral("/povray.tdd");
        if (!TDXModule::SaveShapeFile(path))
            return 1;
    }
    if (mode == 2)
        return -1;
    if (WriteChainFile(QStringLiteral("\\rendbay\\velkor.exe -tdd ") + QuoteChainPath(path)) != ChainResult::Written)
        return 1;
    return 0;
}

int RunQsxConversion(int16_t jpegMode)
{
    // The drawing comes first; one that cannot be read is not exported.
    const QString cmdFile = gCmdFile.trimmed();
    if (cmdFile.isEmpty() || !planServices().ReadDrawingFile(cmdFile, true))
        return 1;
    QSXWriteForm& form = QSXWriteForm::instance();
    form.SetJPGMode(jpegMode);
    const QString sunpou = vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"),
                                          QStringLiteral("DispHeimenSunpou"), QStringLiteral("-1"));
    form.SetDispSunpou(vb::Val(sunpou) != 0 ? -1 : 0);
    form.show();
    form.SetMessage(QStringLiteral("変換準備中です..."));
    form.WriteData();
    while (!form.IsDone())
        QCoreApplication::processEvents();
    const bool ok = form.Succeeded();
    const QString failure = form.Failure();
    QSXWriteForm::unload();
    // Files that were not all written are not handed on; the user learns
    // which one failed.
    if (!ok) {
        vb::MsgBox(failure, vb::vbExclamation, gAppTitle);
        return 1;
    }
    const QString d = cmdFile.left(std::max<qsizetype>(cmdFile.size() - 4, 0));
    if (WriteChainFile(QStringLiteral("\\corvex.exe ") + QuoteChainPath(d + QStringLiteral(".qsx")))
        != ChainResult::Written)
        return 1;
    return 0;
}

void ClearTempCache()
{
    KillFileQuiet(gTempFolder + QStringLiteral("/texture.dat"));
    KillFileQuiet(gTempFolder + QStringLiteral("/Bihin.dat"));
}

void KillFileQuiet(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

QString CutAtNul(const QString& text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void EmptyHook() {}

bool ExpandCompressedDrawing(QString& cmdFile, const QString& tempFolder)
{
    if (!cmdFile.right(4).toLower().endsWith(QLatin1String(".qs_")))
        return true;
    const QString source = cmdFile;
    const QString temp = joinPath(tempFolder, QStringLiteral("%temp.qsz"));
    const QString failed = QStringLiteral("「") + source + QStringLiteral("」は読み込むことができません。");
    if (tempFolder.isEmpty() || CommonModule::ExpandCompressedFile(source, temp) < 0) {
        KillFileQuiet(temp);
        vb::MsgBox(failed, vb::vbCritical, gAppTitle);
        return false;
    }
    // What came out must read as a drawing before it may take a drawing's
    // name (and perhaps replace one). The reader tells the user when it does
    // not; the program goes on with a new drawing, writing nothing.
    if (!FileIOModule::ReadDrawingFile(temp, -1, source)) {
        KillFileQuiet(temp);
        cmdFile.clear();
        return true;
    }
    QString target = source;
    target[target.size() - 1] = QLatin1Char('z');
    if (QFileInfo::exists(target)) {
        const int answer = vb::MsgBox(QStringLiteral("「") + target
                                          + QStringLiteral("」は既にあります。展開した図面で置き換えますか?"),
                                      vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton2, gAppTitle);
        if (answer != vb::vbYes) {
            // The user asked for this drawing: open the one that is there.
            KillFileQuiet(temp);
            cmdFile = target;
            return true;
        }
    }
    // Written beside the target and renamed over it (the temporary folder may
    // be another file system), so the old drawing stays whole until the new
    // one is complete.
    int error = vb::ErrDeviceIO;
    {
        QFile in(temp);
        if (in.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = in.readAll();
            if (in.error() == QFileDevice::NoError)
                error = platform::WriteWholeFile(target, bytes);
        }
    }
    KillFileQuiet(temp);
    if (error != 0) {
        vb::MsgBox(failed + QLatin1Char('\n') + vb::errorDescription(error), vb::vbCritical, gAppTitle);
        return false;
    }
    cmdFile = target;
    return true;
}

QString WorkingDatabasePath()
{
    // The drawing's estimate rows are written into the database while the
    // program runs: it works on the user's own copy, never the installed one.
    const QString name = QStringLiteral("qs_Engine3.mfl");
    try {
        return DataFileToWrite(name);
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(UserDataWriteFailure(QStringLiteral("見積データベース"), name,
                                        e.description().isEmpty() ? vb::errorDescription(e.number())
                                                                  : e.description())
                       + QStringLiteral("\n見積の変更は保存されません。"),
                   vb::vbExclamation, gAppTitle);
        return DataFileToRead(name);
    }
}

void AppInit()
{
    const QString heimen = DataHeimenIniPath();
    // 1. Folder-tree caches: cleared once, or at every start with "every".
    const QString clear = CommonModule::GetIniString(QStringLiteral("Program"), QStringLiteral("ClearCache"),
                                                     QString(), heimen);
    if (!clear.isEmpty()) {
        // On a read-only install the key cannot be taken out: the user's own
        // settings remember that this installed file's request was done.
        const QString stamp = clear + QLatin1Char(' ')
                              + QFileInfo(heimen).lastModified().toUTC().toString(Qt::ISODateWithMs);
        const bool once = clear != QLatin1String("every");
        if (!once || GetHeimenSetting(QStringLiteral("Program"), QStringLiteral("ClearCacheDone"), QString()) != stamp) {
            ClearTempCache();
            if (once
                && !platform::DeletePrivateProfileKey(QStringLiteral("Program"), QStringLiteral("ClearCache"), heimen))
                SaveHeimenSetting(QStringLiteral("Program"), QStringLiteral("ClearCacheDone"), stamp);
        }
    }
    // 2-4.
    gDataFolderLong = CommonModule::ExpandPathNames(gDataFolder);
    // A damaged data file is reported and skipped: it must not stop the start.
    auto load = [](const QString& what, const auto& step) {
        try {
            step();
        } catch (const vb::RuntimeError& e) {
            vb::MsgBox(what + QStringLiteral(" を読み込めませんでした。\n")
                           + (e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description()),
                       vb::vbExclamation, gAppTitle);
        } catch (const std::exception& e) {
            vb::MsgBox(what + QStringLiteral(" を読み込めませんでした。\n") + QString::fromLocal8Bit(e.what()),
                       vb::vbExclamation, gAppTitle);
        }
    };
    load(gDataFolder + QStringLiteral("/keisan.txt"), [] { ExprModule::LoadFormulaFiles(); });
    load(gDataFolder + QStringLiteral("/grid.txt"), [] { CommonVozurModule::LoadGridTable(); });
    gMasterDBPath = WorkingDatabasePath();
    load(gMasterDBPath, [] { SheetModule::OpenSheetDatabase(); });
    load(gDataFolder + QStringLiteral("/bihin.txt"), [] { BihinModule::LoadBihinTxt(); });
    // 5.
    ParseKabeAtu(CommonModule::GetIniString(QStringLiteral("Default"), QStringLiteral("Kabeatu"),
                                            QStringLiteral("120"), heimen),
                 gKabeAtu[0], gKabeAtu[1]);
    // The user's own choice first (the options write it there).
    gJyousuuExpr = GetHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString());
    gRoomFont = GetHeimenSetting(QStringLiteral("Default"), QStringLiteral("RoomFont"), QString());
    // 6.
    FileIOModule::InitDrawingData();
    CommonModule::InitHypotTable();
    SumbnailControl::RegisterClass();
}

namespace {
int16_t optionInt(const QString& section, const QString& key)
{
    const QString v = CommonModule::GetIniString(section, key, QStringLiteral("0"), DataHeimenIniPath());
    const double d = vb::ValOrInfinity(v);
    if (!std::isfinite(d) || d < -32768.5 || d > 32767.5)
        return 0;
    return vb::CInt(d);
}
} // namespace

namespace {
// What a second start hands the running program: a plain drawing to open,
// else only the wish to see its window. The conversions and the remodel
// start run on their own, and a compressed drawing needs the expansion of a
// start of its own.
platform::LocalMessage SecondStartMessage(const VozurCommandLine& cl)
{
    const QString drawing = cl.drawing.trimmed();
    if (drawing.isEmpty() || cl.qsxConversion || cl.povMode != 0 || cl.shitaQSZ
        || drawing.toLower().endsWith(QLatin1String(".qs_")))
        return {QStringLiteral("activate"), {}};
    // The running program has another current folder: the name goes over in
    // full.
    return {QStringLiteral("open"), QFileInfo(drawing).absoluteFilePath().toUtf8()};
}
} // namespace

namespace {

// A remodel start: the drawing becomes the base of the new plan and takes
// the property settings another program left in the current folder.
void StartRemodel(VozurForm& form)
{
    form.CmdRemodel();
    SekkeiGaiyoForm& outline = SekkeiGaiyoForm::instance();
    outline.DataClear();
    CommonETCModule::ReadDrawingSettings(QDir::currentPath() + QStringLiteral("/物件.qsd"));
    outline.DataLoad();
    outline.Command1_Click(0);
    SekkeiGaiyoForm::unload();
    CommonModule::BumpChangeStamp(39);
}

} // namespace

int Main(const QString& commandLine, const StartOptions& options)
{
    PrinterModule::InstallPageRendererServices();
    Make3DModule::InstallBuildDriver();
    TDXModule::InstallShapeReaders();
    VRMLModule::InstallPersExports();
    CADForm::InstallElevationPrint();
    QCoreApplication::processEvents();
    const QString programFolder =
        options.programFolder.isEmpty() ? platform::programFolder() : options.programFolder;
    // 1.
    const Folders folders = ReadFolders(programFolder);
    gDataFolder = folders.data;
    gTextFolder = folders.text;
    gTempFolder = folders.temp;
    // 2.
    gTateguModifyOption = optionInt(QStringLiteral("Tategu"), QStringLiteral("WModify"));
    gBihinModifyOption = optionInt(QStringLiteral("Bihin"), QStringLiteral("SModify"));
    // 3-5.
    const VozurCommandLine cl = ParseCommandLine(commandLine);
    gDebug = cl.debug ? -1 : 0;
    if (cl.textFolder)
        gTextFolder = *cl.textFolder;
    gNoTateguModel = cl.noTateguModel ? -1 : 0;
    gCmdFile = cl.drawing;
    WorkForm& work = WorkForm::instance();
    if (cl.debugAlone)
        work.show();
    // 6. Single instance.
    if (options.singleInstance) {
        static platform::SingleInstance* instance = nullptr;
        if (!instance) {
            const platform::LocalMessage message = SecondStartMessage(cl);
            auto* candidate = new platform::SingleInstance(QStringLiteral("vozur"), QCoreApplication::instance());
            const auto r = candidate->start(message);
            if (r == platform::SingleInstance::StartResult::Secondary) {
                // A drawing the running program took over opens there (or
                // that program says why not); anything else is refused.
                const bool handedOver = candidate->delivered() && message.kind == QLatin1String("open");
                delete candidate;
                if (handedOver)
                    return 0;
                vb::MsgBox(QStringLiteral("複数の図面を起動することはできません。"), vb::vbExclamation, kProgramTitle);
                // A start that was asked for work (a conversion, a drawing)
                // and did none failed: whoever started it must not take the
                // missing result for done. A bare start only wanted the
                // program, which is already up.
                const bool askedForWork = cl.qsxConversion || cl.povMode != 0 || cl.shitaQSZ
                                          || !cl.drawing.trimmed().isEmpty();
                return askedForWork ? 1 : 0;
            }
            instance = candidate;
            // Without a lock or a socket the program still runs, alone.
            if (r == platform::SingleInstance::StartResult::Failed || !instance->isListening())
                std::fprintf(stderr, "vozur: %s\n", qPrintable(instance->errorString()));
            QObject::connect(instance, &platform::SingleInstance::messageReceived, &work,
                             [](const platform::LocalMessage& m) {
                                 if (WorkForm* w = WorkForm::existing())
                                     w->OnLocalMessage(m);
                             });
        }
    }
    // 7. Title and drawings folder.
    gVozurFolder = QDir::currentPath();
    gAppTitle = CommonModule::GetIniString(QStringLiteral("Program"), QStringLiteral("AppTitle"), kProgramTitle,
                                           gDataFolder + QStringLiteral("/Vozur.dat"));
    vb::SetAppTitle(gAppTitle);
    if (gCmdFile.trimmed().isEmpty() || gDebug) {
        const QString drawings = DrawingsFolder();
        if (!drawings.isEmpty()) {
            gVozurFolder = drawings;
            QDir::setCurrent(drawings);
        }
    }
    // 8. POV-Ray hand-over of a 3D model file.
    if (cl.povMode != 0 && gCmdFile.trimmed().toLower().endsWith(QLatin1String(".tdd"))) {
        QString tdd = gCmdFile.trimmed();
        return RunPovRayHandOver(tdd, int16_t(cl.povMode));
    }
    // 9. Compressed drawing.
    if (!ExpandCompressedDrawing(gCmdFile, gTempFolder))
        return 1;
    // 10-11.
    AppInit();
    gViewScaleX = gViewScaleY = 27.0;
    CommonETCModule::ApplyCurrentGrid();
    try {
        CommonETCModule::LoadDefaultExteriorTextures();
    } catch (const vb::RuntimeError&) {
    }
    NaikanModule::LoadInteriorTextureSettings();
    // 12. Conversion modes.
    if (cl.qsxConversion)
        return RunQsxConversion(cl.jpeg ? -1 : 0);
    if (cl.povMode != 0) {
        // The model is built from the drawing: it is read first, as for the
        // QSX conversion, and one that cannot be read is not handed over.
        const QString cmdFile = gCmdFile.trimmed();
        if (!cmdFile.isEmpty() && !planServices().ReadDrawingFile(cmdFile, true))
            return 1;
        QString none;
        return RunPovRayHandOver(none, int16_t(cl.povMode));
    }
    // 13. The plan window (its load opens the drawing).
    VozurForm& form = VozurForm::instance();
    ShitazuModule::InitShitazu(gVozurFolder);
    form.SetupMainMenus();
    if (gDebug) {
        form.mnu(QStringLiteral("mnuDispKonkyo")).setVisible(true);
        form.mnu(QStringLiteral("mnuDebugCad")).setVisible(true);
    }
    // 14.
    const bool withDrawing = !gCmdFile.trimmed().isEmpty();
    if (!withDrawing) {
        // The rows of the last drawing of an earlier run are no part of this one.
        FileIOModule::ClearSheetRowsForNewDrawing();
        form.initDir = gVozurFolder;
        try {
            CommonModule::RefreshDesignSummary();
        } catch (...) {
        }
    }
    if (cl.gaikouMenu)
        form.mnu(QStringLiteral("mnuGaikouPattern")).setVisible(true);
    form.mnu(QStringLiteral("mnuNaikanPersSetting")).setVisible(true);
    // 15.
    form.gDrawLevel = -1;
    if (options.show)
        form.showMaximized();
    QCoreApplication::processEvents();
    --form.gDrawLevel;
    if (withDrawing) {
        form.CmdDispFit();
        form.button(QStringLiteral("kSelect")).setValue(platform::tbrPressed);
        form.cmdSelect();
    } else {
        form.button(QStringLiteral("kInputRoom")).setValue(platform::tbrPressed);
        form.CmdInputRoom();
    }
    form.gDrawLevel = 0;
    // 16.
    if (cl.shitaPic) {
        ShitazuModule::ShowShitazu(1, 0, true);
        form.mnu(QStringLiteral("mnuDispShitazu")).setChecked(true);
    }
    if (cl.shitaQSZ)
        StartRemodel(form);
    // 17.
    form.DrawVozur();
    if (gDebug && !withDrawing)
        form.CmdNewFile();
    return -1;
}

} // namespace StartModule
