// Axis-aligned figures are written straight into the pixels; every figure
// must come out exactly as the painter draws it. Random figures, pens,
// brushes, clips and origins are drawn both ways and compared pixel by pixel.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <QImage>

#include "platform/draw/dc.h"

using namespace platform;

namespace {

// Switches the direct route off for the life of the object. The switch belongs to the Dc class and
// not to one Dc, and the destructor sets it to true instead of the former value, so two nested
// objects would turn the route on again when the inner one ends.
struct DirectOff {
    DirectOff() { Dc::setDirectPixels(false); }
    ~DirectOff() { Dc::setDirectPixels(true); }
};

// A background whose colour changes from pixel to pixel, so a pixel written at the wrong place or
// combined wrongly with what lies below is likely to show.
QImage busy(int w, int h)
{
    QImage im(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x * y) & 255));
    return im;
}

enum class Call { StrokePath, FillPath, StrokeAndFillPath, Polyline, Polygon, LineTo, Rectangle };

// One drawing with its whole state. figures, closeFigure and extra run in parallel, one entry a
// figure, and drawCase indexes them together.
struct Case {
    std::vector<std::vector<GdiPoint>> figures;
    std::vector<bool> closeFigure;
    std::vector<int> extra; // paths: 1 a stray move first, 2 a line on after closing
    Call call = Call::StrokePath;
    Pen pen;
    Brush brush;
    float miter = 10.0f;
    int bkMode = TRANSPARENT;
    int rop = R2_COPYPEN;
    int clip = 0; // 0 none, 1 one rectangle, 2 two rectangles
    GdiPoint origin{0, 0};
};

// Right-angle outlines with the odd straight run, turn back or slant mixed in.
std::vector<GdiPoint> figure(std::mt19937& rng, int kind)
{
    auto c = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<GdiPoint> p;
    const int x = c(-10, 60), y = c(-10, 50);
    switch (kind) {
    case 0: { // rectangle, either turn
        // Width and height may be 0, which gives outlines collapsed to a line or a point.
        const int w = c(0, 30), h = c(0, 25);
        p = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        if (c(0, 1))
            p = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
        break;
    }
    case 1: // segment along an axis, either way
        p = c(0, 1) ? std::vector<GdiPoint>{{x, y}, {x + c(-30, 30), y}}
                    : std::vector<GdiPoint>{{x, y}, {x, y + c(-30, 30)}};
        break;
    case 2: { // staircase of right angles, sometimes going straight on
        p.push_back({x, y});
        int cx = x, cy = y;
        const int n = c(2, 6);
        for (int i = 0; i < n; ++i) {
            // Even steps go sideways and odd ones up or down, but one draw in six flips the
            // choice. A flipped step runs along the same axis as an unflipped neighbour, so the
            // outline goes straight on or turns back there.
            if ((i % 2 == 0) != (c(0, 5) == 0))
                cx += c(-20, 20);
            else
                cy += c(-20, 20);
            p.push_back({cx, cy});
        }
        break;
    }
    case 3: // turn back on itself
        p = {{x, y}, {x + 20, y}, {x + 5, y}};
        break;
    default: // slanted
        p = {{x, y}, {x + c(1, 30), y + c(1, 30)}, {x, y + c(5, 30)}};
        break;
    }
    return p;
}

Case randomCase(std::mt19937& rng)
{
    // Draws are sequenced in statements, so every compiler makes the same cases.
    auto c = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colourOf = [&] {
        const int r = c(0, 255), g = c(0, 255);
        return RgbColor(r, g, c(0, 255));
    };
    Case k;
    const int figs = c(0, 5) == 0 ? 2 : 1;
    for (int i = 0; i < figs; ++i) {
        // Later draws are made only when the earlier ones fail: a rectangle comes up in 1/2 of the
        // figures, a segment in 1/4, a staircase in 3/16, and the turn back and the slant in 1/32
        // each.
        const int kind = c(0, 9) < 5 ? 0 : c(0, 9) < 5 ? 1 : c(0, 3) < 3 ? 2 : c(3, 4);
        k.figures.push_back(figure(rng, kind));
        k.closeFigure.push_back(c(0, 2) > 0);
        const int e = c(0, 5);
        // Draws 0 and 1 give the extras 1 and 2, so a third of the figures have one.
        k.extra.push_back(e < 2 ? e + 1 : 0);
    }
    k.call = static_cast<Call>(c(0, 6));
    const int caps[] = {PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT, PS_ENDCAP_ROUND};
    const int joins[] = {PS_JOIN_MITER, PS_JOIN_ROUND, PS_JOIN_BEVEL};
    const int styles[] = {PS_SOLID, PS_SOLID, PS_SOLID, PS_INSIDEFRAME, PS_DASH, PS_DOT, PS_NULL};
    const COLORREF colour = colourOf();
    const int style = styles[c(0, 6)];
    if (c(0, 3) == 0) {
        const int width = c(0, 4);
        k.pen = CreatePen(style, width, colour);
    } else {
        LogBrush lb;
        lb.style = BS_SOLID;
        lb.color = colour;
        const int cap = caps[c(0, 2)];
        const int join = joins[c(0, 2)];
        const int width = c(1, 7);
        k.pen = ExtCreatePen(PS_GEOMETRIC | style | cap | join, width, lb);
    }
    const COLORREF fill = colourOf();
    switch (c(0, 3)) {
    case 0: k.brush = CreateSolidBrush(fill); break;
    case 1: k.brush = NullBrush(); break;
    default: k.brush = CreateHatchBrush(c(0, 5), fill); break;
    }
    const float miters[] = {1.0f, 2.0f, 10.0f};
    k.miter = miters[c(0, 2)];
    k.bkMode = c(0, 1) ? TRANSPARENT : OPAQUE;
    k.rop = c(0, 7) == 0 ? R2_XORPEN : R2_COPYPEN;
    // One case in six gets the single rectangle; of the rest one in ten gets two.
    k.clip = c(0, 5) == 0 ? 1 : c(0, 9) == 0 ? 2 : 0;
    // Braces evaluate their items from left to right, so x is drawn before y.
    k.origin = c(0, 2) == 0 ? GdiPoint{c(-15, 15), c(-15, 15)} : GdiPoint{0, 0};
    return k;
}

