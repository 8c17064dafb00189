/*
 * Turns the faces of a 3D part's text into a list of line records and keeps one such picture per
 * part in the user's folder. SyncBuhinThumbnails drives the work: it first removes orphaned
 * pictures, then lists the parts of both folders and calls MakeBuhinThumbnail where no filled
 * picture is found. MakeBuhinThumbnail reads the part, has BuhinThumbnailText build the text and
 * writes it out whole. IsBuhinThumbnail checks for the layout BuhinThumbnailText writes, so the
 * two must change together. The edges pass through the shared edge list of GaisyuModule, which is
 * initialised before and freed after each part.
 */
#include "views/kabe_buhin_thumbs.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "plan/model/gaiyo.h"
#include "plan/polygons/edge_list.h"
#include "platform/io/folders.h"
#include "platform/io/safe_file.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

// A number of a ".tdd" value rounded to an integer, halves to even.
bool toInt(const QString& s, int32_t& out)
{
    // The bounds are exclusive and written so that a NaN fails too. "2147483646.4" passes and
    // gives 2147483646, "2147483647" is refused. The lower limit can still come out by rounding,
    // from -2147483647.6.
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !(v > -2147483648.0 && v < 2147483647.0))
        return false;
    out = vb::CLng(v);
    return true;
}

// The faces of a 3D part's text, each its (x, -height) points, and FaceMax.
bool readFaces(const QByteArray& bytes, std::vector<std::vector<PlanPoint>>& faces, int32_t& faceMax)
{
    faceMax = 0;
    faces.clear();
    const QString text = vb::fromCp932(bytes);
    QString block;
    std::vector<PlanPoint> current;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype brace = line.indexOf(QLatin1Char('{'));
        if (brace >= 0) {
            block = line.left(brace).trimmed();
            if (block == QStringLiteral("Face"))
                current.clear();
            continue;
        }
        if (line == QStringLiteral("}")) {
            // A block nested in a face leaves that face unsaved.
            if (block == QStringLiteral("Face"))
                faces.push_back(current);
            block.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys count in whatever block they stand. A Vertex line outside a face also goes into
        // current, which the next "Face" opening clears.
        if (key == QStringLiteral("FaceMax")) {
            int32_t f = 0;
            if (!toInt(value, f) || f < 0)
                return false;
            faceMax = f;
        } else if (key == QStringLiteral("Vertex")) {
            const QStringList v = value.split(QLatin1Char(','));
            int32_t a = 0, b = 0, c = 0;
            // One unreadable number rejects the whole part. The third number must be valid
            // although the front view does not use it.
            if (v.size() < 3 || !toInt(v[0], a) || !toInt(v[1], b) || !toInt(v[2], c))
                return false;
            // The vertex "100,2400,30" becomes (100, -2400). Negating INT32_MIN would overflow, so
            // that one value is clamped.
            current.push_back(PlanPoint{a, b == INT32_MIN ? INT32_MAX : -b});
        }
    }
    return true;
}

// Lines end in CR LF, which IsBuhinThumbnail demands of each line.
QByteArray crlf(const QString& s) { return s.toLatin1() + "\r\n"; }

} // namespace

bool frmKabeBuhin::BuhinThumbnailText(const QByteArray& tdd, QByteArray& out)
{
    std::vector<std::vector<PlanPoint>> faces;
    int32_t faceMax = 0;
    if (!readFaces(tdd, faces, faceMax))
        return false;
    std::vector<GaisyuEdge> edges;
    bool ok = true;
    GaisyuModule::InitEdgeList();
    try {
        // Faces beyond FaceMax are read but not drawn.
        for (std::size_t j = 0; j < faces.size() && int64_t(j) < faceMax; ++j) {
            const auto& f = faces[j];
            // The point count is passed on as int16_t, so a longer face is skipped. It still uses
            // up one of the FaceMax places.
            if (f.empty() || f.size() > 32767)
                continue;
            GaisyuModule::AddPolygonEdges(f, int16_t(f.size()), 0);
        }
        GaisyuModule::RemoveDuplicateEdges(10);
        const int16_t n = GaisyuModule::GetEdgeCount();
        for (int16_t k = 0; k < n; ++k) {
            PlanPoint s, e;
            int16_t tag = 0;
            if (GaisyuModule::GetEdge(k, s, e, tag))
                edges.push_back(GaisyuEdge{s.x, s.y, e.x, e.y, tag});
        }
    } catch (const vb::RuntimeError&) {
        ok = false;   // more edges than the list holds
    }
    // Freed on success and on failure alike, which is why the handler above sets a flag instead of
    // returning.
    GaisyuModule::FreeEdgeList();
    if (!ok)
        return false;
    // out is left untouched on a false return, as it is cleared only from here on. Two edges give
    // 3 head lines, 2 coordinate records, the "rrend" line and 2 "ln" lines: 8 in all, the 4 + 2 *
    // n that IsBuhinThumbnail expects.
    const int n = int(edges.size());
    out.clear();
    out += crlf(QStringLiteral("\"infon\",1"));
    out += crlf(QStringLiteral("\"scale\",1"));
    out += crlf(QStringLiteral("\"xline\",%1").arg(n));
    for (const GaisyuEdge& e : edges)
        out += crlf(QStringLiteral("%1,%2,%3,%4,0,0,0").arg(e.sx).arg(e.sy).arg(e.ex).arg(e.ey));
    out += crlf(QStringLiteral("\"rrend\",%1").arg(n));
    for (int k = 0; k < n; ++k)
        out += crlf(QStringLiteral("\"ln\",%1,0,0").arg(k));
    return true;
}

