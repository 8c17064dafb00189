// JW-CAD drawing writer. The drawing lives in fixed tables inside the
// library; JwTerm writes it next to the output path under a temporary name
// and renames it into place, so a failed write leaves no half file.
// Plain buffers only: the library must not export instantiations of
// standard templates.
#include "jwwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Element {
    int32_t kind; // 0 line, 1 circle
    float a, b, c, d, r;
    uint8_t colour;
    uint8_t layer;
};

struct Drawing {
    float x0 = 0.0f, y0 = 0.0f;
    Element elements[JW_MAX_ELEMENTS];
    int32_t count = 0, lines = 0, circles = 0;
    char layerNames[JW_LAYER_SLOTS][JW_MAX_NAME + 1] = {};
    uint32_t layerLimit = 0;
};

Drawing g;

// Bits 3F994237F94BFE56.
double scale()
{
    const uint64_t bits = 0x3F994237F94BFE56ull;
    double k;
    std::memcpy(&k, &bits, sizeof k);
    return k;
}

const char kFixedList[] = "0,0,0,3,2,1,1,50,0,3,2,1,-30.388,5.73359,5,10,153,0,0,0,1,2,3,6,6,251.158,191.842,0,518,0";

// A heap buffer freed on scope exit.
struct Buffer {
    uint8_t* data = nullptr;
    size_t size = 0;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { std::free(data); }
    bool allocate(size_t n)
    {
        std::free(data);
        data = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
        size = data ? n : 0;
        return data != nullptr;
    }
    uint8_t& operator[](size_t i) { return data[i]; }
};

void putFloat(Buffer& out, size_t at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(bits >> (8 * i));
}

