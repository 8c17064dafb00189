#pragma once
// A sample of a room fill: hatch style 0-5 or solid 6 in a Windows colour,
// on a back colour, inside a border. An open sample shows its border alone,
// over whatever lies behind it (a fill switched off).
#include <cstdint>

#include <QWidget>

class RoomStyleSample : public QWidget {
public:
    explicit RoomStyleSample(QWidget* parent, int border);
    int FillStyle() const { return style_; }
    void setFillStyle(int style);
    uint32_t FillColor() const { return colour_; }
    void setFillColor(uint32_t colour);
    uint32_t BackColor() const { return back_; }
    void setBackColor(uint32_t colour);
    bool Open() const { return open_; }
    void setOpen(bool open);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int style_ = 6;
    uint32_t colour_ = 0xFFFFFF;
    uint32_t back_ = 0xFFFFFF;
    int border_;
    bool open_ = false;
};
