// Shapes of other programs: 3dv (binary, big-endian), a VRML 1.0 subset of
// boxes, DXF faces and polyface meshes, Wavefront OBJ.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include <QFile>

#include "exchange/shape_files.h"
#include "model3d/store/td_module.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

// Structural damage is raised under one error number with its own text; Read3dvFile catches it and
// puts the section's offset in front.
[[noreturn]] void damaged(const QString& what) { throw vb::RuntimeError(vb::ErrInputPastEnd, what); }

// A face of three or more model vertices with the importers' layout.
int32_t addImportFace(const std::vector<int32_t>& vertices, int16_t map, int32_t textureScale, bool rawScale)
{
    // Room is made before the reference f is taken, because enlarging the table could move its
    // faces and leave f dangling.
    TDModule::ReserveFaces(1);
    const int32_t fi = gTDFaceCount;
    TDFace& f = gTDFace[fi];
    f = TDFace{};
    f.Mark = -1;
    // CInt raises an overflow for more than 32767 corners, so a huge face fails here instead of
    // getting a wrapped count.
    const int16_t n = vb::CInt(double(vertices.size()));
    // redim takes the highest index, so there is one slot more than corners. The corners fill 0 to
    // n-1, and VertexMax holds their number.
    f.Vertex.redim(n);
    for (int16_t j = 0; j < n; ++j)
        f.Vertex[j] = vertices[std::size_t(j)];
    f.VertexMax = n;
    // The texture line runs from the first corner to the second. With one corner both ends are
    // that corner, and with none both are 0.
    f.TextureSp = n > 0 ? f.Vertex[0] : 0;
    f.TextureEp = n > 1 ? f.Vertex[1] : f.TextureSp;
    f.Texture = map;
    f.ParentIndex = fi;
    f.NextSub = -1;
    // The plane is worked out from Vertex and VertexMax, so both must be filled by now.
    TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
    f.Flags = 0;
    // The face is counted before the store is asked to set its texture scale, so fi already lies
    // within the model's faces. From here on the face is reached by index, not through f.
    ++gTDFaceCount;
    if (rawScale) {
        int32_t su = textureScale, sv = textureScale;
        TDModule::SetFaceTextureScaleRaw(fi, su, sv);
    } else {
        gTDFace[fi].TextureScaleU = gTDFace[fi].TextureScaleV = textureScale;
    }
    return fi;
}

QByteArray readWholeFile(const QString& path)
{
    QFile f(path);
    // A failed open is told apart afterwards: the file is there but cannot be read, or it does not
    // exist.
    if (!f.open(QIODevice::ReadOnly))
        throw vb::RuntimeError(f.exists() ? vb::ErrPathFileAccess : vb::ErrFileNotFound);
    return f.readAll();
}

