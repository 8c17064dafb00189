#pragma once
// platform::PictureBox: the VB picture box used as a drawing canvas. It keeps
// a persistent image (AutoRedraw) that follows the widget's size and draws on
// it through the Canvas methods and properties (scale, Line, Circle, PSet,
// Print, DrawMode ..., hDC). Overlay controls (Shape, Line, Label arrays) are
// items painted over the image in scale units.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/draw/canvas.h"

namespace platform {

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

class PictureBox : public QWidget, public Canvas {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Both bases have a setFont: the QFont one is the widget's, the StdFont
    // one the drawing font.
    using Canvas::setFont;
    using QWidget::setFont;

    // The persistent image (the AutoRedraw bitmap); it follows the widget
    // size. The DC's painter is closed on the way, so a QPainter of one's own
    // may paint on it (until the next drawing call).
    QImage& Image();
    // The image at the widget size with every pixel `rgb`: one pass over a
    // new image (the old content is not carried over only to be covered).
    QImage& ClearedImage(COLORREF rgb);
    bool AutoRedraw() const;
    void setAutoRedraw(bool on);
    void Refresh();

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
    QSize canvasPixelSize() override;
    void canvasChanged() override;
    void canvasClear(COLORREF rgb) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // With `clearTo`, a new image starts in that colour, an old one is
    // filled with it.
    QImage& syncImage(const QRgb* clearTo = nullptr);
    bool hasVisibleOverlays() const;
    void paintOverlays(Dc& dc);
    std::unique_ptr<Impl> d;
};

} // namespace platform