void putInt(Buffer& out, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

// Piece 2 keeps its length and its last byte: spaces, then the counts and
// the fixed list as far as they fit before the last byte. False when the
// piece cannot hold both counts: a reader would take a cut count as the
// number of records.
bool JwPatchCounts(Buffer& piece)
{
    char text[160];
    const int counts = std::snprintf(text, sizeof text, "%d,%d,", int(g.lines), int(g.circles));
    const int n = std::snprintf(text, sizeof text, "%d,%d,%s", int(g.lines), int(g.circles), kFixedList);
    if (counts <= 0 || n <= 0 || piece.size < size_t(counts) + 1)
        return false;
    const size_t room = piece.size - 1;
    std::memset(piece.data, ' ', room);
    const size_t len = size_t(n);
    std::memcpy(piece.data, text, len < room ? len : room);
    return true;
}

// Reads a whole file; false when it cannot be opened or read.
bool readWhole(const char* name, Buffer& out)
{
    FILE* f = std::fopen(name, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    ok = ok && length >= 0 && std::fseek(f, 0, SEEK_SET) == 0 && out.allocate(size_t(length))
        && std::fread(out.data, 1, out.size, f) == out.size;
    std::fclose(f);
    return ok;
}

bool JwWritePieces(FILE* out, const char* base)
{
    const size_t nameSize = std::strlen(base) + 16;
    char* name = static_cast<char*>(std::malloc(nameSize));
    if (!name)
        return false;
    bool ok = true;
    for (int i = 1; i <= 5 && ok; ++i) {
        std::snprintf(name, nameSize, "%s.%d", base, i);
        Buffer piece;
        if (!readWhole(name, piece)) {
            // A missing piece is left out, but piece 2 carries the counts
            // without which the file cannot be read: no file then.
            ok = i != 2;
            continue;
        }
        if (i == 2 && !JwPatchCounts(piece)) {
            ok = false;
            break;
        }
        ok = piece.size == 0 || std::fwrite(piece.data, 1, piece.size, out) == piece.size;
    }
    std::free(name);
    return ok;
}

bool JwWriteRecords(FILE* out)
{
    const double k = scale();
    Buffer lines, circles;
    if (!lines.allocate(size_t(g.lines) * 22) || !circles.allocate(size_t(g.circles) * 32))
        return false;
    size_t li = 0, ci = 0;
    for (int32_t i = 0; i < g.count; ++i) {
        const Element& e = g.elements[i];
        if (e.kind == 0 && li + 22 <= lines.size) {
            putFloat(lines, li, float(double(e.a) * k));
            putFloat(lines, li + 4, float(double(e.b) * k));
            putFloat(lines, li + 8, float(double(e.c) * k));
            putFloat(lines, li + 12, float(double(e.d) * k));
            lines[li + 16] = e.colour;
            lines[li + 17] = 2;
            lines[li + 18] = e.layer;
            li += 22;
        }
    }
    for (int32_t i = 0; i < g.count; ++i) {
        const Element& e = g.elements[i];
        if (e.kind == 1 && ci + 32 <= circles.size) {
            putFloat(circles, ci, float(double(e.a) * k));
            putFloat(circles, ci + 4, float(double(e.b) * k));
            putFloat(circles, ci + 8, float(double(e.r) * k));
            putInt(circles, ci + 12, 10000);
            putInt(circles, ci + 16, 3600000);
            circles[ci + 26] = e.colour;
            circles[ci + 27] = 2;
            circles[ci + 28] = e.layer;
            ci += 32;
        }
    }
    return std::fwrite(lines.data, 1, lines.size, out) == lines.size
        && std::fwrite(circles.data, 1, circles.size, out) == circles.size;
}

bool JwWriteLayers(FILE* out)
{
    // Ten slots of at most 79 bytes each always fit in the block.
    uint8_t block[2048] = {};
    size_t at = 0;
    for (uint32_t i = 0; i < g.layerLimit && i < JW_LAYER_SLOTS; ++i) {
        const size_t len = std::strlen(g.layerNames[i]);
        std::memcpy(block + at, g.layerNames[i], len);
        at += len < 8 ? 8 : len;
    }
    return std::fwrite(block, 1, sizeof block, out) == sizeof block;
}

int32_t addElement(int32_t kind, float a, float b, float c, float d, float r, int32_t colour, int32_t layer)
{
    if (g.count >= JW_MAX_ELEMENTS)
        return 0;
    Element& e = g.elements[g.count++];
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.c = c;
    e.d = d;
    e.r = r;
    e.colour = uint8_t(uint32_t(colour) & 0xFF);
    e.layer = uint8_t((uint32_t(layer) - 1u) & 0xFF);
    ++(kind == 0 ? g.lines : g.circles);
    return 1;
}

} // namespace

extern "C" {

JWWRITER_API void JwInit(float x0, float y0)
{
    g.x0 = x0;
    g.y0 = y0;
    g.count = g.lines = g.circles = 0;
    g.layerLimit = 0;
}

JWWRITER_API int32_t JwAddLayer(const char* name, int32_t index)
{
    if (!name || index < 0 || index >= JW_LAYER_SLOTS)
        return 0;
    const size_t len = strnlen(name, JW_MAX_NAME + 1);
    if (len > JW_MAX_NAME)
        return 0;
    std::memcpy(g.layerNames[index], name, len);
    g.layerNames[index][len] = '\0';
    if (uint32_t(index) + 1u > g.layerLimit)
        g.layerLimit = uint32_t(index) + 1u;
    return index + 1;
}

JWWRITER_API int32_t JwAddLine(float x1, float y1, float x2, float y2, int32_t colour, int32_t layer)
{
    return addElement(0, float(double(x1) - g.x0), float(double(g.y0) - y1), float(double(x2) - g.x0),
                      float(double(g.y0) - y2), 0.0f, colour, layer);
}

JWWRITER_API int32_t JwAddCir(float cx, float cy, float r, int32_t colour, int32_t layer)
{
    return addElement(1, float(double(cx) - g.x0), float(double(g.y0) - cy), 0.0f, 0.0f, r, colour, layer);
}

JWWRITER_API int32_t JwTerm(const char* outPath, const char* templateBase)
{
    if (!outPath || !*outPath || !templateBase)
        return 0;
    const size_t tempSize = std::strlen(outPath) + 8;
    char* temp = static_cast<char*>(std::malloc(tempSize));
    if (!temp)
        return 0;
    std::snprintf(temp, tempSize, "%s.XXXXXX", outPath);
    const int fd = ::mkstemp(temp);
    if (fd < 0) {
        std::free(temp);
        return 0;
    }
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(temp);
        std::free(temp);
        return 0;
    }
    static const uint8_t zeros[256] = {};
    bool ok = JwWritePieces(out, templateBase) && JwWriteRecords(out) && JwWriteLayers(out)
        && std::fwrite(zeros, 1, sizeof zeros, out) == sizeof zeros;
    ok = (std::fflush(out) == 0) && ok;
    ok = (::fsync(::fileno(out)) == 0) && ok;
    ok = (std::fclose(out) == 0) && ok;
    if (ok)
        ok = std::rename(temp, outPath) == 0;
    if (!ok)
        ::unlink(temp);
    std::free(temp);
    return ok ? 1 : 0;
}

} // extern "C"
