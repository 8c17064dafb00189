#pragma once
// platform::PictureBox: the VB picture box used as a drawing canvas. It keeps
// a persistent image (AutoRedraw), maps user scale units to pixels, draws
// with the VB methods (Line, Circle, PSet, Print ...) honouring DrawMode,
// DrawStyle, DrawWidth, FillStyle and the colours (COLORREF), and offers its
// image as a device context (hDC) so GDI drawing and VB drawing mix. Overlay
// controls (Shape, Line, Label arrays) are items painted over the image.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/draw/dc.h"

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
// Twips per pixel, everywhere.
constexpr int kTwipsPerPixel = 15;

// Mouse button and shift codes as the event handlers receive them.
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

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

// The Font property of a picture box.
struct StdFont {
    QString Name = QStringLiteral("ＭＳ Ｐゴシック");
    double Size = 9.0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    bool operator==(const StdFont&) const = default;
};

// Overlay controls. Positions in the picture's scale units. Changes show
// at the next repaint (call PictureBox::Refresh).
struct OverlayShape {
    bool Visible = true;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    int Shape = 0; // 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded rectangle, 5 rounded square
    COLORREF BorderColor = 0;
    int BorderStyle = 1; // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid
    int BorderWidth = 1;
    COLORREF FillColor = 0;
    int FillStyle = 1; // as the picture box's FillStyle
    COLORREF BackColor = 0xFFFFFF;
    int BackStyle = 0; // 0 transparent, 1 opaque
    int DrawMode = 13;
};
struct OverlayLine {
    bool Visible = true;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    COLORREF BorderColor = 0;
    int BorderStyle = 1;
    int BorderWidth = 1;
    int DrawMode = 13;
};
struct OverlayLabel {
    bool Visible = true;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QString Caption;
    COLORREF ForeColor = 0;
    COLORREF BackColor = 0xFFFFFF;
    int BackStyle = 1; // 0 transparent, 1 opaque
    int Alignment = 0; // 0 left, 1 right, 2 centre
    int BorderStyle = 0;
    StdFont Font;
};

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The persistent image (the AutoRedraw bitmap); it follows the widget size.
    QImage& Image();
    bool AutoRedraw() const;
    void setAutoRedraw(bool on);
    // The device context on the image. Valid as long as the picture box; a
    // resize keeps the object but gives it the new image.
    Dc& hDC();
    void Refresh();

    // Scale.
    int ScaleMode() const;
    void setScaleMode(int mode); // 0 user, 1 twips, 2 points, 3 pixels, 5 inches, 6 mm, 7 cm
    double ScaleLeft() const;
    double ScaleTop() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);  // 0 is refused (error 380), the scale mode becomes user
    void setScaleHeight(double v);
    void Scale();                  // back to twips
    void Scale(double x1, double y1, double x2, double y2);
    // Converts a length; -1 as toScale means the current ScaleMode.
    double ScaleX(double value, int fromScale = vbHimetric, int toScale = -1) const;
    double ScaleY(double value, int fromScale = vbHimetric, int toScale = -1) const;
    // Scale units <-> image pixels (positions, not lengths).
    QPointF toPixel(double x, double y) const;
    QPointF fromPixel(double px, double py) const;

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
    // Angles in radians; a negative angle also draws the radius to that end.
    void Circle(double x, double y, double radius, std::int64_t color = -1,
                std::optional<double> start = {}, std::optional<double> end = {},
                std::optional<double> aspect = {});
    void PSet(double x, double y, std::int64_t color = -1);
    // The colour at a point, -1 outside the picture.
    std::int64_t Point(double x, double y);
    // Print text at (CurrentX, CurrentY); with newline CurrentX goes back to
    // ScaleLeft and CurrentY down one line, else CurrentX moves past the text.
    void Print(const QString& text, bool newline = true);
    double TextWidth(const QString& text);
    double TextHeight(const QString& text);
    // Paints an image stretched to the destination (scale units); omitted
    // sizes take the picture's own size. rop is a blit raster operation.
    void PaintPicture(const QImage& picture, double x1, double y1,
                      std::optional<double> width1 = {}, std::optional<double> height1 = {},
                      std::optional<double> x2 = {}, std::optional<double> y2 = {},
                      std::optional<double> width2 = {}, std::optional<double> height2 = {},
                      std::uint32_t rop = SRCCOPY);

    // Overlay controls of a control array, created on first use.
    OverlayShape& Shape(const QString& array, int index = 0);
    OverlayLine& OverlayLineItem(const QString& array, int index = 0);
    OverlayLabel& Label(const QString& array, int index = 0);
    bool hasOverlay(const QString& array, int index) const;
    void UnloadOverlay(const QString& array, int index);

    // Events: positions in scale units, the VB button and shift codes.
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onResize;
    // Paint: called when the widget repaints while AutoRedraw is off, after
    // the image has been shown (the handler redraws).
    std::function<void()> onPaint;

    struct Impl;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
