// The qs3 shape file: comma-separated records as a list-directed write makes
// them, a box, the vertices and the faces with their texture placement.
#include <cmath>
#include <limits>
#include <vector>

#include "exchange/shape_files.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/td_module.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

constexpr int16_t kShapeMarkType = 27;

// Negative zero compares equal to zero, so it is written as a plain 0 without a sign.
QString field(float v) { return vb::CStr(v == 0 ? 0.0f : v); }
// The text must not hold a quote itself, because Fields::next() ends a quoted string at the first
// one it meets.
QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Fields of a list-directed file: separated by a comma or a line end,
// strings with or without quotes.
class Fields {
public:
    // Keeps a reference and no copy, so the text has to outlive the reader; both functions below
    // hold it in a local declared before the Fields object.
    explicit Fields(const QString& text) : t_(text) {}
    // Steps over blanks and line ends before it answers, so empty lines at the end of the text do
    // not look like one more value. Line ends skipped here do not raise record_.
    bool atEnd()
    {
        skipBlank();
        while (pos_ < t_.size() && (t_[pos_] == QLatin1Char('\r') || t_[pos_] == QLatin1Char('\n'))) {
            ++pos_;
            skipBlank();
        }
        return pos_ >= t_.size();
    }
    int32_t record() const { return record_; }
    // Takes one value together with the separator after it. "1,,2" gives 1, an empty string and 2,
    // and number() then refuses the empty one. Calling it at the end of the text throws
    // ErrInputPastEnd, which is how a file cut short is noticed.
    QString next()
    {
        if (atEnd())
            throw vb::RuntimeError(vb::ErrInputPastEnd);
        QString out;
        if (t_[pos_] == QLatin1Char('"')) {
            // Without a closing quote the rest of the text becomes the string, and the position
            // moves to the end so that the next call stops.
            const qsizetype close = t_.indexOf(QLatin1Char('"'), pos_ + 1);
            const qsizetype end = close < 0 ? t_.size() : close;
            out = t_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = close < 0 ? t_.size() : close + 1;
            skipBlank();
        } else {
            qsizetype e = pos_;
            while (e < t_.size() && t_[e] != QLatin1Char(',') && t_[e] != QLatin1Char('\r') && t_[e] != QLatin1Char('\n'))
                ++e;
            out = t_.mid(pos_, e - pos_).trimmed();
            pos_ = e;
        }
        if (pos_ < t_.size() && t_[pos_] == QLatin1Char(',')) {
            ++pos_;
        } else {
            // CR, LF and the pair CR LF each count as one line end, and so does the end of the
            // text.
            if (pos_ < t_.size() && t_[pos_] == QLatin1Char('\r'))
                ++pos_;
            if (pos_ < t_.size() && t_[pos_] == QLatin1Char('\n'))
                ++pos_;
            ++record_;
        }
        return out;
    }
    double number()
    {
        const QString f = next();
        bool ok = false;
        const double v = f.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("「%1」は数値ではありません").arg(f));
        return v;
    }
    int16_t integer() { return vb::CInt(number()); }
    int32_t longValue() { return vb::CLng(number()); }

private:
    // Line ends are left in place: next() needs them to tell the end of a record from a comma.
    void skipBlank()
    {
        while (pos_ < t_.size() && (t_[pos_] == QLatin1Char(' ') || t_[pos_] == QLatin1Char('\t')))
            ++pos_;
    }
    const QString& t_;
    qsizetype pos_ = 0;
    int32_t record_ = 1;
};

} // namespace

