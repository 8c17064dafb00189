#pragma once
// platform::Dc: our stand-in for a GDI device context. It draws on a QImage
// (raster operations on the pixels), on a widget (through a backing image) or
// on a printer (raster operations fall back to copying the pen). Pens,
// brushes, fonts and regions are small values; Select* returns the previous
// one so the caller can put it back, and nothing needs deleting.
//
// Coordinates are device pixels (plus the viewport origin). GDI's pixel rules
// hold: LineTo leaves out its last pixel, Rectangle/Ellipse leave out the
// right and bottom edge, regions leave out their right and bottom border.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <QRegion>
#include <QString>

#include "platform/draw/fonts.h"
#include "platform/vb/numeric.h"

class QImage;
class QPaintDevice;
class QPainter;
class QWidget;

namespace platform {

// 0x00BBGGRR as Windows colour values are (one type with the VB layer's).
using vb::COLORREF;
using vb::RedOf;
using vb::GreenOf;
using vb::BlueOf;

struct GdiPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const GdiPoint&) const = default;
};
struct GdiRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const GdiRect&) const = default;
};
struct GdiSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const GdiSize&) const = default;
};

// Pen styles (the low nibble), end caps, joins and type.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;
constexpr int BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Binary raster operations (pen/brush against the pixels).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Arc directions.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;

// Region combination modes and results.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Text alignment.
constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// DrawText formats.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_MODIFYSTRING = 0x10000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;

// Ternary raster operations for blits.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;
constexpr std::uint32_t PATCOPY = 0x00F00021;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// A COLORREF from its components (each taken modulo 256).
constexpr COLORREF RgbColor(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct LogBrush {
    int style = BS_SOLID; // BS_SOLID, BS_NULL, BS_HATCHED
    COLORREF color = 0;
    int hatch = HS_HORIZONTAL;
};

// A pen. `style` is the whole style word (PS_GEOMETRIC, caps and joins
// included). A cosmetic pen is one pixel wide whatever its width.
struct Pen {
    int style = PS_SOLID;
    std::int32_t width = 0;
    COLORREF color = 0;
    bool operator==(const Pen&) const = default;
};

struct Brush {
    int style = BS_SOLID;
    COLORREF color = 0xFFFFFF;
    int hatch = HS_HORIZONTAL;
    bool operator==(const Brush&) const = default;
};

// CreatePen: a width above 1 makes a geometric pen with round ends and joins,
// and then only solid and null styles keep their pattern (as GDI does).
Pen CreatePen(int style, std::int32_t width, COLORREF color);
// ExtCreatePen over a solid brush description (the colour); caps and joins
// come from the style word; cosmetic pens are always 1 pixel.
Pen ExtCreatePen(int style, std::int32_t width, const LogBrush& brush);
Brush CreateSolidBrush(COLORREF color);
Brush CreateHatchBrush(int hatch, COLORREF color);
Brush CreateBrushIndirect(const LogBrush& lb);
Pen NullPen();
Brush NullBrush();

// A GDI region: a set of pixels. A default-constructed region is "none"
// (what a failed creation returns); an empty but valid region is NULLREGION.
class Region {
public:
    Region() = default;
    explicit Region(const QRegion& r) : region_(r), valid_(true) {}
    bool isNull() const { return !valid_; }
    explicit operator bool() const { return valid_; }
    const QRegion& qregion() const { return region_; }

private:
    QRegion region_;
    bool valid_ = false;
};

// Polygon regions keep the pixels whose top-left corner lies inside the
// outline (so the right and bottom border are outside). A polygon with fewer
// than 3 points gives an empty (but valid) region.
Region CreatePolygonRgn(const GdiPoint* points, int count, int fillMode);
Region CreatePolyPolygonRgn(const GdiPoint* points, const int* counts, int polyCount, int fillMode);
Region CreateRectRgn(int left, int top, int right, int bottom);
Region CreateEllipticRgn(int left, int top, int right, int bottom);
// dest = a (mode) b; RGN_COPY copies a. Returns the kind of the result or
// RGN_ERROR when an operand is none.
int CombineRgn(Region& dest, const Region& a, const Region& b, int mode);
bool PtInRegion(const Region& rgn, int x, int y);
bool RectInRegion(const Region& rgn, const GdiRect& r);
int GetRgnBox(const Region& rgn, GdiRect* box);
int OffsetRgn(Region& rgn, int dx, int dy);
bool EqualRgn(const Region& a, const Region& b);

// Header of a device-independent bitmap as the blit calls take it. Only
// 32 bits per pixel (BGRA bytes, the alpha byte ignored) is drawn; a
// negative height means top-down rows.
struct DibInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 32;
};