bool frmKabeBuhin::IsBuhinThumbnail(const QByteArray& bytes)
{
    // The closing line break makes split return an empty last piece, which is dropped before the
    // CR test.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines) {
        if (!l.endsWith('\r'))
            return false;
        l.chop(1);
    }
    // Reads the count behind a tag. Comparing with the number printed back refuses other spellings
    // of it, such as "03" or "+3".
    auto countOf = [&](int at, const QByteArray& tag, int& n) {
        if (at >= lines.size() || !lines[at].startsWith(tag))
            return false;
        bool ok = false;
        n = lines[at].mid(tag.size()).toInt(&ok);
        return ok && n >= 0 && QByteArray::number(n) == lines[at].mid(tag.size());
    };
    int one = 0, n = 0, m = 0;
    if (!countOf(0, "\"infon\",", one) || one != 1 || lines.value(1) != "\"scale\",1" || !countOf(2, "\"xline\",", n))
        return false;
    static const QRegularExpression lineRec(QStringLiteral("^-?\\d+,-?\\d+,-?\\d+,-?\\d+,0,0,0$"));
    // n comes from the file, so the index is checked against the lines really there.
    for (int k = 0; k < n; ++k)
        if (3 + k >= lines.size() || !lineRec.match(QString::fromLatin1(lines[3 + k])).hasMatch())
            return false;
    // The exact line count lets the loop below index without a check of its own.
    if (!countOf(3 + n, "\"rrend\",", m) || m != n || lines.size() != 4 + 2 * n)
        return false;
    for (int k = 0; k < n; ++k)
        if (lines[4 + n + k] != "\"ln\"," + QByteArray::number(k) + ",0,0")
            return false;
    return true;
}

bool frmKabeBuhin::MakeBuhinThumbnail(const QString& tddPath, QString& qspPath)
{
    if (tddPath.isEmpty())
        return false;
    // An empty path is filled in through the reference, so the caller learns the name used.
    if (qspPath.isEmpty())
        qspPath = Gaiyo::PathChangeExt(tddPath, QStringLiteral(".qsp"));
    QFile in(platform::toSlashes(tddPath));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text;
    if (!BuhinThumbnailText(in.readAll(), text))
        return false;
    // Written beside and renamed over once complete: never deleted first,
    // never left cut short.
    return platform::WriteWholeFile(platform::toSlashes(qspPath), text) == 0;
}

QString frmKabeBuhin::SyncBuhinThumbnails()
{
    const QString installed = platform::toSlashes(mBuhinFolder);
    const QString own = platform::toSlashes(mOwnBuhinFolder);
    const auto names = [](const QString& folder, const QString& pattern) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return QStringList();
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    };
    // The file of a name in the user's copy, else in the installed folder.
    const auto found = [&](const QString& name) -> std::optional<QString> {
        // The user's copy is asked first and so wins over an installed file of the same name.
        for (const QString& folder : {own, installed})
            if (!folder.isEmpty())
                if (auto f = platform::findIgnoringCase(folder + QLatin1Char('/') + name))
                    return f;
        return std::nullopt;
    };
    const auto withExt = [](const QString& name, const QString& ext) { return Gaiyo::PathChangeExt(name, ext); };
    for (const QString& q : names(own, QStringLiteral("*.qsp"))) {
        if (found(withExt(q, QStringLiteral(".tdd"))))
            continue;
        QFile f(own + QLatin1Char('/') + q);
        // A part the user put here stays; only our own orphans go.
        if (f.open(QIODevice::ReadOnly) && IsBuhinThumbnail(f.readAll())) {
            f.close();
            f.remove();
        }
    }
    QStringList parts = names(own, QStringLiteral("*.tdd"));
    // Names are compared without case: "A.tdd" in the user's copy and "a.tdd" installed give one
    // entry.
    for (const QString& t : names(installed, QStringLiteral("*.tdd")))
        if (!parts.contains(t, Qt::CaseInsensitive))
            parts << t;
    for (const QString& t : parts) {
        // An empty picture holds no part: it is made again, in the user's copy.
        const auto qspFound = found(withExt(t, QStringLiteral(".qsp")));
        if (qspFound && QFileInfo(*qspFound).size() > 0)
            continue;
        // The folder is created at the first picture to be made, so a complete set touches nothing
        // on disk.
        if (own.isEmpty() || !QDir().mkpath(own))
            return QStringLiteral("フォルダーを作れません: ") + own;
        QString qsp = own + QLatin1Char('/') + withExt(t, QStringLiteral(".qsp"));
        // The result is not looked at: a part that gives no picture does not hold up the rest and
        // is tried again at the next call.
        MakeBuhinThumbnail(found(t).value_or(QString()), qsp);
    }
    return QString();
}