// Big-endian fields of a 3dv file, never past its end.
class BeReader {
public:
    // Only a reference is kept, so the bytes must outlive the reader.
    explicit BeReader(const QByteArray& b) : b_(b) {}
    qsizetype left() const { return b_.size() - pos_; }
    qsizetype pos() const { return pos_; }
    // Seeking past the end stops at the end. A file that has its header but is shorter than 904
    // bytes therefore has nothing left, and Read3dvFile returns without faces and without an
    // error.
    void seek(qsizetype p) { pos_ = std::min<qsizetype>(p, b_.size()); }
    void need(qsizetype n, const char* what) const
    {
        // Written as a comparison with what is left, not as pos_ + n, so a large n cannot
        // overflow; a negative one is refused too.
        if (n < 0 || n > left())
            damaged(QStringLiteral("%1: past the end").arg(QLatin1String(what)));
    }
    uint32_t u(int bytes)
    {
        need(bytes, "field");
        // The first byte is the highest: bytes 01 02 give 1 * 256 + 2 = 258. The cast to uint8_t
        // keeps bytes from 0x80 up from being sign-extended. At most 4 bytes fit the result.
        uint32_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v = (v << 8) | uint8_t(b_[pos_ + k]);
        pos_ += bytes;
        return v;
    }
    QByteArray raw(qsizetype n)
    {
        need(n, "field");
        QByteArray r = b_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    void skip(qsizetype n)
    {
        need(n, "section");
        pos_ += n;
    }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

// A 16-bit signed number of the file: 32768 and more do not fit.
int16_t short16(uint32_t v)
{
    if (v > 32767)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int16_t(v);
}

} // namespace

namespace TDXModule {

// ---------------------------------------------------------------- 3dv

void Read3dvFile(const QByteArray& content, float& scale)
{
    ResetImportBuffers();
    // The size without its sign is tested, so -2 stays as it is while 0.00005 becomes 1, in the
    // caller's variable as well.
    if (std::fabs(scale) < 0.0001f)
        scale = 1.0f;
    BeReader r(content);
    r.need(16, "header");
    const QByteArray head = r.raw(16);
    // Byte 5 chooses between two layouts. With '0' the counts come from the header and a triangle
    // takes 8 bytes; otherwise the counts come from the section lengths and a triangle takes 16.
    const int layout = head[5] == '0' ? 0 : 1;
    const int16_t headVertices = short16((uint8_t(head[8]) << 8) | uint8_t(head[9]));
    const int16_t headTriangles = short16((uint8_t(head[10]) << 8) | uint8_t(head[11]));
    r.seek(904);
    // Turns a vertex number of the file into a model vertex. The two differ because
    // AddImportVertex gives equal points one shared vertex and the model may already hold others.
    std::vector<int32_t> remap;
    bool haveRemap = false;
    QString folder = gDataFolder;
    // A section starts with 16 bytes: 1 passed over, 3 of length and 12 of name. Fewer than that
    // left over at the end are ignored.
    while (r.left() >= 16) {
        const qsizetype at = r.pos();
        try {
            r.u(1);
            // The length does not include these 16 bytes, as the skip over an unknown section
            // shows.
            const uint32_t L = r.u(3);
            const QByteArray name = r.raw(12);
            if (name == "----PATR----") {
                const int16_t n = vb::CInt(L / 16.0);
                r.need(qsizetype(n) * 16, "PATR");
                gImportNames.redim(n);
                for (int32_t k = 0; k < n; ++k) {
                    QByteArray rec = r.raw(16);
                    // A name ends at its first zero byte, or fills all 16 bytes when there is
                    // none.
                    const qsizetype z = rec.indexOf('\0');
                    gImportNames[k] = vb::fromCp932(z < 0 ? rec : rec.left(z));
                }
                gImportNameCount = n;
            } else if (name == "----VERT----") {
                // The last 16-byte record of the section is not a vertex, hence the minus one: a
                // length of 160 gives 10 records and 9 vertices. The skip after the loop passes
                // over that last record.
                const int32_t count = layout == 0 ? headVertices : vb::CInt(L / 16.0) - 1;
                if (count < 0)
                    damaged(QStringLiteral("VERT: %1 vertices").arg(count));
                r.need((qsizetype(count) + 1) * 16, "VERT");
                // One entry more than there are vertices; the check in POLY compares with the size
                // less one, so the spare entry cannot be used by a triangle.
                remap.assign(std::size_t(count) + 1, 0);
                haveRemap = true;
                for (int32_t k = 0; k < count; ++k) {
                    float p[3];
                    // Coordinates are signed fixed-point numbers with 16 fraction bits: 0x00018000
                    // is 98304, and 98304 / 65536 = 1.5 before scaling. The cast to int32_t
                    // restores the sign. The fourth word of the record is read only to move on.
                    for (float& c : p)
                        c = float(double(int32_t(r.u(4))) / 65536.0) * scale;
                    r.u(4);
                    remap[std::size_t(k)] = AddImportVertex(p[0], p[1], p[2]);
                }
                r.skip(16);
            } else if (name == "----POLY----") {
                // Triangles hold vertex numbers that mean nothing until a VERT section has filled
                // remap, so the order of the two sections matters.
                if (!haveRemap)
                    damaged(QStringLiteral("POLY before VERT"));
                // Eight bytes of the section are not triangles: a length of 168 gives (168 - 8) /
                // 16 = 10. They are skipped after the loop.
                const int32_t count = layout == 0 ? headTriangles : vb::CInt((double(L) - 8) / 16.0);
                const qsizetype recBytes = layout == 0 ? 8 : 16;
                if (count < 0)
                    damaged(QStringLiteral("POLY: %1 triangles").arg(count));
                // The whole section is checked before the first triangle is added, so a count too
                // large for the file adds no faces from this section.
                r.need(qsizetype(count) * recBytes + 8, "POLY");
                for (int32_t k = 0; k < count; ++k) {
                    int16_t v[3];
                    uint32_t attr = 0;
                    if (layout == 0) {
                        for (int16_t& x : v)
                            x = short16(r.u(2));
                        attr = r.u(2);
                    } else {
                        // In this layout a vertex number takes 4 bytes and only the lower two are
                        // used. The attribute is likewise followed by two bytes that are passed
                        // over.
                        for (int16_t& x : v) {
                            r.u(2);
                            x = short16(r.u(2));
                        }
                        attr = r.u(2);
                        r.u(2);
                    }
                    std::vector<int32_t> ring(3);
                    for (int j = 0; j < 3; ++j) {
                        // short16 has already refused numbers above 32767, so v[j] is not negative
                        // and only the upper limit needs a test.
                        if (v[j] >= int32_t(remap.size()) - 1)
                            damaged(QStringLiteral("POLY: vertex %1").arg(v[j]));
                        ring[std::size_t(j)] = remap[std::size_t(v[j])];
                    }
                    int16_t map = 0;
                    if (!gImportNoTexture) {
                        // The material number is held in bits 2 to 10: an attribute of 21 gives 21
                        // / 4 = 5. It has to name an entry of the PATR section read earlier; with
                        // textures skipped it is not checked and map stays 0.
                        const int32_t m = int32_t((attr / 4) & 511);
                        if (m >= gImportNameCount)
                            damaged(QStringLiteral("POLY: material %1").arg(m));
                        map = TDModule::RegisterTextureMap(QStringLiteral("@") + gImportNames[m] + QStringLiteral(":"),
                                                           folder, 0);
                    }
                    const int32_t fi = addImportFace(ring, map, layout == 0 ? 32768 : 262144, false);
                    // Replaces the texture line addImportFace has just laid along the first edge,
                    // so it must follow that call.
                    gTDFace[fi].TextureSp = gTDFace[fi].TextureEp = 0;
                }
                r.skip(8);
            } else {
                // An unknown section that claims more than is left ends the reading quietly,
                // unlike a known one, which raises an error.
                if (qsizetype(L) > r.left())
                    break;
                r.skip(L);
            }
        } catch (const vb::RuntimeError& e) {
            // The error number is kept and the offset of the section's start is put in front of
            // the text. Faces and points added before the error remain in the model.
            const QString what = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
            throw vb::RuntimeError(e.number(), QStringLiteral("offset %1: %2").arg(at).arg(what));
        }
    }
}

// ---------------------------------------------------------------- VRML

void SetIdentityMatrix4(double m[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

void MulMatrix4(const double a[4][4], const double b[4][4], double c[4][4])
{
    for (int r = 0; r < 4; ++r) {
        // The row is copied first because c may be a: writing c[r][0] would otherwise change a
        // value the remaining columns of that row still need.
        double row[4];
        std::copy(a[r], a[r] + 4, row);
        for (int k = 0; k < 4; ++k) {
            double s = 0;
            for (int i = 0; i < 4; ++i)
                s += row[i] * b[i][k];
            c[r][k] = s;
        }
    }
}

void AddVrmlCube(const double m[4][4], int32_t width, int32_t height, int32_t depth)
{
    // A box without extent in one direction adds nothing.
    if (width == 0 || height == 0 || depth == 0)
        return;
    // Corners 0 to 3 lie at the lower y and 4 to 7 above them in the same order, so corner k + 4
    // stands over corner k. The face table below relies on this order.
    static const int sign[8][3] = {{1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1},
                                   {1, 1, 1},  {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1}};
    vb::Array<TDVertex> p(7);
    for (int k = 0; k < 8; ++k) {
        // The box is centred on its own origin. The halves are whole-number divisions, so a width
        // of 5 reaches 2 to each side.
        const double x = sign[k][0] * (width / 2), y = sign[k][1] * (height / 2), z = sign[k][2] * (depth / 2);
        // Points are row vectors, so the shift is in the matrix's last row. The second component
        // of a model vertex is the height, so the file's y axis points up in the model. CLng
        // raises an error for a coordinate beyond 32 bits.
        p[k] = {vb::CLng(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]),
                vb::CLng(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]),
                vb::CLng(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2])};
    }
    QString folder;
    const int16_t map = TDModule::RegisterTextureMap(QStringLiteral("dummy"), folder, 0);
    // The first and last entries are the bottom and the top; each of the four between joins one
    // bottom edge to the edge above it.
    static const int16_t quads[6][4] = {{0, 1, 2, 3}, {3, 0, 4, 7}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {1, 2, 6, 5}, {4, 5, 6, 7}};
    for (const auto& q : quads) {
        const int32_t fi = TDModule::AddQuadFace(p, q[0], q[1], q[2], q[3], map, 1);
        TDFace& f = gTDFace[fi];
        if (f.VertexMax >= 2) {
            f.TextureSp = f.Vertex[0];
            f.TextureEp = f.Vertex[1];
        }
        int32_t su = 131072, sv = 131072;
        TDModule::SetFaceTextureScaleRaw(fi, su, sv);
        // The face is looked up again by its index instead of through f, which was taken before
        // the store was called.
        gTDFace[fi].Flags = 0;
        gTDFace[fi].ParentIndex = fi;
        gTDFace[fi].NextSub = -1;
    }
}

void ReadWrlFile(const QByteArray& content)
{
    TDModule::MarkVertexBase();
    if (!content.startsWith('#'))
        throw vb::RuntimeError(vb::ErrBadFileMode, QStringLiteral("VRML ファイルではありません"));
    const QStringList lines = vb::fromCp932(content).split(QLatin1Char('\n'));
    // M[d] is the matrix at nesting depth d. Six levels allow five open braces, which is the limit
    // tested at "{".
    double M[6][4][4];
    SetIdentityMatrix4(M[0]);
    // T and R hold the translation and rotation read last. A Separator sets both to identity;
    // otherwise they carry over from one Transform to the next.
    double T[4][4] = {}, R[4][4] = {};
    // Remembers which kind of node each open brace belongs to, so that the closing brace knows
    // what to do.
    int kinds[6] = {0, 0, 0, 0, 0, 0};
    int d = 0, current = 0;
    enum class Want { None, Width, Height, Depth, Colour, Translation, Rotation };
    // While this is not None, the next tokens are taken as values and not as keywords. It lives
    // outside the line loop, so values may continue on the next line.
    Want want = Want::None;
    int needed = 0;
    QStringList values;
    int32_t width = 0, height = 0, depth = 0;
    auto number = [](const QString& t) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("「%1」は数値ではありません").arg(t));
        return v;
    };
    // Starts at 1 because the first line is the "#" header tested above.
    for (qsizetype li = 1; li < lines.size(); ++li) {
        QString line = lines[li];
        line.remove(QLatin1Char('\t'));
        line.remove(QLatin1Char('\r'));
        try {
            for (const QString& token : line.split(QLatin1Char(' '))) {
                if (want != Want::None) {
                    values << token;
                    // Waits until the keyword's full set of values is in; a rotation needs four
                    // tokens before it is evaluated.
                    if (values.size() < needed)
                        continue;
                    switch (want) {
                    case Want::Width: width = vb::CLng(number(values[0])); break;
                    case Want::Height: height = vb::CLng(number(values[0])); break;
                    case Want::Depth: depth = vb::CLng(number(values[0])); break;
                    case Want::Colour:
                        // Colours are checked for being numbers but not used.
                        for (const QString& v : values)
                            number(v);
                        break;
                    case Want::Translation:
                        // T is all zeros until the first Separator, so the diagonal is set here to
                        // make it a valid matrix in that case too.
                        for (int k = 0; k < 4; ++k)
                            T[k][k] = 1;
                        T[3][0] = number(values[0]);
                        T[3][1] = number(values[1]);
                        T[3][2] = number(values[2]);
                        T[3][3] = 1;
                        break;
                    case Want::Rotation: {
                        const float x = float(number(values[0])), y = float(number(values[1])),
                                    z = float(number(values[2])), a = float(number(values[3]));
                        // Rotation by an angle in radians about an axis, which must have length 1
                        // for a true rotation; it is not normalised here. The layout is for row
                        // vectors: axis (0, 0, 1) with a quarter turn makes R[0][1] about 1 and
                        // R[1][0] about -1, so the point (1, 0, 0) goes to (0, 1, 0).
                        const double c = std::cos(a), s = std::sin(a);
                        R[0][0] = x * x + (1 - x * x) * c;
                        R[0][1] = (1 - c) * x * y + z * s;
                        R[0][2] = (1 - c) * x * z - y * s;
                        R[1][0] = (1 - c) * x * y - z * s;
                        R[1][1] = y * y + (1 - y * y) * c;
                        R[1][2] = (1 - c) * y * z + x * s;
                        R[2][0] = (1 - c) * x * z + y * s;
                        R[2][1] = (1 - c) * y * z - x * s;
                        R[2][2] = z * z + (1 - z * z) * c;
                        R[3][3] = 1;
                        break;
                    }
                    case Want::None: break;
                    }
                    want = Want::None;
                    values.clear();
                    continue;
                }
                const QString t = token.trimmed().toLower();
                auto expectValues = [&](Want w, int n) {
                    want = w;
                    needed = n;
                    values.clear();
                };
                // A node keyword only sets the kind; the "{" that follows stores it and the
                // matching "}" acts on it.
                if (t == QLatin1String("separator")) {
                    current = 1;
                    SetIdentityMatrix4(T);
                    SetIdentityMatrix4(R);
                } else if (t == QLatin1String("transform")) {
                    current = 2;
                } else if (t == QLatin1String("cube")) {
                    current = 3;
                } else if (t == QLatin1String("{")) {
                    if (d >= 5)
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("入れ子が深すぎます"));
                    kinds[d] = current;
                    ++d;
                    // A block starts with its parent's matrix. Changes made inside stay at that
                    // depth and are gone when the block closes.
                    std::copy(&M[d - 1][0][0], &M[d - 1][0][0] + 16, &M[d][0][0]);
                    // Cleared so that the brace of a node this reader does not know is not taken
                    // for a second one of the kind just opened.
                    current = 0;
                } else if (t == QLatin1String("}")) {
                    if (d <= 0)
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("対応する { がありません"));
                    --d;
                    // Nodes take effect at their closing brace, when the values inside them are
                    // known.
                    current = kinds[d];
                    if (current == 2) {
                        double tm[4][4];
                        // M[d] becomes R * T * M[d]: a point is turned, then moved, then put
                        // through the outer matrix. The change lands on the enclosing block: in
                        // Separator { Transform {...} Cube {...} } the Transform closes back to
                        // depth 1 and alters M[1], which the Cube then uses. Closing the Separator
                        // returns to the unchanged M[0].
                        MulMatrix4(T, M[d], tm);
                        MulMatrix4(R, tm, M[d]);
                    } else if (current == 3) {
                        // The sizes are the ones read last, so a cube that leaves one out takes it
                        // from the cube before.
                        AddVrmlCube(M[d], width, height, depth);
                    }
                } else if (t == QLatin1String("width")) {
                    expectValues(Want::Width, 1);
                } else if (t == QLatin1String("height")) {
                    expectValues(Want::Height, 1);
                } else if (t == QLatin1String("depth")) {
                    expectValues(Want::Depth, 1);
                } else if (t == QLatin1String("diffusecolor")) {
                    expectValues(Want::Colour, 3);
                } else if (t == QLatin1String("translation")) {
                    expectValues(Want::Translation, 3);
                } else if (t == QLatin1String("rotation")) {
                    expectValues(Want::Rotation, 4);
                }
            }
        } catch (const vb::RuntimeError& e) {
            // Only the text gains the line number, counted from 1; the error number stays for the
            // caller.
            const QString what = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
            throw vb::RuntimeError(e.number(), QStringLiteral("%1 行目: %2").arg(li + 1).arg(what));
        }
    }
    // An open node or a value still owed: the file was cut short.
    if (d != 0 || want != Want::None)
        throw vb::RuntimeError(vb::ErrInputPastEnd, QStringLiteral("ファイルが途中で終わっています"));
}

