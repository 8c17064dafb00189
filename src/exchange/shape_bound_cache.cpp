// The box of a shape file: read from the shape where it carries one, else
// from a ".i3d" cache made by loading the shape on a set-aside model.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "exchange/shape_files.h"
#include "exchange/tdb_records.h"
#include "model3d/store/td_module.h"
#include "platform/io/folders.h"
#include "platform/io/safe_file.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

// The tables a shape read touches, moved aside and back, so that making a
// cache leaves the caller's model as it was.
class SetAsideModel {
public:
    // The arrays are moved out and the counts, hash heads and box copied, so the caller's model
    // stays whole in these members while the globals start again as a small empty model.
    SetAsideModel()
        : vertex_(std::move(gTDVertex)), vertexCount_(gTDVertexCount), vertexMax_(gTDVertexMax),
          hash_(gTDVertexHash), chain_(std::move(gTDVertexChain)), face_(std::move(gTDFace)),
          faceCount_(gTDFaceCount), faceMax_(gTDFaceMax), first_(gTDRenderFirst), bounds_(gTDBounds),
          kaikou_(TDXModule::GetKaikouFaceIndex())
    {
        // The moved-from arrays have to be sized again before a reader appends. The fresh bounds
        // of 100 and 10 are only a start: AddImportVertex, for one, enlarges the vertex table when
        // the count reaches gTDVertexMax.
        gTDVertexCount = 0;
        gTDVertexMax = 100;
        gTDVertex.redim(gTDVertexMax);
        gTDVertexChain.redim(gTDVertexMax);
        // The hash was copied, not moved, so its heads still name the caller's vertices; left in
        // place they would point into the new, empty table.
        TDModule::ClearVertexHash();
        // Count and first rendered index both start at 4, so the first face loaded here gets index
        // 4.
        gTDFaceCount = 4;
        gTDRenderFirst = 4;
        gTDFaceMax = 10;
        gTDFace.redim(gTDFaceMax);
        TDModule::ResetModelBounds();
    }
    // Restoring in the destructor covers the way out through an exception as well. Anything wanted
    // from the temporary model, such as its box, must be read before this object goes out of
    // scope.
    ~SetAsideModel()
    {
        gTDVertex = std::move(vertex_);
        gTDVertexCount = vertexCount_;
        gTDVertexMax = vertexMax_;
        gTDVertexHash = hash_;
        gTDVertexChain = std::move(chain_);
        gTDFace = std::move(face_);
        gTDFaceCount = faceCount_;
        gTDFaceMax = faceMax_;
        gTDRenderFirst = first_;
        gTDBounds = bounds_;
        TDXModule::SetKaikouFaceIndex(kaikou_);
    }
    // A copy would hand the saved tables back a second time, so copying is ruled out.
    SetAsideModel(const SetAsideModel&) = delete;
    SetAsideModel& operator=(const SetAsideModel&) = delete;

private:
    vb::Array<TDVertex> vertex_;
    int32_t vertexCount_, vertexMax_;
    std::array<int32_t, kVertexHashSize> hash_;
    vb::Array<TDVertexLink> chain_;
    vb::Array<TDFace> face_;
    int32_t faceCount_, faceMax_;
    int16_t first_;
    TDBounds bounds_;
    int32_t kaikou_;
};

QString besideCache(const QString& shape) { return shape.left(shape.size() - 3) + QStringLiteral(".i3d"); }

QString userCache(const QString& shape)
{
    // The key is the hash of the absolute path, not of the contents: shapes of one name in two
    // folders get separate caches, and an edited shape keeps its key and is noticed by its file
    // time in readCache.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(shape).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return platform::cacheFolder() + QStringLiteral("/i3d/") + QString::fromLatin1(key) + QStringLiteral(".i3d");
}

// Six integers separated by commas or blanks, from a cache that is not
// older than its shape.
bool readCache(const QString& cache, const QString& shape, int32_t b[6])
{
    const QFileInfo ci(cache);
    // Equal times count as fresh; a cache is turned down only when it is strictly older than the
    // shape.
    if (!ci.isFile() || ci.lastModified() < QFileInfo(shape).lastModified())
        return false;
    QFile f(cache);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression sep(QStringLiteral("[\\s,]+"));
    const QStringList parts = QString::fromLatin1(f.read(1024)).split(sep, Qt::SkipEmptyParts);
    if (parts.size() < 6)
        return false;
    // The numbers are parsed into a local array first, so a damaged cache leaves b as it was for
    // the next attempt or for the load that follows.
    int32_t v[6];
    for (int k = 0; k < 6; ++k) {
        bool ok = false;
        v[k] = parts[k].toInt(&ok);
        if (!ok)
            return false;
    }
    std::copy(v, v + 6, b);
    return true;
}

