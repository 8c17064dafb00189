/*
 * Draws one part of the sheet document onto a canvas as a scaled, rotated symbol. A single matrix
 * takes part units to device pixels; each element of the selected part is then dispatched by type
 * to a pen stroke, the polyline filler or the image path. The selected part and the device
 * context's pen and raster mode are shared state, changed for the duration of the drawing and
 * restored at the end.
 */
#include "plan/draw/sheet_symbols.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "sheets/document/cad_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "platform/draw/canvas.h"

namespace {

// World-to-device mapping of any canvas: its scale origin and its device
// pixels per scale unit.
void viewMatrix(const platform::Canvas& canvas, Matrix3& m)
{
    // Stays at one pixel per unit on an axis whose conversion was not reached or raised an error.
    double kx = 1, ky = 1;
    try {
        kx = canvas.ScaleX(1.0, canvas.ScaleMode(), platform::vbPixels);
        ky = canvas.ScaleY(1.0, canvas.ScaleMode(), platform::vbPixels);
    } catch (const vb::RuntimeError&) {
    }
    CommonModule::MakeViewMatrixScaled(canvas.ScaleLeft(), canvas.ScaleTop(), kx, ky, m);
}

// Points are row vectors with the translation in the third row, so in a matrix product the left
// factor acts first.
PlanPoint apply(const Matrix3& m, double x, double y)
{
    // Halves upward, as the placement transform rounds.
    const double tx = x * m[0][0] + y * m[1][0] + m[2][0];
    const double ty = x * m[0][1] + y * m[1][1] + m[2][1];
    return {RoundToLong(std::floor(tx + 0.5)), RoundToLong(std::floor(ty + 0.5))};
}

// The image element rotated like the vector elements of the same symbol and
// stretched into the transformed box.
void drawImage(platform::Canvas& canvas, int32_t record, const Matrix3& m2, double kx, double ky,
               double scaleX, double scaleY, double cosine, double sine, uint32_t rop)
{
    // The bitmap is loaded before the record is looked up, because the checks below read its
    // pixels.
    CADModule::LoadImageElementBitmap(record);
    const CADModule::CadImageRec* img = CADModule::gCadImage.find(record);
    // The pixel count is checked against the stated size because the QImage below reads the buffer
    // directly, without a copy of its own.
    if (!img || img->PixelWidth <= 0 || img->PixelHeight <= 0 ||
        img->Pixels.size() < std::size_t(img->PixelWidth) * std::size_t(img->PixelHeight))
        return;
    // The box around all four transformed corners is the destination, since a rotated image covers
    // more than its own width and height.
    PlanPoint mn{INT32_MAX, INT32_MAX}, mx{INT32_MIN, INT32_MIN};
    for (auto [u, v] : {std::pair{0.0, 0.0}, {double(img->Width), 0.0}, {double(img->Width), double(img->Height)},
                        {0.0, double(img->Height)}})
        CommonModule::ExtendBounds(mn, mx, apply(m2, u, v));
    double W, H;
    // Gives the image its final proportions before rotation, shrinking the axis with the smaller
    // scale. Width 100, Height 50, scales 1 and 2 with kx = ky = 1 give 50 by 50, the same ratio
    // as the placed 100 by 100.
    if (std::fabs(scaleY) >= std::fabs(scaleX)) {
        W = scaleY != 0 ? img->Width * kx * scaleX / scaleY : 0;
        H = img->Height * ky;
    } else {
        W = img->Width * kx;
        H = scaleX != 0 ? img->Height * ky * scaleY / scaleX : 0;
    }
    const int w = RoundToLong(W), h = RoundToLong(H);
    // Empty or very large sizes are not drawn; the limit also bounds the double-size working image
    // made next.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return;
    QImage src(reinterpret_cast<const uchar*>(img->Pixels.data()), img->PixelWidth, img->PixelHeight,
               img->PixelWidth * 4, QImage::Format_RGB32);
    QImage scaled = src.scaled(2 * w, 2 * h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double deg = std::atan2(sine, cosine) * 180.0 / M_PI;
    // Fills the corners that rotation leaves bare. Black has no effect under source invert; a
    // source copy paints them white.
    const QColor fill = rop == platform::SRCINVERT ? Qt::black : Qt::white;
    // This first transform only supplies the size of the rotated result. The second uses an alpha
    // format, so its bare corners stay transparent and the fill shows through.
    QImage rotated(scaled.transformed(QTransform().rotate(deg), Qt::SmoothTransformation).size(),
                   QImage::Format_RGB32);
    rotated.fill(fill);
    {
        QImage t = scaled.convertToFormat(QImage::Format_ARGB32).transformed(QTransform().rotate(deg),
                                                                              Qt::SmoothTransformation);
        QPainter p(&rotated);
        p.drawImage(0, 0, t);
    }
    platform::Dc& dc = canvas.hDC();
    // The target keeps its own stretch mode for what is drawn after.
    const int mode = dc.SetStretchBltMode(platform::HALFTONE);
    dc.DrawImage(mn.x, mn.y, mx.x - mn.x, mx.y - mn.y, rotated, 0, 0, rotated.width(), rotated.height(), rop);
    dc.SetStretchBltMode(mode);
}

} // namespace

namespace CommonVozurModule {

void MakePartSymbolMatrix(const platform::Canvas& canvas, int32_t x0, int32_t y0, int32_t anchorX,
                          int32_t anchorY, double scaleX, double scaleY, double cosine, double sine, int32_t posX,
                          int32_t posY, Matrix3& m)
{
    Matrix3 m0, m1;
    CommonModule::SetIdentityMatrix(m0);
    viewMatrix(canvas, m0);
    CommonModule::SetIdentityMatrix(m1);
    ComposePlacementMatrix(x0, y0, anchorX, anchorY, scaleX, scaleY, cosine, sine, posX, posY, m1);
    // The placement is the left factor, so it is applied before the canvas mapping.
    MultiplyMatrix3(m1, m0, m);
}

void DrawPartSymbol(platform::Canvas& canvas, int16_t part, int32_t anchorX, int32_t anchorY, double scaleX,
                    double scaleY, double cosine, double sine, int32_t posX, int32_t posY, int32_t& colour,
                    uint32_t rop, int16_t thin)
{
    bool gray = false;
    if (gHighlightAllMode == 2 && DispBihinSheetColor != 0)
        gray = canvas.DrawStyle() == platform::vbDot;
    const int16_t tpp = platform::kTwipsPerPixel;
    platform::Dc& dc = canvas.hDC();
    const int previousRop = dc.GetROP2();
    dc.SetROP2(canvas.DrawMode());
    // This outer pen stays on the stack for the whole symbol and is matched by the last PopPen.
    CommonModule::PushPen(dc, 0x2100, colour, 1);
    PlanPoint mn{INT32_MAX, INT32_MAX}, mx{INT32_MIN, INT32_MIN};
    CADModule::GetPartExtent(part, mn, mx);
    // An extent still inverted means nothing widened it; the origin is used so that INT32_MAX does
    // not enter the placement.
    if (mn.x > mx.x)
        mn = {0, 0};
    Matrix3 m0;
    CommonModule::SetIdentityMatrix(m0);
    viewMatrix(canvas, m0);
    // Pixels per scale unit, taken from the canvas mapping alone; the symbol's own scale does not
    // thicken its lines.
    const double kx = m0[0][0], ky = m0[1][1];
    Matrix3 m2;
    MakePartSymbolMatrix(canvas, mn.x, mn.y, anchorX, anchorY, scaleX, scaleY, cosine, sine, posX, posY, m2);
    int16_t p = part;
    // The selection is global, so the earlier part is remembered and selected again after the
    // loop.
    const int16_t previous = CADModule::SelectPart(p);
    const int16_t count = CADModule::GetPartElementCount(p);
    if (canvas.DrawStyle() == platform::vbDot && gRemodelMode == -1)
        gray = true;
    for (int16_t i = 0; i < count; ++i) {
        int16_t type = 0, flags = 0;
        int32_t record = -1;
        CADModule::GetElementEntry(i, type, record, flags, -1);
        if (flags & 0x100)
            continue;
        if (type == CADModule::kCadEntryLine) {
            const CADModule::CadLineRec* l = CADModule::gCadLine.find(record);
            if (!l)
                continue;
            // The 96/72 factor turns points into pixels at 96 per inch. Where tpp * kx is 1, a
            // Width of 3 gives a pen of 4; thin drawing and results below 1 use a pen of 1.
            int32_t w = RoundToLong(tpp * kx * (l->Width * 96.0 / 72.0));
            if (thin != 0 || w < 1)
                w = 1;
            int32_t c;
            // Colour 0 means each line's own colour, or the dotted-line colour when gray. Under
            // XOR a non-zero colour selects the complement of the line's colour: 0x0000FF becomes
            // 0xFFFF00, which shows as 0x0000FF over white.
            if (colour != 0)
                c = canvas.DrawMode() == platform::R2_XORPEN ? int32_t(~uint32_t(l->Color) & 0xFFFFFF) : colour;
            else
                c = gray ? gDottedLineColor : l->Color;
            // A pen that was not pushed must not be popped, so the line is skipped before the
            // matching PopPen.
            if (!CommonModule::PushPen(dc, l->Style, c, w))
                continue;
            const PlanPoint a = apply(m2, l->x1, l->y1), b = apply(m2, l->x2, l->y2);
            dc.MoveToEx(a.x, a.y);
            dc.LineTo(b.x, b.y);
            CommonModule::PopPen(dc);
        } else if (type == CADModule::kCadEntryPolyline) {
            // This writes through the caller's reference, so the new colour also applies to later
            // elements of this part and remains after the call.
            if (canvas.DrawStyle() == platform::vbDot && gRemodelMode != 0)
                colour = gDottedLineColor;
            CADModule::FillPathPolygon(canvas, record, m2, float(tpp * kx), thin, colour,
                                       int16_t(gHighlightAllMode == 2 ? -1 : 0), 0);
        } else if (type == CADModule::kCadEntryImage) {
            drawImage(canvas, record, m2, kx, ky, scaleX, scaleY, cosine, sine, rop);
        }
    }
    int16_t back = previous;
    CADModule::SelectPart(back);
    CommonModule::PopPen(dc);
    dc.SetROP2(previousRop);
}

void DrawPartSymbolInMode(platform::Canvas& canvas, int16_t part, int32_t anchorX, int32_t anchorY,
                          double scaleX, double scaleY, double cosine, double sine, int32_t posX, int32_t posY,
                          int32_t& colour, int16_t thin)
{
    // Images need a raster operation of their own, since the ROP2 mode set for pens does not
    // govern bitmap transfers.
    const uint32_t rop = canvas.DrawMode() == platform::R2_XORPEN ? platform::SRCINVERT : platform::SRCCOPY;
    DrawPartSymbol(canvas, part, anchorX, anchorY, scaleX, scaleY, cosine, sine, posX, posY, colour, rop, thin);
}

} // namespace CommonVozurModule
