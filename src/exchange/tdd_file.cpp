// The text shape file: its writer (the whole model) and its reader, which
// places a shape with position, angle, pivot and scales.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/shape_files.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/td_module.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

// Goes with the face marks of plain shapes and of fittings alike.
constexpr int16_t kShapeMarkType = 27;
// Texture scales count in units of 1/32768: 262144 / 32768 = 8.
constexpr int32_t kPlainTextureScale = 262144;   // 8 mm per texel

// The file is written straight as bytes: every key and number is ASCII, and
// only texture names go through the code page.
struct TddText {
    std::string out;   // appends to a std::string cost far less than to a QByteArray

    // A number after a key as the files have it: a blank or "-", the digits,
    // a blank.
    void num(int64_t v)
    {
        char buf[24];
        // The magnitude is taken in unsigned arithmetic because negating the lowest int64 would
        // overflow. It has at most 20 digits, so the 24 characters of buf hold it and the result
        // of to_chars needs no error check.
        const uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        const auto r = std::to_chars(buf, buf + sizeof buf, mag);
        out += v < 0 ? '-' : ' ';
        out.append(buf, std::size_t(r.ptr - buf));
        out += ' ';
    }
    // Same frame as num, but the 0 before a decimal point is dropped: "0.5" becomes " .5 " and
    // "-0.25" becomes "-.25 ". The sign is taken off first, so that both cases meet the same "0."
    // test.
    void realText(const QString& text)
    {
        const QByteArray s = text.toLatin1();
        std::string_view v(s.constData(), std::size_t(s.size()));
        const bool neg = v.starts_with('-');
        if (neg)
            v.remove_prefix(1);
        if (v.starts_with("0."))
            v.remove_prefix(1);
        out += neg ? '-' : ' ';
        out += v;
        out += ' ';
    }
    // Minus zero compares equal to 0 and is replaced by plain 0 here, which keeps its sign out of
    // the file.
    void num(double v) { realText(vb::CStr(v == 0 ? 0.0 : v)); }
    void numSingle(float v) { realText(vb::CStr(v == 0 ? 0.0f : v)); }
    // The blanks around each number stay beside the commas, as in " 1 ,-2 , 3 "; parseNumber
    // strips them when the line is read back.
    void triple(int32_t a, int32_t b, int32_t c)
    {
        num(int64_t(a));
        out += ',';
        num(int64_t(b));
        out += ',';
        num(int64_t(c));
    }
    void key(const char* k) { out += k; }
    void end() { out += "\r\n"; }
    void line(const char* k)
    {
        key(k);
        end();
    }
    void line(const char* k, int64_t v)
    {
        key(k);
        num(v);
        end();
    }
    void line(const char* k, const TDVertex& v)
    {
        key(k);
        triple(v.X, v.Height, v.Y);
        end();
    }
};

// A map scale of 0 stands for 32768, the factor 1. The reader divides by this value, so it must
// not be 0.
int32_t ratioOf(int32_t r) { return r == 0 ? 32768 : r; }

// The sub-face chain of a face; self-links are cut, a loop or a link
// outside the table ends the chain.
std::vector<int32_t> subChain(int32_t face)
{
    std::vector<int32_t> chain;
    int32_t s = gTDFace[face].NextSub;
    // A chain without a loop cannot be longer than the face table, so the length test is what ends
    // a loop over several faces.
    while (s >= 0 && s < gTDFaceCount && int32_t(chain.size()) < gTDFaceCount) {
        chain.push_back(s);
        TDFace& f = gTDFace[s];
        if (f.NextSub == s) {
            // This changes the model itself, not just the list: the face was added once above, and
            // its link to itself is removed for later walks too.
            f.NextSub = -1;
            break;
        }
        s = f.NextSub;
    }
    return chain;
}

} // namespace