// Draws the case on a Dc of its own, so nothing selected for one picture carries over to the next.
// The state is set first, then the figures go either into one common path or, for the plain calls,
// out one by one.
void drawCase(QImage& im, const Case& k)
{
    Dc dc(&im);
    dc.SelectPen(k.pen);
    dc.SelectBrush(k.brush);
    dc.SetMiterLimit(k.miter);
    dc.SetBkMode(k.bkMode);
    dc.SetBkColor(RgbColor(10, 200, 30));
    dc.SetROP2(k.rop);
    dc.SetViewportOrgEx(k.origin.x, k.origin.y);
    if (k.clip == 1) {
        const Region r = CreateRectRgn(5, 8, 50, 40);
        dc.SelectClipRgn(&r);
    } else if (k.clip == 2) {
        Region r = CreateRectRgn(5, 8, 30, 30);
        CombineRgn(r, r, CreateRectRgn(35, 20, 70, 55), RGN_OR);
        dc.SelectClipRgn(&r);
    }
    const bool path = k.call == Call::StrokePath || k.call == Call::FillPath || k.call == Call::StrokeAndFillPath;
    if (path) {
        dc.BeginPath();
        for (size_t i = 0; i < k.figures.size(); ++i) {
            const auto& f = k.figures[i];
            // The swapped coordinates give a move that no line follows, since the real start
            // replaces it at once.
            if (k.extra[i] == 1)
                dc.MoveToEx(f[0].y, f[0].x);
            dc.MoveToEx(f[0].x, f[0].y);
            for (size_t j = 1; j < f.size(); ++j)
                dc.LineTo(f[j].x, f[j].y);
            if (k.closeFigure[i])
                dc.CloseFigure();
            // After CloseFigure this line goes on from the current position; without a close it
            // simply lengthens the figure.
            if (k.extra[i] == 2)
                dc.LineTo(f.back().x, f.back().y + 12);
        }
        dc.EndPath();
        if (k.call == Call::StrokePath)
            dc.StrokePath();
        else if (k.call == Call::FillPath)
            dc.FillPath();
        else
            dc.StrokeAndFillPath();
        return;
    }
    for (const auto& f : k.figures) {
        const int n = static_cast<int>(f.size());
        switch (k.call) {
        case Call::Polyline: dc.Polyline(f.data(), n); break;
        case Call::Polygon: dc.Polygon(f.data(), n); break;
        // Takes the first two points of the figure; figure() returns at least two for the kinds
        // used here.
        case Call::LineTo: dc.MoveToEx(f[0].x, f[0].y); dc.LineTo(f[1].x, f[1].y); break;
        // The third point is the corner opposite the first. A figure of two points has no third,
        // and 2 % 2 = 0 then gives a rectangle with both corners on the same point.
        default: dc.Rectangle(f[0].x, f[0].y, f[2 % n].x, f[2 % n].y); break;
        }
    }
}

} // namespace

TEST(DrawDcDirect, AxisAlignedFiguresDrawAsThePainterDraws)
{
    // A fixed seed makes a reported case number lead to the same case on the next run.
    std::mt19937 rng(20261214);
    int differing = 0;
    for (int i = 0; i < 6000; ++i) {
        const Case k = randomCase(rng);
        QImage direct = busy(80, 64), painted = busy(80, 64);
        drawCase(direct, k);
        {
            // The inner block ends the switched-off state before the next case draws its direct
            // picture.
            DirectOff off;
            drawCase(painted, k);
        }
        if (direct != painted) {
            int bad = 0, fx = -1, fy = -1;
            // The count goes up for differing pixels alone, because the comparison stands before
            // bad++; the first of them also leaves its place in fx and fy.
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x)
                    if (direct.pixel(x, y) != painted.pixel(x, y) && bad++ == 0) {
                        fx = x;
                        fy = y;
                    }
            // The counter runs on past the 20 written reports, so the final check still sees the
            // full number.
            if (++differing <= 20)
                ADD_FAILURE() << "case " << i << ": call " << int(k.call) << ", pen style 0x" << std::hex
                              << k.pen.style << std::dec << " width " << k.pen.width << ", brush "
                              << k.brush.style << ", miter " << k.miter << ", figure 0 of "
                              << k.figures[0].size() << " points from (" << k.figures[0][0].x << ","
                              << k.figures[0][0].y << "), " << bad << " pixels differ, first at (" << fx << ","
                              << fy << ") direct " << std::hex << direct.pixel(fx, fy) << " painted "
                              << painted.pixel(fx, fy) << std::dec << " pts " << [&] {
                                     std::string t;
                                     for (const auto& f : k.figures) {
                                         for (const auto& q : f)
                                             t += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
                                         t += " | ";
                                     }
                                     return t;
                                 }() << " origin " << k.origin.x << "," << k.origin.y << " clip " << k.clip;
        }
    }
    EXPECT_EQ(differing, 0);
}
