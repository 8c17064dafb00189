#pragma once
// A line drawn across a small control, as the sample lines of the sheet
// dialogs show a line kind, width and colour. BorderStyle counts like the
// line control's: 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot;
// a line wider than one pixel is drawn solid whatever its style.
#include <cstdint>
#include <functional>

#include <QWidget>

namespace SheetDialogs {

class LineSample : public QWidget {
public:
    explicit LineSample(QWidget* parent = nullptr);

    int BorderStyle() const { return style_; }
    void setBorderStyle(int style);
    int BorderWidth() const { return width_; }
    void setBorderWidth(int pixels);
    uint32_t BorderColor() const { return colour_; }
    void setBorderColor(uint32_t colorref);
    // 13 copies the pen; 9 (mask pen) keeps only what the pen and the
    // background under it have in common, so a pale pen fades on a grey bar.
    int DrawMode() const { return drawMode_; }
    void setDrawMode(int mode);
    // Forwards clicks on the sample (the design's caption-less options sit
    // beside theirs).
    std::function<void()> Click;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int style_ = 1;
    int width_ = 1;
    uint32_t colour_ = 0;
    int drawMode_ = 13;
};

} // namespace SheetDialogs