namespace TDXModule {

// ---------------------------------------------------------------- writer

QByteArray WriteTddFile()
{
    // Works in two passes over the faces from gTDRenderFirst on. The first hands out the block
    // numbers and takes the box, the second writes the blocks in that same order. The header and
    // the Parts block come before the faces and need the totals and numbers, so the numbering
    // cannot be done while writing.
    const int32_t first = gTDRenderFirst;
    TddText t;
    t.out.reserve(std::size_t(std::max(0, gTDFaceCount - first)) * 512 + 1024);
    // Planes first, so that numbering sees the faces as they are written.
    for (int32_t i = first; i < gTDFaceCount; ++i) {
        TDFace& f = gTDFace[i];
        TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
    }
    QString folder;
    const int16_t open1 = TDModule::RegisterTextureMap(QStringLiteral("開口.bmp"), folder, 0);
    // Cleared so that the second call starts with an empty folder, whatever the first left in it.
    folder.clear();
    const int16_t open2 = TDModule::RegisterTextureMap(QStringLiteral("建具\\開口.bmp"), folder, 0);
    // These faces still get a number and a block with VertexMax=0, so the numbers of the faces
    // behind them do not move. The last case is an opening that is its own parent, one not
    // attached to another face.
    auto isEmpty = [&](const TDFace& f, int32_t i) {
        return f.VertexMax == 0 || (f.Flags & kFaceHidden)
               || ((f.Texture == open1 || f.Texture == open2) && f.ParentIndex == i);
    };

    // 1. numbers and the box
    std::vector<int32_t> number(std::size_t(std::max(0, gTDFaceCount - first)));
    std::vector<std::vector<int32_t>> holes(number.size());
    TDVertex lo, hi;
    lo = {2147483647, 2147483647, 2147483647};
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    hi = {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
    int32_t d = 1;
    for (int32_t i = first; i < gTDFaceCount; ++i) {
        TDFace& f = gTDFace[i];
        // Corners of hidden faces count here too, unlike in CalcVisibleBound. The reader subtracts
        // the minimum from each point, so this box decides where the shape lands.
        for (int32_t j = 0; j < f.VertexMax; ++j) {
            const TDVertex& v = gTDVertex[f.Vertex[j]];
            lo.X = std::min(lo.X, v.X), lo.Height = std::min(lo.Height, v.Height), lo.Y = std::min(lo.Y, v.Y);
            hi.X = std::max(hi.X, v.X), hi.Height = std::max(hi.Height, v.Height), hi.Y = std::max(hi.Y, v.Y);
        }
        const std::size_t k = std::size_t(i - first);
        // A face takes the next number and its holes the ones right behind it. With faces 4, 5 and
        // 6, where 6 is a hole of 5, face 4 gets 1, face 5 gets 2, the hole block gets 3 and face
        // 6 gets 4 for its own Face block, so faceMax is 4.
        number[k] = d++;
        if (f.ParentIndex == i && !isEmpty(f, i)) {
            for (int32_t s : subChain(i))
                if (gTDFace[s].Flags & kFaceHole)
                    holes[k].push_back(s);
            d += int32_t(holes[k].size());
        }
    }
    const int32_t faceMax = d - 1;

    t.line("Head{");
    t.line("Ver=1.03");
    t.line("FaceMax=", int64_t(faceMax));
    // One more than FaceMax, because the Parts block holds index 0.
    t.line("DataMax=", int64_t(faceMax) + 1);
    t.line("MinVertex=", lo);
    t.line("MaxVertex=", hi);
    t.line("}");
    t.line("Parts{");
    t.line("Index=0");
    t.line("ParentMax=0");
    // Lists the numbers of the Face blocks; holes are named as children of their face instead.
    t.line("ChildMax=", int64_t(number.size()));
    for (int32_t n : number)
        t.line("ChildIndex=", int64_t(n));
    t.line("}");

    // Holes are written from the last corner to the first. closeHole turns the order round again,
    // so a hole comes back with its corners as they stood in the table.
    auto points = [&](const TDFace& f, bool reversed) {
        t.line("VertexMax=", int64_t(f.VertexMax));
        for (int32_t j = 0; j < f.VertexMax; ++j) {
            const TDVertex& v = gTDVertex[f.Vertex[reversed ? f.VertexMax - 1 - j : j]];
            t.line("Vertex=", v);
        }
    };
    for (int32_t i = first; i < gTDFaceCount; ++i) {
        const TDFace& f = gTDFace[i];
        const std::size_t k = std::size_t(i - first);
        const int32_t own = number[k];
        t.line("Face{");
        // The face's index in the table, as a note: the reader has no key "comment" and passes
        // over the line.
        t.line("comment=pn:", int64_t(i));
        if (isEmpty(f, i)) {
            t.line("VertexMax=", int64_t(0));
            t.line("Index=", int64_t(own));
            t.line("}");
            continue;
        }
        points(f, false);
        t.line("Index=", int64_t(own));
        t.line("ParentMax=1");
        t.line("ParentIndex=0");
        if (f.NextSub >= 0 && f.ParentIndex == i) {
            t.line("ChildMax=", int64_t(holes[k].size()));
            // The holes' numbers follow from the face's own one, since the first pass reserved
            // them directly behind it.
            for (std::size_t h = 0; h < holes[k].size(); ++h)
                t.line("ChildIndex=", int64_t(own) + int64_t(h) + 1);
        } else {
            t.line("ChildMax=0");
        }
        const TextureMapRec& map = gTDTextureMap[f.Texture];
        t.line("ColorType=1");
        t.key("Texture=");
        const QByteArray name = vb::toCp932(map.name);
        t.out.append(name.constData(), std::size_t(name.size()));
        t.end();
        const TDVertex& s = gTDVertex[f.TextureSp];
        TDVertex e = gTDVertex[f.TextureEp];
        if (f.TextureSp == f.TextureEp)
            e = {vb::CLng(s.X + 100.0 * f.Plane[2]), s.Height, vb::CLng(s.Y - 100.0 * f.Plane[0])};
        t.line("TextureSp=", s);
        t.line("TextureEp=", e);
        t.line("TexturePasteMode=1");
        // Mode 1 makes the reader take TextureEp as it stands; with 0 it would turn the direction
        // by a quarter.
        t.line("TextureVectMode=1");
        // Both the face scale and the map scale count in 1/32768, so their product is divided by
        // 32768 twice. A face scale of 262144 with a map scale of 32768 is written as 8, and
        // closeFace turns 8 back into 262144.
        const double fx = 32768.0 * 32768.0;
        t.key("TextureWidthScale=");
        t.num(double(float(f.TextureScaleU)) * ratioOf(map.scaleU) / fx);
        t.end();
        t.key("TextureHeightScale=");
        t.num(double(float(f.TextureScaleV)) * ratioOf(map.scaleV) / fx);
        t.end();
        if (f.NormalFlag != 0) {
            t.line("NormalFlag=1");
            for (int32_t j = 0; j < f.VertexMax; ++j) {
                const TDNormal& n = f.Normal[j];
                t.key("Normal=");
                // Normals are stored in thousandths: 707 is written as .707, and the reader
                // multiplies by 1000 again.
                t.num(n.x / 1000.0);
                t.out += ',';
                t.num(n.h / 1000.0);
                t.out += ',';
                t.num(n.y / 1000.0);
                t.end();
            }
        } else {
            t.line("NormalFlag=0");
        }
        if (f.Flags & kFaceProjected) {
            t.key("ProjVector=");
            t.numSingle(f.ProjVector[0]);
            t.out += ',';
            t.numSingle(f.ProjVector[1]);
            t.out += ',';
            t.numSingle(f.ProjVector[2]);
            t.end();
        }
        t.line("}");
        // Counts on from the face's number and so meets the numbers reserved for the holes. An
        // empty hole uses up its number as well.
        int32_t hd = own;
        for (int32_t h : holes[k]) {
            ++hd;
            TDFace& hf = gTDFace[h];
            TDModule::CalcFacePlane(hf.Vertex, hf.VertexMax, hf.Plane);
            t.line("Hole{");
            t.line("comment=pn:", int64_t(h));
            if (isEmpty(hf, h)) {
                t.line("VertexMax=", int64_t(0));
                t.line("Index=", int64_t(hd));
                t.line("}");
                continue;
            }
            points(hf, true);
            t.line("Index=", int64_t(hd));
            t.line("ParentMax=1");
            t.line("ParentIndex=", int64_t(own));
            t.line("ChildMax=0");
            t.line("}");
        }
    }
    return QByteArray(t.out.data(), qsizetype(t.out.size()));
}

// ---------------------------------------------------------------- reader

void AdjustTextureScale(double dx, double dh, double dy, float cosA, float sinA, float scaleX, float scaleH,
                        float scaleY, float& scaleU, float& scaleV)
{
    // The direction is turned back by the placement angle first, because the scales act along the
    // shape's own axes, before the turn. At angle 0 a face looking along Y has cu = 1 and su = 0,
    // so W is scaleX and H is scaleH; for a level face W is scaleX and H is scaleY.
    if (scaleX == 1 && scaleH == 1 && scaleY == 1)
        return;
    const double lx = cosA * dx + sinA * dy;
    const double lh = dh;
    const double ly = -sinA * dx + cosA * dy;
    const double h = std::sqrt(lx * lx + ly * ly);
    double cu = 1, su = 0;
    // A level face has no horizontal direction to divide by and keeps cu = 1, su = 0.
    if (h > 0.000001) {
        cu = ly / h;
        su = lx / h;
    }
    const double W = std::fabs(scaleX * cu * std::fabs(cu) - scaleY * su * std::fabs(lh * su));
    const double H = std::fabs(-scaleX * su * std::fabs(su) + scaleH * (h * cu) * std::fabs(h * cu)
                               + scaleY * (lh * cu) * std::fabs(lh * cu));
    // A factor of 0.1 or less is not applied, so the texture scale is not shrunk towards 0.
    if (W > 0.1)
        scaleU = float(scaleU * W);
    if (H > 0.1)
        scaleV = float(scaleV * H);
}

namespace {

// The float cosine of a quarter turn is a tiny number and not 0. Snapping it to 0, 1 or -1 keeps
// points exact at quarter turns, where the rest would otherwise be multiplied by large
// coordinates.
float snapUnit(float v)
{
    if (std::fabs(v) < 0.00001f)
        return 0;
    if (std::fabs(std::fabs(v) - 1.0f) < 0.00001f)
        return v < 0 ? -1.0f : 1.0f;
    return v;
}

int signOf(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

double parseNumber(const QString& text)
{
    QString t = text;
    // Blanks go from inside the number too, so "- 5" reads as -5.
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('\t'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("「%1」は数値ではありません").arg(text.trimmed()));
    return v;
}

std::array<double, 3> parseTriple(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Parts after the third are ignored; fewer than three raise an error.
    if (parts.size() < 3)
        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("「%1」は三つの数値ではありません").arg(text.trimmed()));
    return {parseNumber(parts[0]), parseNumber(parts[1]), parseNumber(parts[2])};
}

// Maps a point of the file into the model: subtract the base, scale, subtract the pivot, turn,
// then move to the position. The pivot therefore counts in scaled units. With base X 100, scale 2
// and pivot 50, x = 300 gives (300 - 100) * 2 - 50 = 350 before the turn.
struct Placement {
    // Comes from the MinVertex line, so that line must precede the points it applies to.
    TDVertex base;
    TDVertex position;
    float cosA = 1, sinA = 0;
    int32_t pivotX = 0, pivotY = 0;
    float sx = 1, sh = 1, sy = 1;
    bool flipX = false;   // a mirrored fitting: x taken negated

    TDVertex apply(const std::array<double, 3>& p) const
    {
        const double px = flipX ? -p[0] : p[0];
        const int32_t x1 = vb::CLng((px - base.X) * sx - pivotX);
        const int32_t h1 = vb::CLng((p[1] - base.Height) * sh);
        const int32_t y1 = vb::CLng((p[2] - base.Y) * sy - pivotY);
        // Added in 64 bits so that the sum can be tested before it is narrowed to 32.
        const int64_t h = int64_t(h1) + position.Height;
        if (h < std::numeric_limits<int32_t>::min() || h > std::numeric_limits<int32_t>::max())
            throw vb::RuntimeError(vb::ErrOverflow);
        return {vb::CLng(double(cosA) * x1 - double(sinA) * y1 + position.X), int32_t(h),
                vb::CLng(double(sinA) * x1 + double(cosA) * y1 + position.Y)};
    }
};

} // namespace

namespace {

// The bounds before a fitting's read, merged back when it ends however it
// ends; an empty box before stays out of the merge.
class FittingBounds {
public:
    explicit FittingBounds(bool on) : on_(on)
    {
        if (!on_)
            return;
        TDModule::GetModelBounds(b_.MinX, b_.MinH, b_.MinY, b_.MaxX, b_.MaxH, b_.MaxY);
        // During the read the model bounds start afresh from this reset; the earlier ones wait in
        // b_.
        TDModule::ResetModelBounds();
    }
    ~FittingBounds()
    {
        if (!on_ || b_.MinX > b_.MaxX || b_.MinH > b_.MaxH || b_.MinY > b_.MaxY)
            return;
        // Two opposite corners are enough to take in the whole earlier box.
        TDModule::ExtendModelBounds(b_.MinX, b_.MinH, b_.MinY);
        TDModule::ExtendModelBounds(b_.MaxX, b_.MaxH, b_.MaxY);
    }
    // A copy would merge the kept bounds a second time when it is destroyed.
    FittingBounds(const FittingBounds&) = delete;
    FittingBounds& operator=(const FittingBounds&) = delete;

private:
    bool on_;
    TDBounds b_;
};

// The text shape reader; `fitting` makes it the door and window model
// reader, mirrored by its own flag and marked by serial.
void readTdd(const QByteArray& content, int16_t owner, TDVertex position, float angle, int32_t pivotX,
             int32_t pivotY, float scaleX, float scaleH, float scaleY, bool fitting, bool fittingMirror)
{
    // The state decides what "}" closes and whether key lines are read at all; in None they are
    // dropped. Faces go into the shared table as their blocks close, and those closed before an
    // error stay counted there.
    enum class State { None, Head, Face, Hole, Light };
    // Stays -1 unless closeFace makes a face with the opening texture.
    SetKaikouFaceIndex(-1);
    FittingBounds keptBounds(fitting);
    TDModule::MarkVertexBase();
    Placement T;
    T.position = position;
    T.cosA = snapUnit(std::cos(angle));
    T.sinA = snapUnit(std::sin(angle));
    T.pivotX = pivotX;
    T.pivotY = pivotY;
    T.sx = scaleX;
    T.sh = scaleH;
    T.sy = scaleY;
    // An odd number of negative scales mirrors a plain shape; two cancel each other, so (-1, -1,
    // 1) does not. A fitting goes by its flag alone, whatever the signs of its scales.
    const bool mirror = fitting ? fittingMirror : signOf(scaleX) * signOf(scaleH) * signOf(scaleY) < 0;
    T.flipX = fitting && mirror;
    // Face numbers of the file and the serials of plain shapes' marks count from this index.
    const int32_t firstFace = gTDFaceCount;
    const int16_t noTexture = fitting ? int16_t(0) : gImportNoTexture;

    State state = State::None;
    std::vector<TDVertex> list(11);
    // Reset by the VertexMax line and not by "Face{", so VertexMax must come before a block's
    // corners.
    int32_t count = 0;
    TDVertex texS, texE;
    QString texName;
    float tu = 0, tv = 0;
    bool textured = false;
    int16_t vectMode = 0;
    std::vector<TDNormal> normals;
    bool haveNormals = false;
    int32_t normalCount = 0;
    float proj[3] = {0, 0, 0};
    bool projOn = false;
    int32_t parent = 0;
    // Counts file numbers that have no face in the table: those of Parts blocks and of faces
    // without corners. ParentIndex needs it to find the right face.
    int32_t skipped = 0;
    // The header's count of Face and Hole blocks: the read stops there, and a
    // file that ends before it is cut short. -1: no count given.
    int64_t blocksClaimed = -1;
    int64_t blocksRead = 0;
    bool headSeen = false;

    // Builds the face in the slot just behind the counted ones and counts it as the last step. An
    // error or a face without corners leaves gTDFaceCount as it was, and the next block reuses the
    // slot.
    auto closeFace = [&]() {
        TDModule::ReserveFaces(1);
        const int32_t fi = gTDFaceCount;
        TDFace& f = gTDFace[fi];
        f = TDFace{};
        f.Mark = -1;
        const int32_t n = count;
        f.Vertex.redim(n);
        for (int32_t j = 0; j < n; ++j)
            f.Vertex[j] = TDModule::AddVertexBounded(list[std::size_t(j)].X, list[std::size_t(j)].Height,
                                                     list[std::size_t(j)].Y);
        // Mirroring turns the outline round, so the corner order is reversed to keep the face's
        // front. Here the whole list is reversed: 0, 1, 2, 3 becomes 3, 2, 1, 0.
        if (mirror && fitting) {
            for (int32_t k = 0; k <= (n - 1) / 2; ++k) {
                std::swap(f.Vertex[n - 1 - k], f.Vertex[k]);
                if (n - 1 - k < normalCount)
                    std::swap(normals[std::size_t(n - 1 - k)], normals[std::size_t(k)]);
            }
        } else if (mirror) {
            // For a plain shape corner 0 keeps its place and the others are reversed: 0, 1, 2, 3
            // becomes 0, 3, 2, 1. A normal moves with its corner when both positions have one.
            for (int32_t k = 1; k <= n / 2; ++k) {
                std::swap(f.Vertex[n - k], f.Vertex[k]);
                if (n - k < normalCount)
                    std::swap(normals[std::size_t(n - k)], normals[std::size_t(k)]);
            }
        }
        f.VertexMax = vb::CInt(double(n));
        f.ParentIndex = fi;
        f.NextSub = -1;
        // Computed from the final corner order, since the texture steps below take the normal from
        // f.Plane.
        TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
        if (f.VertexMax == 0) {
            ++skipped;
            return;
        }
        if (textured) {
            const double nx = f.Plane[0], nh = f.Plane[1], ny = f.Plane[2];
            // Mode 0 gives a direction that must be turned by a quarter within the face. On a
            // level face (dx, dy) becomes (dy, -dx), so (0, 100) becomes (100, 0), and faces
            // looking up and down take the same turn.
            if (1 - std::fabs(nh) < 0.00001 && vectMode == 0) {
                f.TextureSp = TDModule::AddVertexPlain(texS.X, texS.Height, texS.Y);
                f.TextureEp = TDModule::AddVertexPlain(vb::CLng(double(texS.X) + (double(texE.Y) - texS.Y)),
                                                       texS.Height,
                                                       vb::CLng(double(texS.Y) - (double(texE.X) - texS.X)));
            } else {
                if (vectMode == 0) {
                    // Subtracted in 64 bits, since two int32 coordinates can lie further apart
                    // than an int32 holds.
                    const float dx = float(texE.X - int64_t(texS.X)), dh = float(texE.Height - int64_t(texS.Height)),
                                dy = float(texE.Y - int64_t(texS.Y));
                    // The cross product of the normal and the direction, in the order X, height,
                    // Y. With normal (0, 0, 1) and a direction 100 upwards the end lies 100 back
                    // along X. A unit normal at right angles to it keeps the length.
                    texE = {vb::CLng(texS.X + nh * dy - ny * dh), vb::CLng(texS.Height + ny * dx - nx * dy),
                            vb::CLng(texS.Y + nx * dh - nh * dx)};
                }
                f.TextureSp = TDModule::AddVertexPlain(texS.X, texS.Height, texS.Y);
                f.TextureEp = TDModule::AddVertexPlain(texE.X, texE.Height, texE.Y);
            }
        } else {
            // Without a texture of its own, the face takes its first edge as the texture
            // direction.
            f.TextureSp = n > 0 ? f.Vertex[0] : 0;
            f.TextureEp = n > 1 ? f.Vertex[1] : f.TextureSp;
        }
        QString folder = gDataFolder;
        if (!noTexture) {
            if (textured && fitting) {
                f.Texture = TDModule::RegisterTextureMap(texName.isEmpty() ? QStringLiteral("dummy.bmp") : texName,
                                                         folder, 0);
                const TextureMapRec& m = gTDTextureMap[f.Texture];
                // A name starting with '@' keeps the scales of the file: they are not fitted to
                // the placement and go through the raw setter.
                if (!texName.startsWith(QLatin1Char('@')))
                    AdjustTextureScale(f.Plane[0], f.Plane[1], f.Plane[2], T.cosA, T.sinA, T.sx, T.sh, T.sy, tu,
                                       tv);
                int32_t su = vb::CLng(32768.0 * 32768.0 * tu / ratioOf(m.scaleU));
                int32_t sv = vb::CLng(32768.0 * 32768.0 * tv / ratioOf(m.scaleV));
                if (texName.startsWith(QLatin1Char('@')))
                    TDModule::SetFaceTextureScaleRaw(fi, su, sv);
                else
                    f.TextureScaleU = su, f.TextureScaleV = sv;
                // The fitting's corners were mirrored, so the texture's V direction is turned
                // round with them; this holds for '@' names too.
                if (mirror)
                    f.TextureScaleV = -f.TextureScaleV;
            } else if (textured) {
                f.Texture = TDModule::RegisterTextureMap(texName.isEmpty() ? QStringLiteral("dummy.bmp") : texName,
                                                         folder, 0);
                // A projected texture is stretched as seen along its projection vector, so that
                // vector replaces the face normal here.
                if (projOn)
                    AdjustTextureScale(proj[0], proj[1], proj[2], T.cosA, T.sinA, T.sx, T.sh, T.sy, tu, tv);
                else
                    AdjustTextureScale(f.Plane[0], f.Plane[1], f.Plane[2], T.cosA, T.sinA, T.sx, T.sh, T.sy, tu,
                                       tv);
                const TextureMapRec& m = gTDTextureMap[f.Texture];
                f.TextureScaleU = vb::CLng(32768.0 * 32768.0 * tu / ratioOf(m.scaleU));
                f.TextureScaleV = vb::CLng(32768.0 * 32768.0 * tv / ratioOf(m.scaleV));
            } else {
                f.Texture = TDModule::RegisterTextureMap(QStringLiteral("dummy.bmp"), folder, 0);
            }
        }
        if (!textured)
            f.TextureScaleU = f.TextureScaleV = kPlainTextureScale;
        if (normalCount >= 1) {
            f.NormalFlag = 1;
            f.Normal.redim(f.VertexMax);
            for (int32_t j = 0; j < normalCount && j <= f.VertexMax; ++j)
                f.Normal[j] = normals[std::size_t(j)];
        } else {
            f.NormalFlag = 0;
        }
        if (projOn && !fitting) {
            std::copy(proj, proj + 3, f.ProjVector);
            f.Flags |= kFaceProjected;
        }
        // Such a face is itself the opening. If there are several, the index set here is that of
        // the last one.
        if (!fitting && gTDKaikouMap >= 0 && f.Texture == gTDKaikouMap && !noTexture) {
            SetKaikouFaceIndex(fi);
            f.Flags |= kFaceHole;
        }
        if (fitting) {
            // Drawn in separate statements because the order of calls inside an argument list is
            // not fixed, and both counters move on.
            const int16_t sub = Make3DModule::NextMarkSubSerial();
            const int16_t serial = Make3DModule::NextMarkSerial();
            Make3DModule::AddFaceMark(owner, kShapeMarkType, sub, serial, fi);
        } else if (!noTexture) {
            // The mask keeps the serial within a positive int16; the face at offset 32768 starts
            // again at 0.
            TDMarkModule::ApplyFaceMark(owner, kShapeMarkType, int16_t((fi - firstFace) & 0x7FFF), fi);
        }
        ++gTDFaceCount;
    };

    // Adds a face even when the hole has no corners, so unlike closeFace it leaves skipped alone.
    auto closeHole = [&]() {
        TDModule::ReserveFaces(1);
        const int32_t fi = gTDFaceCount;
        TDFace& f = gTDFace[fi];
        f = TDFace{};
        f.Mark = -1;
        const int32_t n = count;
        f.Vertex.redim(n);
        for (int32_t k = 0; k < n; ++k)
            f.Vertex[n - 1 - k] = TDModule::AddVertexBounded(list[std::size_t(k)].X, list[std::size_t(k)].Height,
                                                             list[std::size_t(k)].Y);
        f.VertexMax = vb::CInt(double(n));
        // The Hole blocks of WriteTddFile carry no texture points, so these are still the ones of
        // the face read before.
        f.TextureSp = TDModule::AddVertexBounded(texS.X, texS.Height, texS.Y);
        f.TextureEp = TDModule::AddVertexBounded(texE.X, texE.Height, texE.Y);
        f.ParentIndex = fi;
        f.NextSub = -1;
        // Only a face of this read made before the hole can hold it.
        if (parent >= firstFace && parent < fi)
            TDModule::AttachSubFace(parent, fi);
        QString folder = gDataFolder;
        if (!noTexture) {
            f.Texture = TDModule::RegisterTextureMap(QStringLiteral("建具\\開口.bmp"), folder, 0);
            if (!fitting)
                TDMarkModule::ApplyFaceMark(owner, kShapeMarkType, int16_t((fi - firstFace) & 0x7FFF), fi);
        }
        f.TextureScaleU = f.TextureScaleV = kPlainTextureScale;
        TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
        // A plain assignment, set after the attaching: the hole ends up with this flag and no
        // other.
        gTDFace[fi].Flags = kFaceHole;
        ++gTDFaceCount;
    };

    if (content.isEmpty())
        throw vb::RuntimeError(vb::ErrInputPastEnd, QStringLiteral("空のファイルです"));
    const QString text = vb::fromCp932(content);
    int32_t lineNo = 0;
    qsizetype pos = 0;
    // Once the claimed number of blocks is read, the rest of the text is left unread.
    while (pos < text.size() && (blocksClaimed < 0 || blocksRead < blocksClaimed)) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        QString line = text.mid(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        try {
            const qsizetype brace = line.indexOf(QLatin1Char('{'));
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A brace behind the "=" belongs to the value, so a texture name with "{" in it does
            // not open a block.
            if (brace >= 0 && (eq < 0 || brace < eq)) {
                // "Face {" as some hand-written models have it names a Face too.
                const QString name = line.left(brace).trimmed();
                if (name == QLatin1String("Head")) {
                    state = State::Head;
                    headSeen = true;
                } else if (name == QLatin1String("Face")) {
                    state = State::Face;
                    // Only these are reset. Corner count, texture points, name and scales keep
                    // their last values until a line of the new block sets them.
                    textured = false;
                    vectMode = 0;
                    normalCount = 0;
                    projOn = false;
                } else if (name == QLatin1String("Hole")) {
                    state = State::Hole;
                } else if (name == QLatin1String("Parts")) {
                    // The Parts block uses up a number but makes no face. The state is not
                    // changed, so after a closed block its lines are dropped.
                    ++skipped;
                } else if (name == QLatin1String("Light") && !fitting) {
                    // Lines of a Light are parsed, but its "}" adds no face.
                    state = State::Light;
                    texName = QStringLiteral("Light");
                } else {
                    state = State::None;
                }
                continue;
            }
            if (line == QLatin1String("}")) {
                if (state == State::Face) {
                    closeFace();
                    ++blocksRead;
                } else if (state == State::Hole) {
                    closeHole();
                    ++blocksRead;
                }
                state = State::None;
                continue;
            }
            if (state == State::None || eq < 0)
                continue;
            const QString key = line.left(eq);
            const QString value = line.mid(eq + 1);
            if (fitting
                && (key == QLatin1String("Name") || key == QLatin1String("ProjVector") || key == QLatin1String("Position")
                    || key == QLatin1String("Direction") || key == QLatin1String("Index")))
                continue;
            if (key == QLatin1String("FaceMax") && state == State::Head) {
                // Every block takes at least "Face{", "}" and two line ends:
                // a count the file cannot hold is a damaged header.
                const double n = parseNumber(value);
                if (!(n >= 0) || n > double(content.size()) / 8)
                    throw vb::RuntimeError(vb::ErrBadRecordNumber,
                                           QStringLiteral("FaceMax=%1 はファイルの大きさ（%2 バイト）に合いません")
                                               .arg(value.trimmed())
                                               .arg(content.size()));
                blocksClaimed = int64_t(n);
            } else if (key == QLatin1String("MinVertex")) {
                const auto p = parseTriple(value);
                // Negated like the points in Placement::apply, so the difference is mirrored as a
                // whole: minimum 100 and point 300 give -300 + 100 = -200.
                T.base = {vb::CLng(T.flipX ? -p[0] : p[0]), vb::CLng(p[1]), vb::CLng(p[2])};
            } else if (key == QLatin1String("MaxVertex")) {
                const auto p = parseTriple(value);
                (void)vb::CLng(p[0]), (void)vb::CLng(p[1]), (void)vb::CLng(p[2]);
            } else if (key == QLatin1String("VertexMax")) {
                const int16_t n = vb::CInt(parseNumber(value));
                // The list grows but does not shrink. A face gets as many corners as there were
                // Vertex lines; VertexMax provides the room.
                if (int32_t(n) + 1 > int32_t(list.size()))
                    list.assign(std::size_t(n) + 1, TDVertex{});
                count = 0;
            } else if (key == QLatin1String("Vertex")) {
                if (count >= int32_t(list.size()))
                    throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("VertexMax より多い Vertex"));
                list[std::size_t(count++)] = T.apply(parseTriple(value));
            } else if (key == QLatin1String("ParentIndex")) {
                // With firstFace 500 and one Parts block skipped, the file's face 1 is 500 and
                // ParentIndex=2 means 2 - 1 + 500 = 501. closeHole checks the range before using
                // it.
                parent = vb::CLng(parseNumber(value) - skipped + firstFace);
            } else if (key == QLatin1String("ColorType")) {
                textured = vb::CInt(parseNumber(value)) == 1;
            } else if (key == QLatin1String("Texture") || key == QLatin1String("Name")) {
                texName = value;
            } else if (key == QLatin1String("TextureSp")) {
                texS = T.apply(parseTriple(value));
            } else if (key == QLatin1String("TextureEp")) {
                texE = T.apply(parseTriple(value));
            } else if (key == QLatin1String("TextureWidthScale")) {
                tu = vb::CSng(parseNumber(value));
            } else if (key == QLatin1String("TextureHeightScale")) {
                tv = vb::CSng(parseNumber(value));
            } else if (key == QLatin1String("TextureVectMode")) {
                vectMode = vb::CInt(parseNumber(value));
            } else if (key == QLatin1String("NormalFlag")) {
                if (vb::CInt(parseNumber(value)) == 1) {
                    // Sized from the corners read so far, so NormalFlag belongs behind the Vertex
                    // lines, as the writer puts it.
                    normals.assign(std::size_t(count) + 1, TDNormal{});
                    haveNormals = true;
                    normalCount = 0;
                }
            } else if (key == QLatin1String("Normal")) {
                if (!haveNormals)
                    throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("NormalFlag の前の Normal"));
                const auto p = parseTriple(value);
                const int16_t nx = vb::CInt(std::trunc(p[0] * 1000)), nh = vb::CInt(std::trunc(p[1] * 1000)),
                              ny = vb::CInt(std::trunc(p[2] * 1000));
                if (normalCount >= int32_t(normals.size())) {
                    if (fitting)
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("頂点より多い Normal"));
                    normals.resize(std::size_t(normalCount) + 6);
                }
                // One normal more than there are corners still passes: with 4 corners the sixth
                // Normal line raises the error.
                if (normalCount > count)
                    throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("頂点より多い Normal"));
                // A normal is a direction, so it is turned with the shape but not moved or scaled.
                normals[std::size_t(normalCount++)] = {vb::CInt(T.cosA * nx - T.sinA * ny), nh,
                                                       vb::CInt(T.sinA * nx + T.cosA * ny)};
            } else if (key == QLatin1String("ProjVector")) {
                const auto p = parseTriple(value);
                const float px = float(p[0] * 1000), ph = float(p[1] * 1000), py = float(p[2] * 1000);
                proj[0] = (px * T.cosA - py * T.sinA) / 1000;
                proj[1] = ph / 1000;
                proj[2] = (px * T.sinA + py * T.cosA) / 1000;
                projOn = true;
            } else if (key == QLatin1String("Position")) {
                list[0] = T.apply(parseTriple(value));
            } else if (key == QLatin1String("Direction")) {
                if (list.size() < 2)
                    throw vb::RuntimeError(vb::ErrSubscript);
                list[1] = T.apply(parseTriple(value));
            } else if (key == QLatin1String("Index")) {
                (void)vb::CLng(parseNumber(value));
            }
        } catch (const vb::RuntimeError& e) {
            // The number stays the same, so callers can still tell errors apart by it; the
            // description gains the line, counted from 1.
            const QString what = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
            throw vb::RuntimeError(e.number(), QStringLiteral("%1 行目: %2").arg(lineNo).arg(what));
        }
    }
    if (!headSeen && blocksRead == 0)
        throw vb::RuntimeError(vb::ErrBadFileMode, QStringLiteral("形状ファイルではありません"));
    // The second half catches a file without FaceMax that ends inside a block. The total in the
    // message is then taken as one more than the blocks read: an open fourth block gives 4 and 3.
    if (blocksRead < blocksClaimed || state == State::Face || state == State::Hole)
        throw vb::RuntimeError(vb::ErrInputPastEnd,
                               QStringLiteral("ファイルが途中で終わっています（%1 面のうち %2 面）")
                                   .arg(std::max(blocksClaimed, blocksRead + 1))
                                   .arg(blocksRead));
}

} // namespace

void ReadTddFile(const QByteArray& content, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                 int32_t pivotY, float scaleX, float scaleH, float scaleY)
{
    readTdd(content, owner, position, angle, pivotX, pivotY, scaleX, scaleH, scaleY, false, false);
}

void LoadTategu3D(const QByteArray& content, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                  int32_t pivotY, float scaleX, float scaleH, float scaleY, int16_t mirror)
{
    // Only the value 1 mirrors the fitting; other values leave it as it is.
    readTdd(content, owner, position, angle, pivotX, pivotY, scaleX, scaleH, scaleY, true, mirror == 1);
    SetKaikouFaceIndex(-1);
}

} // namespace TDXModule
