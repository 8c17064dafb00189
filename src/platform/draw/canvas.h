#pragma once
// platform::Canvas: the VB drawing surface a picture box and the printer
// share (user scale, CurrentX/Y, DrawMode, DrawStyle, DrawWidth, FillStyle,
// colours as COLORREF, Font, Line, Circle, PSet, Print, TextWidth,
// PaintPicture) and its device context (hDC), which follows the properties
// so GDI drawing and VB drawing mix. Drawing code that works "on a picture
// box or the printer" takes a Canvas&.
//
// PictureBox (picturebox.h) is the widget form; ImageCanvas draws on an
// image the caller owns; DeviceCanvas on a printer or any paint device.

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointF>
#include <QSize>
#include <QString>

#include "platform/draw/dc.h"
#include "platform/draw/vb_units.h"

class QImage;
class QPaintDevice;

namespace platform {

// ScaleMode and ScaleX/ScaleY units.
constexpr int vbUser = 0;
constexpr int vbTwips = 1;
constexpr int vbPoints = 2;
constexpr int vbPixels = 3;
constexpr int vbCharacters = 4;
constexpr int vbInches = 5;
constexpr int vbMillimeters = 6;
constexpr int vbCentimeters = 7;
constexpr int vbHimetric = 8;
// DrawStyle / BorderStyle values (solid 0, dash 1, dot 2, dash-dot 3,
// dash-dot-dot 4, transparent 5, inside solid 6).
constexpr int vbSolid = 0;
constexpr int vbDash = 1;
constexpr int vbDot = 2;
constexpr int vbDashDot = 3;
constexpr int vbDashDotDot = 4;
constexpr int vbInvisible = 5;
constexpr int vbInsideSolid = 6;
// FillStyle values: 0 solid, 1 transparent, 2..7 hatches (horizontal,
// vertical, upward diagonal, downward diagonal, cross, diagonal cross).
constexpr int vbFSSolid = 0;
constexpr int vbFSTransparent = 1;

// The Font property of a drawing surface.
struct StdFont {
    QString Name = QStringLiteral("ＭＳ Ｐゴシック");
    double Size = 9.0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    bool operator==(const StdFont&) const = default;
};

class Canvas {
public:
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The device context of the surface, set up with the drawing properties.
    Dc& hDC();
    // True on paper (a printer or a print-like device): drawings keep their
    // own colours and pen sizes there.
    virtual bool isPrinter() const { return false; }

    // Scale.
    int ScaleMode() const;
    void setScaleMode(int mode); // 0 user, 1 twips, 2 points, 3 pixels, 4 characters, 5 inches, 6 mm, 7 cm
    double ScaleLeft() const;
    double ScaleTop() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v); // 0 is refused (error 380), the scale mode becomes user
    void setScaleHeight(double v);
    void Scale(); // back to twips
    void Scale(double x1, double y1, double x2, double y2);
    // Converts a length; -1 as toScale means the current ScaleMode.
    double ScaleX(double value, int fromScale = vbHimetric, int toScale = -1) const;
    double ScaleY(double value, int fromScale = vbHimetric, int toScale = -1) const;
    // Scale units <-> device pixels (positions, not lengths).
    QPointF toPixel(double x, double y) const;
    QPointF fromPixel(double px, double py) const;
    // The surface's size in twips (the VB Width and Height).
    double Width() const;
    double Height() const;
    // Twips in one device pixel: 15 on screen, 1440 / dpi on paper.
    double TwipsPerPixel() const;

    // Drawing state.
    double CurrentX() const;
    double CurrentY() const;
    void setCurrentX(double v);
    void setCurrentY(double v);
    int DrawMode() const;
    void setDrawMode(int mode); // 1..16 as the R2_ codes
    int DrawStyle() const;
    void setDrawStyle(int style);
    int DrawWidth() const;
    void setDrawWidth(int width); // pixels, at least 1
    int FillStyle() const;
    void setFillStyle(int style);
    // Colours as set (VB system colours 0x800000nn are kept and resolved
    // through the palette when drawing).
    COLORREF FillColor() const;
    void setFillColor(COLORREF c);
    COLORREF ForeColor() const;
    void setForeColor(COLORREF c);
    COLORREF BackColor() const;
    void setBackColor(COLORREF c); // also clears, as the VB property does
    // The font: changes made through the reference apply at the next
    // drawing call or hDC().
    StdFont& Font();
    void setFont(const StdFont& f);
    bool FontTransparent() const;
    void setFontTransparent(bool on);

