// Loading and saving whole shapes by extension, and the hand-over of the
// readers to the builders.
#include "exchange/shape_files.h"
#include "exchange/file_tdb_class.h"

#include <QFile>
#include <QFileInfo>

#include "exchange/tdb_records.h"
#include "model3d/store/shape_readers.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace TDXModule {

namespace {

// The readers share one set of global import buffers, so a second load begun during the first
// would reset them under it. LoadShapeFile sets and checks this flag; the calls installed for the
// builders that go straight to a reader do not.
bool gLoading = false;

// Errors raised with a number alone have no text of their own, so the standard text of that number
// stands in.
QString describe(const vb::RuntimeError& e)
{
    return e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
}

QByteArray readWhole(const QString& path)
{
    // The kind is checked before opening: a pipe would block the open and a
    // device never end.
    const QFileInfo info(path);
    // Existence is tested first so that a missing file and a path that is not a regular file give
    // different errors.
    if (!info.exists())
        throw vb::RuntimeError(vb::ErrFileNotFound);
    if (!info.isFile())
        throw vb::RuntimeError(vb::ErrPathFileAccess, QStringLiteral("通常のファイルではありません"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess);
    QByteArray bytes = f.readAll();
    // readAll returns what it got even when the device fails midway; without this test a truncated
    // shape would go to the parser.
    if (f.error() != QFileDevice::NoError)
        throw vb::RuntimeError(vb::ErrDeviceIO);
    return bytes;
}

// A model the build could not read: named once when the build ends.
void noteUnreadable(const QString& path, const vb::RuntimeError& e) { NoteUnreadableModel(path, describe(e)); }

void readBinary(const QString& path, int16_t owner, uint32_t mask)
{
    platform::BinaryReader r = platform::BinaryReader::openFile(path);
    // The shape goes in as it is stored: at the origin, without a turn, at scale 1.
    ReadTdbFile(r, owner, TDVertex{}, 0.0f, 0, 0, 1.0f, 1.0f, 1.0f, mask);
}

} // namespace

bool LoadShapeFile(const QString& path, float& scale, const QString& ext, int16_t skipTextures, int16_t owner)
{
    // A null string stands for success until the end of the function, so every failure has to put
    // text in here.
    QString failure;
    if (gLoading) {
        failure = QStringLiteral("読み込み中の形状ファイルがあります");
    } else {
        gLoading = true;
        // The reset records the present vertex count as the base for imported points, so it must
        // come before a reader adds its first point.
        ResetImportBuffers();
        // Any non-zero argument becomes -1, the flag's one "on" value; the flag is put back to 0
        // after the load.
        gImportNoTexture = skipTextures ? -1 : 0;
        const QString kind = ext.toLower();
        try {
            if (kind == QLatin1String("tdd")) {
                // Replacing the last letter turns "room.tdd" into "room.tdb". Such a binary twin
                // is preferred even when the text file exists.
                const QString twin = path.left(path.size() - 1) + QLatin1Char('b');
                // For an empty path the twin's name would be just "b", and a file of that name in
                // the current folder would be loaded.
                if (!path.isEmpty() && QFileInfo(twin).isFile())
                    readBinary(twin, owner, 0);
                else
                    ReadTddFile(readWhole(path), owner, TDVertex{}, 0.0f, 0, 0, 1.0f, 1.0f, 1.0f);
            } else if (kind == QLatin1String("tdb")) {
                readBinary(path, owner, 0);
            } else if (kind == QLatin1String("tds")) {
                readBinary(path, owner, kTdsTagMask);
            } else if (kind == QLatin1String("qs3")) {
                // Of these readers only qs3 and 3dv use the scale, and they may change the
                // caller's variable: a value too near zero becomes 1.
                ReadQs3File(readWhole(path), scale, TDVertex{}, 0.0f, owner);
            } else if (kind == QLatin1String("3dv")) {
                Read3dvFile(readWhole(path), scale);
            } else if (kind == QLatin1String("dxf")) {
                ReadDxfFile(path);
            } else if (kind == QLatin1String("wrl")) {
                ReadWrlFile(readWhole(path));
            } else if (kind == QLatin1String("obj")) {
                ReadObjFile(path);
            }
        } catch (const vb::RuntimeError& e) {
            failure = describe(e);
        }
        // Reached after a success and after a caught error alike, and before the message box
        // opens, so a later load is not refused and textures are not skipped by accident.
        gImportNoTexture = 0;
        gLoading = false;
    }
    if (failure.isNull())
        return true;
    vb::MsgBox(path + QStringLiteral("の読み込みでエラーが発生しました\r\n") + failure, vb::vbCritical);
    return false;
}

bool SaveShapeFile(const QString& path)
{
    // Four characters are compared, dot included: a name ending in "tdd" without the dot is
    // written as qs3.
    const QString kind = path.right(4).toLower();
    try {
        if (kind == QLatin1String(".tdd")) {
            // The content is complete in memory before the file is touched, so an error while
            // building it costs nothing on disk.
            const QByteArray bytes = WriteTddFile();
            const int err = platform::WriteWholeFile(path, bytes);
            if (err != 0)
                throw vb::RuntimeError(err);
        } else if (kind == QLatin1String(".tdb")) {
            platform::BinaryWriter w = platform::BinaryWriter::createFile(path);
            WriteTdbFile(w, 0);
            // The file is put in place by the commit; an error raised in WriteTdbFile skips it and
            // the old file stays.
            w.commit();
        } else {
            // WriteQs3File raises an error for a model beyond its 16-bit counts, which ends in the
            // message below with nothing written.
            const QByteArray bytes = WriteQs3File();
            const int err = platform::WriteWholeFile(path, bytes);
            if (err != 0)
                throw vb::RuntimeError(err);
        }
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(QStringLiteral("エラーが発生しました\r\n") + describe(e), vb::vbCritical);
        return false;
    }
    return true;
}

void InstallShapeReaders()
{
    ShapeReaderCalls& c = ShapeReaders();
    // The scale arrives by value, so a correction made by the reader ends with this call. The
    // owner is not passed on and takes its default of 0.
    c.LoadShapeFile = [](const QString& path, float scale, const QString& kind, int16_t flag, bool option) {
        (void)option;
        return LoadShapeFile(path, scale, kind, flag);
    };
    InstallPartFilePlacement();
    c.LoadTategu3D = [](const QString& path, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                        int32_t pivotY, float scaleX, float scaleH, float scaleY, int16_t mirror) {
        // The builder goes on with the house when a fitting model fails.
        try {
            LoadTategu3D(readWhole(path), owner, position, angle, pivotX, pivotY, scaleX, scaleH, scaleY, mirror);
        } catch (const vb::RuntimeError&) {
        }
    };
    c.ReadTddFile = [](const QString& path, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                       int32_t pivotY, float scaleX, float scaleH, float scaleY) {
        // The builders get false and the file is noted for the end of the build, instead of a
        // message box for each model as in LoadShapeFile.
        try {
            ReadTddFile(readWhole(path), owner, position, angle, pivotX, pivotY, scaleX, scaleH, scaleY);
        } catch (const vb::RuntimeError& e) {
            noteUnreadable(path, e);
            return false;
        }
        return true;
    };
    c.ReadTdbFile = [](const QString& path, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                       int32_t pivotY, float scaleX, float scaleH, float scaleY, uint32_t tagMask) {
        try {
            platform::BinaryReader r = platform::BinaryReader::openFile(path);
            ReadTdbFile(r, owner, position, angle, pivotX, pivotY, scaleX, scaleH, scaleY, tagMask);
        } catch (const vb::RuntimeError& e) {
            noteUnreadable(path, e);
            return false;
        }
        return true;
    };
    c.DrawTopViewOnSheet = [](int16_t part) { DrawTopViewOnSheet(part); };
    c.PlaceModelFile = [](const QString& path, const QString& kind, int16_t owner, TDVertex origin, float angle,
                          int32_t along, int32_t across, float sx, float sh, float sy) {
        // A damaged model costs its own faces only: the build goes on.
        try {
            const QString k = kind.toLower();
            // Here a text shape is read as named, without the look for a binary twin that
            // LoadShapeFile makes.
            if (k == QLatin1String("tdd")) {
                ReadTddFile(readWhole(path), owner, origin, angle, along, across, sx, sh, sy);
            } else if (k == QLatin1String("tdb") || k == QLatin1String("tds")) {
                platform::BinaryReader r = platform::BinaryReader::openFile(path);
                ReadTdbFile(r, owner, origin, angle, along, across, sx, sh, sy,
                            k == QLatin1String("tds") ? kTdsTagMask : 0);
            } else if (k == QLatin1String("qs3")) {
                // The qs3 reader takes origin, angle and owner only; along, across and the three
                // scale factors have no effect on this format.
                float scale = 1.0f;
                ReadQs3File(readWhole(path), scale, origin, angle, owner);
            } else if (k == QLatin1String("3dv")) {
                // The 3dv, wrl, dxf and obj readers take no placement at all, so their points land
                // at the coordinates of the file.
                float scale = 1.0f;
                Read3dvFile(readWhole(path), scale);
            } else if (k == QLatin1String("wrl")) {
                ReadWrlFile(readWhole(path));
            } else if (k == QLatin1String("dxf")) {
                ReadDxfFile(path);
            } else if (k == QLatin1String("obj")) {
                ReadObjFile(path);
            } else {
                // An unknown kind returns false without being noted as unreadable.
                return false;
            }
        } catch (const vb::RuntimeError& e) {
            noteUnreadable(path, e);
            return false;
        }
        return true;
    };
    c.GetKaikouFaceIndex = [] { return GetKaikouFaceIndex(); };
    c.SetKaikouFaceIndex = [](int32_t index) { SetKaikouFaceIndex(index); };
    // The array holds the minimum x, height and y, then the maximum in the same order. The path
    // may come back changed to the binary twin.
    c.ShapeFileBound = [](QString& path, std::array<float, 6>& b) {
        return FindShapeFileBound(path, b[0], b[1], b[2], b[3], b[4], b[5]);
    };
}

} // namespace TDXModule