struct TextMetric {
    std::int32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t internalLeading = 0;
    std::int32_t externalLeading = 0;
    std::int32_t aveCharWidth = 0;
    std::int32_t maxCharWidth = 0;
};

class Dc {
public:
    // A null device context: every call does nothing and fails.
    Dc();
    // Draws on the image (kept by pointer, must outlive the Dc). Images not in
    // Format_RGB32 / Format_ARGB32 / Format_ARGB32_Premultiplied are
    // converted in place, here and whenever the owner has put an image of
    // another format in its place (which it may do after GdiFlush).
    explicit Dc(QImage* image);
    // Draws on any paint device (a printer, a PDF writer): raster operations
    // other than copying are drawn as copy pen. The painter on such a device
    // stays open (one print job) until EndDoc or the Dc's end.
    explicit Dc(QPaintDevice* device);
    // Draws through a painter someone else owns (a print job in progress):
    // it is never begun or ended here, and its transform at this point is
    // taken as the device space. Raster operations draw as copy pen.
    explicit Dc(QPainter* painter);
    // A memory device context owning a 32-bit top-down image of the given
    // size filled white (CreateCompatibleDC + CreateDIBSection).
    static Dc createDibSection(int width, int height);
    ~Dc();
    Dc(Dc&&) noexcept;
    Dc& operator=(Dc&&) noexcept;
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    bool isNull() const;
    // The target image, or nullptr when the target is not an image.
    QImage* image() const;
    // For a memory DC: its pixel rows (32-bit, top-down), else nullptr.
    std::uint32_t* bits();
    // A widget shown from the image: it gets update() after drawing.
    void setUpdateWidget(QWidget* widget);
    // Points the DC at another image (after the owner replaced it); the
    // drawing state is kept.
    void setTarget(QImage* image);
    // Ends the current batch of drawing on an image (its painter is closed;
    // the image may then be copied or replaced). Drawing calls reopen it.
    // A printer or device keeps its painter.
    void GdiFlush();
    // A printer or other paged device: starts the next page / ends the job.
    bool NewPage();
    void EndDoc();
    // A painter in copy mode on the target for drawing Qt offers directly,
    // with this DC's clip and viewport origin. Valid until the next Dc call.
    QPainter* painter();
    // The same painter with its state saved first; endPainter() puts the
    // state back. Cheaper than closing the painter after each use.
    // The update widget has painted: the next drawing asks for a repaint.
    void updateDone();
    // Asks the update widget for a repaint (once until it paints).
    void requestUpdate();
    QPainter* beginPainter();
    void endPainter(QPainter* p);

    // Objects.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    LogFont SelectFont(const LogFont& font);
    const Pen& currentPen() const;
    const Brush& currentBrush() const;
    const LogFont& currentFont() const;

    // Attributes; each returns the previous value.
    int SetROP2(int mode);
    int GetROP2() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int SetArcDirection(int direction);
    int GetArcDirection() const;
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const;
    float SetMiterLimit(float limit);
    int SetStretchBltMode(int mode);
    // Viewport origin: logical (0,0) lands on device pixel `origin`.
    GdiPoint SetViewportOrgEx(int x, int y);
    GdiPoint GetViewportOrgEx() const;