    // Methods. A colour of -1 means ForeColor.
    enum class LineBox { None, B, BF };
    void Cls();
    void Line(double x1, double y1, double x2, double y2, std::int64_t color = -1,
              LineBox box = LineBox::None);
    // Line -(x2, y2): from (CurrentX, CurrentY).
    void LineTo(double x2, double y2, std::int64_t color = -1, LineBox box = LineBox::None);
    // Angles in radians, counter-clockwise; a negative angle also draws the
    // radius to that end (both negative: a filled pie).
    void Circle(double x, double y, double radius, std::int64_t color = -1,
                std::optional<double> start = {}, std::optional<double> end = {},
                std::optional<double> aspect = {});
    void PSet(double x, double y, std::int64_t color = -1);
    // The colour at a point, -1 outside the surface or where it cannot be read.
    std::int64_t Point(double x, double y);
    // Print text at (CurrentX, CurrentY); with newline CurrentX goes back to
    // ScaleLeft and CurrentY down one line, else CurrentX moves past the text.
    void Print(const QString& text, bool newline = true);
    // Between these, Print keeps one painter state instead of saving and
    // restoring it for each text: for runs of texts with nothing else
    // drawn in between (labels and their halos).
    void beginTextRun();
    void endTextRun();
    // Texts printed one after the other at their positions (scale units, top
    // left) in their colours, without newline: the same pixels as setting
    // CurrentX, CurrentY and ForeColor and calling Print for each. A label
    // with its halo is one group; a group drawn again (every redraw, or the
    // same label in many rooms) is put down as one cached picture.
    struct TextPiece {
        QString text;
        double x = 0, y = 0;
        COLORREF colour = 0;
    };
    void PrintGroup(const TextPiece* pieces, int count);
    double TextWidth(const QString& text);
    double TextHeight(const QString& text);
    // Paints an image stretched to the destination (scale units); omitted
    // sizes take the picture's own size. rop is a blit raster operation.
    void PaintPicture(const QImage& picture, double x1, double y1,
                      std::optional<double> width1 = {}, std::optional<double> height1 = {},
                      std::optional<double> x2 = {}, std::optional<double> y2 = {},
                      std::optional<double> width2 = {}, std::optional<double> height2 = {},
                      std::uint32_t rop = SRCCOPY);

    struct CanvasData;

protected:
    Canvas();
    // The surface's size in device pixels, brought up to date (a widget's
    // image follows the widget).
    virtual QSize canvasPixelSize() = 0;
    // Device dots per inch.
    virtual double canvasDpi() const { return 96.0; }
    // After drawing: a widget schedules a repaint.
    virtual void canvasChanged() {}
    // Fills the whole surface with the colour (Cls).
    virtual void canvasClear(COLORREF rgb);
    // A derived class calls this when the pixel size changed, so that the
    // fixed scale modes follow.
    void canvasResized(QSize pixels);
    // The DC without the size check (for the derived classes).
    Dc& canvasDc();
    // Gives the DC every drawing property again (after it was replaced).
    void canvasSync();
    const CanvasData& canvasData() const { return *c_; }

private:
    std::unique_ptr<CanvasData> c_;
};

// A canvas on an image the caller owns (offscreen plan images, tests). The
// image may be read at any time; before painting on it with a QPainter of
// one's own, call hDC().GdiFlush().
class ImageCanvas : public Canvas {
public:
    explicit ImageCanvas(QImage* image);
    // At another resolution than the screen's 96 dots per inch (pictures of
    // a page at print resolution).
    ImageCanvas(QImage* image, double dpi);
    ~ImageCanvas() override;

protected:
    QSize canvasPixelSize() override;
    double canvasDpi() const override { return dpi_; }

private:
    QImage* image_;
    QSize size_;
    double dpi_ = 96.0;
};

// A canvas on a printer or any paint device, at its resolution. The device
// is painted until EndDoc or the canvas's end; NewPage starts the next page.
class DeviceCanvas : public Canvas {
public:
    explicit DeviceCanvas(QPaintDevice* device);
    ~DeviceCanvas() override;
    bool NewPage();
    void EndDoc();
    bool isPrinter() const override { return true; }

protected:
    QSize canvasPixelSize() override;
    double canvasDpi() const override;
    void canvasClear(COLORREF rgb) override;

private:
    QPaintDevice* device_;
};

} // namespace platform