// ---------------------------------------------------------------- OBJ

namespace {

// A plain decimal integer ("-" and up to 15 digits), the bulk of a DXF file,
// read without the locale-aware parser; anything else is left to it.
// The shape readers share it: DXF codes and values, OBJ coordinates, over
// text or, for lines that are plain ASCII, bytes.
inline char16_t unitOf(QChar c) { return c.unicode(); }
// Going through uchar keeps a byte from 0x80 up as itself; a signed char would be widened to
// 0xFF80 or more.
inline char16_t unitOf(char c) { return char16_t(uchar(c)); }

template <class View>
bool plainInteger(View t, int64_t& out, bool& negative)
{
    // The sign is reported apart from the value because an integer cannot hold "-0"; dxfDouble
    // needs to know.
    qsizetype i = 0;
    negative = !t.isEmpty() && unitOf(t[0]) == u'-';
    if (negative)
        i = 1;
    // Fifteen digits stay below 2^53, so the sum cannot overflow and turns into a double exactly.
    // A lone "-" or an empty text is refused here as well.
    if (i >= t.size() || t.size() - i > 15)
        return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = unitOf(t[i]);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    out = negative ? -v : v;
    return true;
}

template <class View>
int dxfInt(View t, bool& ok)
{
    int64_t v = 0;
    bool negative = false;
    if (plainInteger(t, v, negative)) {
        // A whole number that does not fit an int is a failed read giving 0, without asking the
        // slower parser again.
        ok = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        return ok ? int(v) : 0;
    }
    return t.toInt(&ok);
}

template <class View>
double dxfDouble(View t, bool& ok)
{
    int64_t v = 0;
    bool negative = false;
    if (plainInteger(t, v, negative)) {
        ok = true;
        // "-0" keeps its sign as the general parser would have it, so both routes give the same
        // value.
        return negative && v == 0 ? -0.0 : double(v);
    }
    return t.toDouble(&ok);
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One line of a DXF pair. Codes, numbers and keywords are ASCII and read
// straight from the bytes; a line with other bytes is decoded and trimmed as
// text (a full-width space trims like a blank).
class DxfField {
public:
    void set(QByteArrayView raw)
    {
        qsizetype b = 0, e = raw.size();
        while (b < e && isAsciiSpace(raw[b]))
            ++b;
        while (e > b && isAsciiSpace(raw[e - 1]))
            --e;
        // A view into the caller's bytes, not a copy: the file's content must stay in place as
        // long as the field is used.
        bytes_ = raw.sliced(b, e - b);
        wide_ = false;
        // A single byte from 0x80 up sends the whole line through the CP932 decoder; text_ is
        // filled only then, and the other methods choose by wide_.
        for (const char c : bytes_)
            if (uchar(c) >= 0x80) {
                wide_ = true;
                break;
            }
        if (wide_)
            text_ = vb::fromCp932(bytes_.data(), bytes_.size()).trimmed();
    }
    bool is(const char* word) const
    {
        return wide_ ? text_ == QLatin1String(word) : bytes_ == QByteArrayView(word);
    }
    bool contains(const char* word) const
    {
        return wide_ ? text_.contains(QLatin1String(word)) : bytes_.indexOf(QByteArrayView(word)) >= 0;
    }
    int toInt(bool& ok) const { return wide_ ? dxfInt(QStringView(text_), ok) : dxfInt(bytes_, ok); }
    double toDouble(bool& ok) const { return wide_ ? dxfDouble(QStringView(text_), ok) : dxfDouble(bytes_, ok); }
    // Names repeat on every face: the last one is decoded once.
    QString toString(QByteArray& lastBytes, QString& lastText) const
    {
        if (wide_)
            return text_;
        // The caller owns the remembered bytes and text, so they outlast this field's next set().
        // Pure ASCII bytes read the same as Latin-1, which makes the cheap conversion correct.
        if (bytes_ != QByteArrayView(lastBytes)) {
            lastBytes = bytes_.toByteArray();
            lastText = QString::fromLatin1(bytes_);
        }
        return lastText;
    }

private:
    QByteArrayView bytes_;
    QString text_;
    bool wide_ = false;
};

} // namespace

int32_t AddObjFace(const std::vector<int32_t>& vertices, int16_t map)
{
    return addImportFace(vertices, map, 131072, true);
}

void ReadObjFile(const QString& path)
{
    QString folder;
    int16_t map = TDModule::RegisterTextureMap(QStringLiteral("dummy"), folder, 0);
    const QByteArray bytes = readWholeFile(path);
    // One entry for each "v" line, even when AddImportVertex returns a vertex it already had;
    // otherwise the file's numbering would shift.
    std::vector<int32_t> verts;
    int32_t group = 0;
    const QStringList raw = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    int32_t lineNo = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        ++lineNo;
        // Errors name the first physical line of a statement, even when backslashes join several
        // lines into it.
        const int32_t at = lineNo;
        QString line = raw[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A backslash at the end joins the next line. This comes before the test for "#", so a
        // comment that ends in a backslash takes the following line with it.
        while (line.endsWith(QLatin1Char('\\')) && i + 1 < raw.size()) {
            line.chop(1);
            QString next = raw[++i];
            ++lineNo;
            if (next.endsWith(QLatin1Char('\r')))
                next.chop(1);
            line += next;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Runs of two to four blanks shrink to one, because split would otherwise produce empty
        // fields that are not numbers.
        line.replace(QStringLiteral("   "), QStringLiteral(" "));
        line.replace(QStringLiteral("  "), QStringLiteral(" "));
        const QStringList t = line.split(QLatin1Char(' '));
        try {
            const QString& key = t[0];
            if (key == QLatin1String("v")) {
                // The keyword and three coordinates are needed; further fields on the line are
                // ignored.
                if (t.size() < 4)
                    throw vb::RuntimeError(vb::ErrInputPastEnd, QStringLiteral("座標が足りません"));
                float p[3];
                for (int k = 0; k < 3; ++k) {
                    bool ok = false;
                    const double v = dxfDouble(t[k + 1], ok);
                    if (!ok || !std::isfinite(v))
                        throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("「%1」は数値ではありません").arg(t[k + 1]));
                    p[k] = vb::CSng(v);
                }
                verts.push_back(AddImportVertex(p[0], p[1], p[2]));
            } else if (key == QLatin1String("g")) {
                // The group's name is not used: groups are numbered from 0 and get the slots
                // "@0:dummy.bmp", "@1:dummy.bmp" and so on. Faces before the first group use the
                // "dummy" slot.
                map = TDModule::RegisterTextureMap(QStringLiteral("@%1:dummy.bmp").arg(group), folder, 0);
                ++group;
            } else if (key == QLatin1String("f") || key == QLatin1String("fo")) {
                std::vector<int32_t> ring;
                for (qsizetype k = 1; k < t.size(); ++k) {
                    // Only the vertex number counts: "5/2/7" is read as "5".
                    const QString ref = t[k].section(QLatin1Char('/'), 0, 0);
                    bool ok = false;
                    const double rv = dxfDouble(ref, ok);
                    if (!ok || !std::isfinite(rv))
                        throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("「%1」は数値ではありません").arg(ref));
                    const int32_t r = vb::CLng(rv);
                    // Positive numbers count from 1, negative ones back from the newest vertex.
                    // With 8 vertices so far, 3 gives index 2, -1 gives 7, and -9 gives -1, which
                    // is refused. The 64-bit sum keeps extreme values from overflowing.
                    const int64_t idx = r > 0 ? int64_t(r) - 1 : int64_t(verts.size()) + r;
                    if (r == 0 || idx < 0 || idx >= int64_t(verts.size()))
                        throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("頂点 %1 がありません").arg(r));
                    ring.push_back(verts[std::size_t(idx)]);
                }
                AddObjFace(ring, map);
            }
        } catch (const vb::RuntimeError& e) {
            // AddImportVertex appends to the vertex table without entering the points in the
            // model's own hash. The points read before the error stay, so the hash is rebuilt on
            // this way out as well as at the normal end.
            TDModule::RebuildVertexHash();
            const QString what = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
            throw vb::RuntimeError(e.number(), QStringLiteral("%1 行目: %2").arg(at).arg(what));
        }
    }
    TDModule::RebuildVertexHash();
}