bool writeCache(const QString& cache, const int32_t b[6])
{
    // The per-user folder may not exist yet. The result is not looked at because a missing folder
    // shows up as a failed write below.
    QDir().mkpath(QFileInfo(cache).path());
    const QByteArray line = QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
                                .arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]).arg(b[4]).arg(b[5])
                                .toLatin1();
    return platform::WriteWholeFile(cache, line) == 0;
}

} // namespace

namespace TDXModule {

QString ShapeBoundCachePath(const QString& shapePath)
{
    const QString beside = besideCache(shapePath);
    const QFileInfo folder(QFileInfo(shapePath).path());
    // A writable folder is not enough: an existing cache beside the shape that is read-only could
    // not be replaced, so that case goes to the per-user folder too.
    if (folder.isWritable() && (!QFileInfo(beside).exists() || QFileInfo(beside).isWritable()))
        return beside;
    return userCache(shapePath);
}

bool FindShapeFileBound(QString& path, float& minX, float& minH, float& minY, float& maxX, float& maxH,
                       float& maxY)
{
    if (!QFileInfo(path).isFile()) {
        if (path.right(3).toLower() != QLatin1String("tdd"))
            return false;
        const QString twin = path.left(path.size() - 3) + QStringLiteral("tdb");
        if (!QFileInfo(twin).isFile())
            return false;
        // The caller's path is changed as well, and the extension taken below is then "tdb", which
        // leads to the binary branch.
        path = twin;
    }
    const QString ext = path.right(3).toLower();
    // The box starts as zeros, and from here on the outputs are written even when the result is
    // false; only the early returns above leave them untouched.
    int32_t b[6] = {0, 0, 0, 0, 0, 0};
    bool result = true;
    if (ext == QLatin1String("tdd")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            result = false;
        } else {
            while (!f.atEnd()) {
                QString line = vb::fromCp932(f.readLine(4096));
                while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                // The first line that is exactly "}" ends the search, so the blocks after it are
                // not scanned for a box.
                if (line == QLatin1String("}"))
                    break;
                const QStringList kv = line.split(QLatin1Char('='));
                if (kv.size() != 2 || (kv[0] != QLatin1String("MinVertex") && kv[0] != QLatin1String("MaxVertex")))
                    continue;
                // Minimum values go to b[0] to b[2], maximum values to b[3] to b[5]:
                // "MaxVertex=100, 250,30" sets b[3]=100, b[4]=250 and b[5]=30.
                int32_t* to = kv[0] == QLatin1String("MinVertex") ? b : b + 3;
                const QStringList parts = kv[1].split(QLatin1Char(','));
                for (int k = 0; k < 3 && k < parts.size(); ++k) {
                    QString t = parts[k];
                    t.remove(QLatin1Char(' '));
                    bool ok = false;
                    const double v = t.toDouble(&ok);
                    if (!ok)
                        continue;
                    // A number beyond 32 bits makes CLng raise an error; that slot then keeps its
                    // earlier value and the reading goes on.
                    try {
                        to[k] = vb::CLng(v);
                    } catch (const vb::RuntimeError&) {
                    }
                }
            }
        }
    } else if (ext == QLatin1String("tdb") || ext == QLatin1String("tds")) {
        result = ReadTdbBound(path, b[0], b[1], b[2], b[3], b[4], b[5], ext == QLatin1String("tds") ? kTdsTagMask : 0);
    } else if (ext == QLatin1String("qs3") || ext == QLatin1String("dxf") || ext == QLatin1String("3dv")
               || ext == QLatin1String("obj")) {
        // Both places are tried, since the folder may have been writable at one time and not at
        // another. Only when neither has a fresh, readable cache is the shape loaded.
        if (!readCache(besideCache(path), path, b) && !readCache(userCache(path), path, b)) {
            bool loaded = false;
            {
                // The inner block limits the life of the set-aside model: the box is taken while
                // the temporary model is in place, and the caller's model is back before the cache
                // is written.
                SetAsideModel aside;
                float scale = 1.0f;
                loaded = LoadShapeFile(path, scale, ext, -1, -1);
                if (loaded)
                    TDModule::GetModelBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
            }
            // A failed load leaves no cache behind to be trusted later.
            result = loaded
                     && (writeCache(ShapeBoundCachePath(path), b) || writeCache(userCache(path), b));
        }
    }
    // A float holds whole numbers exactly up to 16777216; larger coordinates are rounded here.
    minX = float(b[0]), minH = float(b[1]), minY = float(b[2]);
    maxX = float(b[3]), maxH = float(b[4]), maxY = float(b[5]);
    return result;
}

} // namespace TDXModule