namespace TDXModule {

// The vertex section has to come before the plane section, since the reader refuses a face whose
// vertex numbers it cannot map yet. Values may stand one to a line because Fields treats a line
// end and a comma alike.
QByteArray WriteQs3File()
{
    // The reader takes section counts and vertex numbers as 16-bit integers, so a larger model is
    // refused before any text is built.
    if (gTDVertexCount > 32767 || gTDFaceCount > 32767)
        throw vb::RuntimeError(vb::ErrOverflow, QStringLiteral("頂点か面が 32767 を超えています"));
    QString out;
    auto rec = [&](const QString& s) {
        out += s;
        out += QLatin1String("\r\n");
    };
    int32_t b[6];
    TDModule::GetModelBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The 1 fills the place of the count that follows every section key; the reader fetches it and
    // then takes six numbers regardless.
    rec(QStringLiteral("\"bound\",1"));
    QStringList bs;
    for (int32_t v : b)
        bs << field(float(v));
    rec(bs.join(QLatin1Char(',')));
    rec(QStringLiteral("\"vertex\",") + QString::number(gTDVertexCount));
    for (int32_t i = 0; i < gTDVertexCount; ++i) {
        const TDVertex& v = gTDVertex[i];
        rec(QStringLiteral("%1,%2,%3").arg(v.X).arg(v.Height).arg(v.Y));
    }
    rec(QStringLiteral("\"plane\",") + QString::number(gTDFaceCount));
    for (int32_t i = 0; i < gTDFaceCount; ++i) {
        const TDFace& f = gTDFace[i];
        rec(QString::number(f.VertexMax));
        for (int32_t j = 0; j < f.VertexMax; ++j)
            rec(QString::number(f.Vertex[j]));
        rec(QString::number(f.TextureSp));
        rec(QString::number(f.TextureEp));
        rec(QString::number(f.TextureOffsetU));
        rec(QString::number(f.TextureOffsetV));
        rec(QString::number(f.TextureScaleU));
        rec(QString::number(f.TextureScaleV));
        // Both links are plain face indexes from 0, with -1 for no next face. The reader shifts
        // them by the number of faces already in its model.
        rec(QString::number(f.ParentIndex));
        rec(QString::number(f.NextSub));
        // A face without a known texture still writes an empty quoted name, so that each face
        // keeps the same run of fields.
        const TextureMapRec* m = gTDTextureMap.find(f.Texture);
        rec(quoted(m ? m->name : QString()));
    }
    return vb::toCp932(out);
}

// Appends the file's shape to the current model, turned by angle (radians), scaled and moved to
// offset. A scale near zero is replaced by 1 in the caller's variable too. On an error the
// vertices and completed faces read so far stay in the model, and the exception names the record
// where the failing section began.
void ReadQs3File(const QByteArray& content, float& scale, TDVertex offset, float angle, int16_t owner)
{
    if (std::fabs(scale) < 0.0001f)
        scale = 1.0f;
    TDModule::MarkVertexBase();
    // Names from an earlier import are dropped, so a "pa" section without its own "a" section
    // fails the range check in triangles().
    gImportNames.redim(0);
    gImportNameCount = 0;
    // Rotation and scale are folded into one pair of factors for the plan axes; height takes the
    // scale alone. With angle 0 and scale 2, an x of 10, a minimum of 4 and an offset of 100 give
    // (10 - 4) * 2 + 100 = 112.
    const double c = double(std::cos(angle)) * scale, s = double(std::sin(angle)) * scale;
    float minX = 0, minH = 0, minY = 0;
    std::vector<int16_t> remap;
    bool haveRemap = false;
    const QString text = vb::fromCp932(content);
    Fields in(text);
    QString folder = gDataFolder;

    // Turns a vertex number of the file into one of the model. remap has one entry more than there
    // are vertices, so after a section of 8 its size is 9 and the numbers 0 to 7 pass.
    auto remapped = [&](int32_t n) -> int32_t {
        if (!haveRemap)
            throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("vertex の前の面"));
        if (n < 0 || n >= int32_t(remap.size()) - 1)
            throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("頂点番号 %1").arg(n));
        return remap[std::size_t(n)];
    };
    auto triangles = [&](int16_t count, bool named) {
        for (int32_t k = 0; k < count; ++k) {
            // Declarators of one statement are initialised from left to right, so the three reads
            // keep the file's order. As arguments of a single call their order would be open.
            const int16_t i = in.integer(), j = in.integer(), l = in.integer();
            QString name = QStringLiteral("dummy1.bmp");
            if (named) {
                const int16_t t = in.integer();
                if (t < 0 || t >= gImportNameCount)
                    throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("名前番号 %1").arg(t));
                name = QStringLiteral("@") + gImportNames[t] + QStringLiteral(":");
            }
            // Room is made before the reference into gTDFace is taken, so the reference cannot be
            // left behind if the array moves as it grows.
            TDModule::ReserveFaces(1);
            const int32_t fi = gTDFaceCount;
            TDFace& f = gTDFace[fi];
            f = TDFace{};
            f.Mark = -1;
            f.Vertex.redim(3);
            f.Vertex[0] = remapped(i);
            f.Vertex[1] = remapped(j);
            f.Vertex[2] = remapped(l);
            f.VertexMax = 3;
            f.TextureSp = f.TextureEp = 0;
            f.TextureScaleU = f.TextureScaleV = 32768;
            // A triangle stands alone: it is its own parent and has no next face.
            f.ParentIndex = fi;
            f.NextSub = -1;
            if (!gImportNoTexture)
                f.Texture = TDModule::RegisterTextureMap(name, folder, 0);
            TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
            if (!gImportNoTexture)
                TDMarkModule::ApplyFaceMark(owner, kShapeMarkType, int16_t(k & 0x7FFF), fi);
            // Counted last, so an exception halfway through a face leaves that face outside the
            // model.
            ++gTDFaceCount;
        }
    };

    while (!in.atEnd()) {
        const int32_t at = in.record();
        try {
            const QString key = in.next();
            const int16_t count = in.integer();
            if (key == QLatin1String("bound")) {
                minX = vb::CSng(in.number());
                minH = vb::CSng(in.number());
                minY = vb::CSng(in.number());
                in.number(), in.number(), in.number();
            } else if (key == QLatin1String("vertex")) {
                if (count < 0)
                    throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("頂点数 %1").arg(count));
                // The flag tells an empty vertex section from a missing one. A second vertex
                // section replaces the map, and the faces after it use the new numbers.
                remap.assign(std::size_t(count) + 1, 0);
                haveRemap = true;
                for (int32_t k = 0; k < count; ++k) {
                    const float x = vb::CSng(in.number()), h = vb::CSng(in.number()), y = vb::CSng(in.number());
                    const double dx = double(x) - minX, dh = double(h) - minH, dy = double(y) - minY;
                    const float X = vb::CSng(dx * c - dy * s + offset.X);
                    const float H = vb::CSng(dh * scale + offset.Height);
                    const float Y = vb::CSng(dx * s + dy * c + offset.Y);
                    const int32_t m = TDModule::AddVertexBounded(vb::CLng(X), vb::CLng(H), vb::CLng(Y));
                    remap[std::size_t(k)] = vb::CInt(double(m));
                }
            } else if (key == QLatin1String("p")) {
                triangles(count, false);
            } else if (key == QLatin1String("pa")) {
                triangles(count, true);
            } else if (key == QLatin1String("a")) {
                if (count < 0)
                    throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("名前数 %1").arg(count));
                gImportNames.redim(count);
                for (int32_t k = 0; k < count; ++k)
                    gImportNames[k] = in.next();
                gImportNameCount = count;
            } else if (key == QLatin1String("plane")) {
                // Links in the file count from the start of this section. With 100 faces already
                // present and a count of 4, parent 2 becomes 102, while parent 4 becomes 104 and
                // is refused.
                const int32_t base = vb::CInt(double(gTDFaceCount));
                for (int32_t k = 0; k < count; ++k) {
                    TDModule::ReserveFaces(1);
                    const int32_t fi = gTDFaceCount;
                    TDFace& f = gTDFace[fi];
                    f = TDFace{};
                    f.Mark = -1;
                    const int16_t n = in.integer();
                    if (n < 0)
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("頂点数 %1").arg(n));
                    f.Vertex.redim(n);
                    for (int32_t j = 0; j < n; ++j)
                        f.Vertex[j] = remapped(in.integer());
                    f.VertexMax = n;
                    f.TextureSp = remapped(in.longValue());
                    f.TextureEp = remapped(in.longValue());
                    f.TextureOffsetU = in.integer();
                    f.TextureOffsetV = in.integer();
                    f.TextureScaleU = in.longValue();
                    f.TextureScaleV = in.longValue();
                    // The sum is made in 64 bits, so a damaged link near the 32-bit limit cannot
                    // wrap round into the valid range.
                    const int64_t parent = int64_t(in.longValue()) + base;
                    const int32_t next = in.longValue();
                    const int64_t nextAt = next == -1 ? -1 : int64_t(next) + base;
                    // Links stay inside this section: anything else is damage.
                    if (parent < base || parent >= int64_t(base) + count)
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("親面 %1").arg(parent - base));
                    if (next != -1 && (nextAt < base || nextAt >= int64_t(base) + count))
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("次の面 %1").arg(next));
                    f.ParentIndex = int32_t(parent);
                    f.NextSub = int32_t(nextAt);
                    // The name is read even when textures are off, otherwise it would be taken for
                    // the next face's vertex count.
                    const QString name = in.next();
                    if (!gImportNoTexture)
                        f.Texture = TDModule::RegisterTextureMap(name, folder, 0);
                    TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
                    f.Flags = 0;
                    if (!gImportNoTexture)
                        TDMarkModule::ApplyFaceMark(owner, kShapeMarkType, int16_t(k & 0x7FFF), fi);
                    ++gTDFaceCount;
                }
            }
        } catch (const vb::RuntimeError& e) {
            // Links to faces the file did not get to stand alone.
            for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
                // A link may point forward to a face that was still to come when reading stopped.
                // Such a parent becomes the face itself and such a next link becomes -1.
                TDFace& f = gTDFace[i];
                if (f.ParentIndex < 0 || f.ParentIndex >= gTDFaceCount)
                    f.ParentIndex = i;
                if (f.NextSub < -1 || f.NextSub >= gTDFaceCount)
                    f.NextSub = -1;
            }
            const QString what = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
            throw vb::RuntimeError(e.number(), QStringLiteral("%1 行目から: %2").arg(at).arg(what));
        }
    }
}

// Looks for the bound section without touching the model, passing over other fields one by one.
// The result array is filled only after all six numbers have been read, so it is unchanged when
// the answer is false.
bool ReadQs3Bound(const QByteArray& content, float b[6])
{
    const QString text = vb::fromCp932(content);
    Fields in(text);
    try {
        while (!in.atEnd()) {
            const QString key = in.next();
            if (key != QLatin1String("bound"))
                continue;
            in.next();
            float v[6];
            for (float& x : v)
                x = vb::CSng(in.number());
            std::copy(v, v + 6, b);
            return true;
        }
    } catch (const vb::RuntimeError&) {
    }
    return false;
}

} // namespace TDXModule