// ---------------------------------------------------------------- DXF


void ReadDxfFile(const QString& path)
{
    static const char* const kColours[7] = {"赤", "黄", "緑", "水色", "青", "紫", "白"};
    // These stay 0 when textures are skipped, so the colour logic below can run unchanged and
    // gives map 0.
    int16_t colourMap[7] = {0, 0, 0, 0, 0, 0, 0};
    QString folder = gDataFolder;
    if (!gImportNoTexture)
        for (int k = 0; k < 7; ++k)
            colourMap[k] = TDModule::RegisterTextureMap(
                QStringLiteral("色\\") + QString::fromUtf8(kColours[k]) + QStringLiteral(".bmp"), folder, 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    // Lines as views of the bytes: a CP932 trail byte is never a line feed.
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    auto nextLine = [&](QByteArrayView& out) {
        // The end is marked by pos being one past the size, not equal to it. For "a\n" the second
        // call, at pos 2, still returns an empty line, and the third returns false.
        if (pos > size)
            return false;
        const void* nl = pos < size ? std::memchr(data + pos, '\n', std::size_t(size - pos)) : nullptr;
        const qsizetype end = nl ? static_cast<const char*>(nl) - data : size;
        out = QByteArrayView(data + pos, end - pos);
        pos = nl ? end + 1 : size + 1;
        return true;
    };

    // The record being read: 0 none of interest, 1 a 3DFACE, 2 a layer name, 3 a polyline with its
    // vertices. It goes back to 0 when finish closes the record.
    int state = 0;
    float scale = 1.0f;
    ImportVertex pts[5];
    // The corner number of the last coordinate or index read, from 0 to 3; finish takes it as the
    // highest corner and so tells a triangle from a quadrilateral.
    int16_t position = 0;
    QString layer;
    // -1 means the face has no colour of its own and takes that of its layer.
    int16_t faceColour = -1;
    int16_t currentMap = colourMap[6];
    // Runs in step with gImportNames, which serves as the list of layers here; appendLayer adds to
    // both so that one index fits both.
    std::vector<int16_t> layerColour;
    gImportNames.redim(0);
    gImportNameCount = 0;
    std::vector<int32_t> polyVerts;
    int32_t faceIdx[4] = {0, 0, 0, 0};
    bool faceRecord = false;
    int16_t code = 0;

    auto layerPos = [&](const QString& name) -> int32_t {
        for (int32_t k = 0; k < gImportNameCount; ++k)
            if (gImportNames[k] == name)
                return k;
        return -1;
    };
    auto appendLayer = [&](const QString& name, int16_t colour) {
        // redimPreserve takes the highest index, so passing the present count makes room for
        // exactly one more name.
        gImportNames.redimPreserve(gImportNameCount);
        gImportNames[gImportNameCount] = name;
        layerColour.push_back(colour);
        gImportNameCount = vb::CInt(double(gImportNameCount) + 1);
    };
    auto mapOf = [&](int32_t colourPos, int16_t fallback) {
        return colourPos >= 0 && colourPos < 7 ? colourMap[colourPos] : fallback;
    };
    std::vector<int32_t> tri;
    auto triangle = [&](std::initializer_list<int32_t> v) {
        tri.assign(v);
        addImportFace(tri, currentMap, 131072, true);
    };
    // Called at each code 0: the group that names the next record is what ends the current one, so
    // the faces are built here from the values gathered since.
    auto finish = [&](const DxfField& value) {
        try {
            if (state == 1) {
                // A layer first met on a face is recorded with the face's colour, or with 6 when
                // it has none. Later faces on that layer without a colour then look the same.
                if (!layer.isEmpty() && layerPos(layer) < 0)
                    appendLayer(layer, faceColour >= 0 ? faceColour : int16_t(6));
                if (faceColour < 0) {
                    const int32_t lp = layer.isEmpty() ? -1 : layerPos(layer);
                    currentMap = lp >= 0 ? mapOf(layerColour[std::size_t(lp)], currentMap) : colourMap[6];
                }
                int pos = position;
                // A 3DFACE always has room for four corners; a triangle repeats the third as the
                // fourth. Equal corners 2 and 3 therefore give one triangle instead of a second
                // one without area.
                if (pos == 3 && pts[2].X == pts[3].X && pts[2].Height == pts[3].Height && pts[2].Y == pts[3].Y)
                    pos = 2;
                auto v = [&](int k) { return AddImportVertex(pts[k].X, pts[k].Height, pts[k].Y); };
                // A quadrilateral is cut along the diagonal from corner 3 to corner 1, and the
                // corners are taken in falling order, which reverses the winding of the file. The
                // polyline faces below do the same.
                if (pos == 3) {
                    triangle({v(3), v(2), v(1)});
                    triangle({v(3), v(1), v(0)});
                } else if (pos == 2) {
                    triangle({v(2), v(1), v(0)});
                }
                layer.clear();
                state = 0;
            } else if (state == 2) {
                if (!layer.isEmpty())
                    appendLayer(layer, faceColour);
                state = 0;
            } else if (state == 3) {
                // The first point stored comes from the POLYLINE record itself, so the real
                // vertices start at index 1 and match the file's face numbers, which count from 1.
                // The test for an empty list is needed because codes 71 to 74 in that first record
                // also set faceRecord.
                if (!faceRecord || polyVerts.empty()) {
                    polyVerts.push_back(AddImportVertex(pts[0].X, pts[0].Height, pts[0].Y));
                } else {
                    auto at = [&](int k) {
                        const int32_t i = faceIdx[k];
                        // A bad index raises an error only to leave this step: the catch below
                        // drops the face and the polyline goes on.
                        if (i < 0 || i >= int32_t(polyVerts.size()))
                            throw vb::RuntimeError(vb::ErrSubscript);
                        return polyVerts[std::size_t(i)];
                    };
                    if (position == 3) {
                        triangle({at(3), at(2), at(1)});
                        triangle({at(3), at(1), at(0)});
                    } else {
                        triangle({at(2), at(1), at(0)});
                    }
                }
                faceRecord = false;
                // Other records, such as the next VERTEX, leave the state at 3, so the polyline
                // keeps collecting until SEQEND.
                if (value.is("SEQEND"))
                    state = 0;
            }
        } catch (const vb::RuntimeError&) {
            // a failing step is passed over
            if (state == 1) {
                // A failed 3DFACE is closed here because the error skipped the normal reset;
                // without it the records that follow would not be recognised. A polyline stays
                // open for its remaining faces.
                layer.clear();
                state = 0;
            }
            faceRecord = false;
        }
    };

    QByteArrayView codeLine, valueLine;
    DxfField codeText, value;
    QByteArray lastNameBytes;
    QString lastName;
    // A group is a code line and a value line; a code without its value at the end of the file is
    // dropped.
    while (nextLine(codeLine) && nextLine(valueLine)) {
        codeText.set(codeLine);
        value.set(valueLine);
        bool ok = false;
        const int c = codeText.toInt(ok);
        if (ok && c >= -32768 && c <= 32767)
            code = int16_t(c);
        auto num = [&](double& out) {
            // The target is changed only by a finite number, so callers keep their previous value
            // after damaged input.
            bool good = false;
            const double v = value.toDouble(good);
            if (good && std::isfinite(v))
                out = v;
            return good && std::isfinite(v);
        };
        if (code == 0) {
            // Must come before the test of state, since it closes the old record and often sets
            // state to 0 so that the new one can be recognised.
            finish(value);
            if (state == 0) {
                if (value.is("3DFACE")) {
                    state = 1;
                    // Reset for each face, so a face without code 62 falls back to its layer and
                    // not to the colour of the face before.
                    faceColour = -1;
                } else if (value.is("EOF")) {
                    break;
                } else if (value.is("LAYER")) {
                    state = 2;
                } else if (value.is("POLYLINE")) {
                    state = 3;
                    faceRecord = false;
                    // Indexes in a face record refer to the vertices of their own polyline, so the
                    // list starts empty for each one.
                    polyVerts.clear();
                } else if (value.is("VERTEX")) {
                    faceRecord = true;
                } else if (value.is("SEQEND")) {
                    state = 0;
                }
            }
        } else if (code == 2) {
            if (state == 2)
                layer = value.toString(lastNameBytes, lastName);
            else if (value.is("LAYER"))
                state = 2;
        } else if (code == 8) {
            layer = value.toString(lastNameBytes, lastName);
        } else if (code >= 10 && code <= 33 && (code % 10) <= 3 && state != 0) {
            // The last digit is the corner and the tens are the axis: codes 12, 22 and 32 are the
            // X, Y and height of corner 2.
            position = int16_t(code % 10);
            double v = 0;
            if (num(v)) {
                const float f = float(v * scale);
                // A product too large for a float is not stored, and the corner keeps the number
                // it had.
                if (std::isfinite(f)) {
                    if (code < 20)
                        pts[position].X = f;
                    else if (code < 30)
                        pts[position].Y = f;
                    else
                        pts[position].Height = f;
                }
            }
        } else if (code == 62) {
            double v = 0;
            if (num(v) && std::fabs(v) < 1e9) {
                // Colour numbers are folded onto the seven maps: 1 gives 0, 7 gives 6, and 10
                // gives 9 % 7 = 2. The absolute value keeps the index valid for zero and negative
                // numbers; 0 gives 1.
                faceColour = int16_t(std::abs(vb::CLng(v) - 1) % 7);
                currentMap = colourMap[faceColour];
            }
        } else if (code >= 71 && code <= 74) {
            if (state == 3) {
                position = int16_t(code - 71);
                double v = 0;
                // The limit lies below 2^31, so neither CLng nor abs can overflow. A negative
                // index is used by its size alone.
                if (num(v) && std::fabs(v) < 2e9)
                    faceIdx[position] = std::abs(vb::CLng(v));
                faceRecord = true;
            }
        } else if (code == 999) {
            // Comment text in the file can set the scale. It applies to the coordinates after it,
            // not to those already stored.
            if (value.contains("form*Z"))
                scale = 10;
            if (value.contains("Metasequoia"))
                scale = 1;
        }
    }
    // The imported points were appended without entries in the model's own hash, so it is rebuilt
    // once for all of them.
    TDModule::RebuildVertexHash();
}

} // namespace TDXModule