    // Lines and shapes.
    GdiPoint MoveToEx(int x, int y);
    GdiPoint GetCurrentPositionEx() const;
    bool LineTo(int x, int y);
    bool Polyline(const GdiPoint* points, int count);
    bool PolylineTo(const GdiPoint* points, int count);
    bool PolyPolyline(const GdiPoint* points, const int* counts, int polyCount);
    bool Polygon(const GdiPoint* points, int count);
    bool PolyPolygon(const GdiPoint* points, const int* counts, int polyCount);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    // Corners rounded by ellipses of width w and height h.
    bool RoundRect(int left, int top, int right, int bottom, int w, int h);
    // The arc runs from the ray towards (xs, ys) to the ray towards (xe, ye)
    // in the arc direction (counter-clockwise on screen by default).
    bool Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    bool ArcTo(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    bool Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    bool Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    COLORREF SetPixel(int x, int y, COLORREF color); // returns the colour set, or 0xFFFFFFFF
    COLORREF GetPixel(int x, int y);                 // 0xFFFFFFFF (CLR_INVALID) outside
    bool FillRect(const GdiRect& r, const Brush& brush);
    bool FrameRect(const GdiRect& r, const Brush& brush);
    bool InvertRect(const GdiRect& r);
    bool PatBlt(int x, int y, int w, int h, std::uint32_t rop);

    // Paths. Between BeginPath and EndPath the line and shape calls add
    // figures instead of drawing.
    bool BeginPath();
    bool EndPath();
    bool CloseFigure();
    bool AbortPath();
    bool StrokePath();
    bool FillPath();
    bool StrokeAndFillPath();
    bool SelectClipPath(int mode);

    // Clipping. SelectClipRgn(nullptr) removes the clip.
    int SelectClipRgn(const Region* rgn);
    int ExtSelectClipRgn(const Region* rgn, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    // The clip's bounding box in logical coordinates (the whole device when
    // there is no clip).
    int GetClipBox(GdiRect* box) const;
    bool FillRgn(const Region& rgn, const Brush& brush);
    bool PaintRgn(const Region& rgn);
    bool FrameRgn(const Region& rgn, const Brush& brush, int w, int h);
    bool InvertRgn(const Region& rgn);

    // Text with the selected font, text colour, background mode/colour and
    // alignment; escapement rotates it about the reference point.
    bool TextOut(int x, int y, const QString& text);
    bool GetTextExtentPoint32(const QString& text, GdiSize* size);
    GdiSize textExtent(const QString& text);
    bool GetTextMetrics(TextMetric* tm);
    // Lines separated by CR LF / LF; DT_WORDBREAK wraps, DT_CALCRECT only
    // measures (and sets rect's right/bottom); with DT_MODIFYSTRING and an
    // ellipsis flag the shortened text is written back. Returns the height.
    int DrawText(QString& text, GdiRect& rect, unsigned format);

    // State stack. SaveDC returns the new depth (> 0); RestoreDC(-1) pops one,
    // RestoreDC(n) returns to the state saved as n.
    int SaveDC();
    bool RestoreDC(int saved);

    // Blits. The source may be this DC. Sizes in the source's pixels.
    bool BitBlt(int x, int y, int w, int h, Dc& src, int sx, int sy, std::uint32_t rop);
    // BitBlt with SRCCOPY whose rows, where they are copied as they are,
    // go in ranges through split(rows, copy): copy(from, to) copies rows
    // [from, to) of each rectangle and may run on other threads side by side.
    using RowSplit = std::function<void(int rows, const std::function<void(int from, int to)>& copy)>;
    bool BitBltRows(int x, int y, int w, int h, Dc& src, int sx, int sy, const RowSplit& split);
    bool StretchBlt(int x, int y, int w, int h, Dc& src, int sx, int sy, int sw, int sh,
                    std::uint32_t rop);
    // From a pixel buffer of `bufferBytes` bytes: returns the number of scan
    // lines drawn, 0 on a bad header or a buffer too small for the rows the
    // header promises (the whole DIB here, `scanLines` rows below).
    int StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                      std::size_t bufferBytes, const DibInfo& info, std::uint32_t rop);
    int SetDIBitsToDevice(int x, int y, int w, int h, int sx, int sy, int startScan, int scanLines,
                          const void* bits, std::size_t bufferBytes, const DibInfo& info);
    // Reads rows of the DC's image into a 32-bit buffer of `bufferBytes`
    // bytes (BGRA, alpha 0): top-down when info.height < 0, else bottom-up
    // (row 0 of the buffer is the image's bottom row). Columns past the image
    // are zero. Returns the number of rows copied, 0 when the buffer is too
    // small or the header is not 32-bit.
    int GetDIBits(int startScan, int scanLines, void* bits, std::size_t bufferBytes, const DibInfo& info);
    // Copies a rectangle of a QImage with a raster operation (PaintPicture).
    bool DrawImage(int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw, int sh,
                   std::uint32_t rop);

    int GetDeviceCaps(int index) const;

    // Axis-aligned copy-pen figures on images are written straight into the
    // pixels (same result as the painter). Tests switch it off to compare.
    static void setDirectPixels(bool on);
    // Figures drawn by that route so far.
    static std::uint64_t directPixelFigures();

    struct Impl;

private:
    explicit Dc(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// A stretch mode for the blits of a scope; the DC's own comes back after.
// A DC shrinks in BLACKONWHITE as it comes, which keeps a drawing's dark
// lines: a colour picture (a rendered view, a photograph, a texture) is
// shrunk in HALFTONE, which averages it.
class StretchModeScope {
public:
    StretchModeScope(Dc& dc, int mode) : dc_(dc), old_(dc.SetStretchBltMode(mode)) {}
    ~StretchModeScope() { dc_.SetStretchBltMode(old_); }
    StretchModeScope(const StretchModeScope&) = delete;
    StretchModeScope& operator=(const StretchModeScope&) = delete;

private:
    Dc& dc_;
    int old_;
};

} // namespace platform
