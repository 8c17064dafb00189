// The target picture: attaching it, fitting the view to it, the two output
// paths (one 32-bit picture copied at the end, or bands written as they are
// finished) and the marks of the selected faces.
#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <utility>

#include <QPainter>

#include "model3d/render/render_math.h"
#include "model3d/render/render_pool.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "platform/draw/dc.h"
#include "platform/draw/picturebox.h"

namespace TDModule {

namespace {

int16_t scaleWidth()
{
    return TDRender::checkedWhole<int16_t>(std::trunc(gTDTarget->ScaleWidth()));
}

int16_t scaleHeight()
{
    return TDRender::checkedWhole<int16_t>(std::trunc(gTDTarget->ScaleHeight()));
}

void attachSizes()
{
    const int32_t w = std::max(0, gTDViewport.x2 - gTDViewport.x1);
    gTDDepthRow.redim(w + 1);
    gTDFaceRow.redim(w + 1);
    gTDTargetWidth = int32_t(gTDTarget->ScaleWidth());
    gTDTargetHeight = int32_t(gTDTarget->ScaleHeight());
    if (gTDDibMode != 0)
        CreateDibTarget();
    else
        SetupBandBitmapInfo();
}

platform::Dc& outputDc()
{
    return gTDDibMode != 0 && gTDDibDC ? *gTDDibDC : gTDTarget->hDC();
}

void drawFaceOutline(platform::Dc& dc, const TDFace& f)
{
    auto at = [&](int32_t k) {
        const TDViewVertexRec& v = gTDViewVertex.at(std::size_t(f.ClipVertex[k]));
        int32_t x = TDRender::roundLong(v.X), y = TDRender::roundLong(v.Y);
        if (gTDAntiAlias == -1) {
            x /= 2;
            y /= 2;
        }
        return platform::GdiPoint{x, y};
    };
    dc.BeginPath();
    const platform::GdiPoint last = at(f.ClipCount - 1);
    dc.MoveToEx(last.x, last.y);
    for (int32_t k = 0; k < f.ClipCount; ++k) {
        const platform::GdiPoint p = at(k);
        dc.LineTo(p.x, p.y);
    }
    dc.CloseFigure();
    dc.EndPath();
    dc.StrokeAndFillPath();
}

struct Kept {
    bool on = false;
    int32_t nesting = 0; // a render started inside this one presents as usual
    QImage picture;
};

Kept& kept()
{
    static Kept k;
    return k;
}

// A taken DIB comes back here when its picture is let go: a save after
// another at the same size draws into it again rather than into fresh
// memory the system must first hand over page by page. Never freed (a
// picture may be let go late at exit).
QImage& spareDib()
{
    static auto* spare = new QImage;
    return *spare;
}

// The DIB's first `rows` rows as a picture that owns the DIB.
QImage takeDib(int rows)
{
    if (gTDDibBitmap.isNull() || rows <= 0 || rows > gTDDibBitmap.height())
        return {};
    if (gTDDibDC)
        gTDDibDC->GdiFlush();
    gTDDibDC.reset();
    auto* held = new QImage(std::move(gTDDibBitmap));
    gTDDibBitmap = QImage();
    gTDDibBits = nullptr;
    gTDDibBlank = false;
    return QImage(
        held->bits(), held->width(), rows, held->bytesPerLine(), QImage::Format_RGB32,
        [](void* p) {
            auto* dib = static_cast<QImage*>(p);
            spareDib() = std::move(*dib);
            delete dib;
        },
        held);
}

} // namespace

void KeepPictureForSave(bool on)
{
    kept() = Kept{on, gTDRenderNesting, QImage()};
}

QImage TakeKeptPicture()
{
    return std::exchange(kept().picture, QImage());
}

void SetViewTarget(platform::PictureBox* target)
{
    gTDTarget = target;
    if (!target)
        return;
    gTDViewport = TDViewport{0, 0, scaleWidth(), scaleHeight()};
    gTDScreenCenterX = int16_t((gTDViewport.x1 + gTDViewport.x2) / 2);
    gTDScreenCenterY = int16_t((gTDViewport.y1 + gTDViewport.y2) / 2);
    gTDViewScale = int16_t(gTDViewport.x2 - gTDViewport.x1);
    gTDCameraHeight = 500;
    gTDCameraX = int32_t((int64_t(gTDBounds.MinX) + gTDBounds.MaxX) / 2);
    gTDCameraY = int32_t((int64_t(gTDBounds.MinY) + gTDBounds.MaxY) / 2);
    gTDViewAngle = 0;
    gTDViewPitch = 0;
    gTDEyeDistance = 25000;
    attachSizes();
}

void ResizeViewTarget(platform::PictureBox* target)
{
    RequestRenderAbort();
    if (!target)
        return;
    const TDViewport old = gTDViewport;
    if (old.x2 - old.x1 == 0 || old.y2 - old.y1 == 0) {
        // No proportion to keep: as a new attach, but the camera stays.
        const int32_t cx = gTDCameraX, ch = gTDCameraHeight, cy = gTDCameraY, e = gTDEyeDistance;
        const double yaw = gTDViewAngle, pitch = gTDViewPitch;
        SetViewTarget(target);
        gTDCameraX = cx, gTDCameraHeight = ch, gTDCameraY = cy, gTDEyeDistance = e;
        gTDViewAngle = yaw, gTDViewPitch = pitch;
        return;
    }
    gTDTarget = target;
    gTDViewport = TDViewport{0, 0, scaleWidth(), scaleHeight()};
    const double r = double(gTDViewport.x2 - gTDViewport.x1) / double(old.x2 - old.x1);
    gTDScreenCenterX = TDRender::roundInt(gTDScreenCenterX * r);
    gTDViewScale = TDRender::roundInt(r * gTDViewScale);
    gTDScreenCenterY =
        TDRender::roundInt(gTDScreenCenterY * double(gTDViewport.y2 - gTDViewport.y1) / double(old.y2 - old.y1));
    attachSizes();
}

platform::PictureBox* GetViewTarget()
{
    return gTDTarget;
}

void CreateDibTarget()
{
    if (gTDTarget)
        gTDTarget->setScaleMode(3);
    gTDBitmapInfo = TDBitmapInfo{};
    gTDBitmapInfo.biWidth = gTDTargetWidth;
    gTDBitmapInfo.biHeight = -(gTDTargetHeight + 1);
    const QSize size(gTDTargetWidth, gTDTargetHeight + 1);
    // Attaching and sizing the target in a row ask for the same picture
    // twice: a large one is kept, and cleared again only if drawn on.
    if (gTDTargetWidth > 0 && gTDTargetHeight > 0 && gTDDibDC && gTDDibBitmap.size() == size &&
        gTDDibBitmap.format() == QImage::Format_RGB32) {
        gTDDibDC->GdiFlush();
        if (!gTDDibBlank)
            gTDDibBitmap.fill(0u);
        gTDDibBits = gTDDibBitmap.bits();
    } else {
        gTDDibDC.reset();
        gTDDibBitmap = QImage();
        gTDDibBits = nullptr;
        if (gTDTargetWidth > 0 && gTDTargetHeight > 0) {
            QImage& spare = spareDib();
            gTDDibBitmap = spare.size() == size && spare.format() == QImage::Format_RGB32
                               ? std::exchange(spare, QImage())
                               : QImage(size, QImage::Format_RGB32);
            gTDDibBitmap.fill(0u);
            if (!gTDDibBitmap.isNull()) {
                gTDDibDC = std::make_unique<platform::Dc>(&gTDDibBitmap);
                gTDDibBits = gTDDibBitmap.bits();
            }
        }
    }
    gTDDibBlank = gTDDibBits != nullptr;
    gTDRowPitch = gTDDibBitmap.isNull() ? 0 : int32_t(gTDDibBitmap.bytesPerLine());
    gTDRowOffset = 0;
    gTDBandHeight = gTDViewport.y2 - gTDViewport.y1 + 1;
}

void SetupBandBitmapInfo()
{
    int32_t b = 32000 / (gTDTargetWidth + 1 > 0 ? gTDTargetWidth + 1 : 1);
    b = std::min(b, 100);
    if (gTDDropShadow != 0)
        b = std::min(b, 10);
    // A picture wider than 31999 pixels still gets bands of one row.
    b = std::max(b, 1);
    gTDBandHeight = b;
    gTDRowPitch = gTDTargetWidth;
    gTDRowOffset = 0;
    gTDBitmapInfo = TDBitmapInfo{};
    gTDBitmapInfo.biWidth = gTDTargetWidth;
    gTDBitmapInfo.biHeight = -b;
    gTDBitmapInfo.colors[0] = 0xFF0000;
    gTDBitmapInfo.colors[1] = 0xFFFFFF00;
    gTDBitmapInfo.colors[2] = 0xFF;
}

void PutBand(int16_t x1, int16_t, int16_t lastRow, int32_t lines)
{
    PutBandRows(x1, lastRow, lines, gTDBandPixels.data(), gTDBandPixels.size());
}

void PutBandRows(int16_t x1, int16_t lastRow, int32_t lines, const uint32_t* pixels, std::size_t cells)
{
    if (!gTDTarget || lines <= 0)
        return;
    gTDBitmapInfo.biHeight = -lines;
    const int64_t need = int64_t(gTDBitmapInfo.biWidth) * lines;
    if (need <= 0 || !pixels || int64_t(cells) < need)
        return;
    platform::DibInfo info{gTDBitmapInfo.biWidth, -lines, 32};
    gTDTarget->hDC().SetDIBitsToDevice(x1, lastRow - lines + 1, int(gTDTarget->ScaleWidth()), lines, x1, 0, 0,
                                       lines, pixels, cells * sizeof(uint32_t), info);
}

void PresentImage(int32_t height)
{
    if (!gTDTarget)
        return;
    if (gTDDibMode == 0) {
        DrawSelectedFaces();
        return;
    }
    if (!gTDDibDC || gTDDibBitmap.isNull())
        return;
    gTDTarget->setAutoRedraw(true);
    // The rows hold 0x00RRGGBB: the copy to the target makes them opaque
    // (marks drawn over them before that keep their colours).
    DrawSelectedFaces();
    gTDDibBits = gTDDibBitmap.bits();
    const int h = height != 0 ? height : int(gTDTarget->ScaleHeight());
    if (kept().on && gTDRenderNesting == kept().nesting) {
        kept().picture = takeDib(h);
        return;
    }
    // The rows copied in bands on the render threads.
    gTDTarget->hDC().BitBltRows(0, 0, int(gTDTarget->ScaleWidth()), h, *gTDDibDC, 0, 0,
                                [](int rows, const std::function<void(int, int)>& copy) {
                                    ForEachRange(rows, 64, [&](int32_t, int64_t from, int64_t to) {
                                        copy(int(from), int(to));
                                    });
                                });
    gTDTarget->Refresh();
}

void DrawSelectedFaces()
{
    if (!gTDTarget)
        return;
    platform::Dc& dc = outputDc();
    dc.SetBkMode(platform::TRANSPARENT);
    // Usually nothing is selected: one pass over the flags alone (each in
    // its record's first cache line) spares both outline passes. A face is
    // selected only among the model's faces, so a face whose parent lies
    // outside them has no selected parent to show.
    std::atomic<bool> anySelected{false};
    const int32_t end = std::min<int32_t>(gTDFaceCount, gTDFace.ubound() + 1);
    const TDFace* const faces = gTDFace.data();
    ForEachRange(end - gTDRenderFirst, 2048, [&, faces, first = int64_t(gTDRenderFirst)](int32_t, int64_t from, int64_t to) {
        for (int64_t i = first + from; i < first + to; i += 256) {
            if (anySelected.load(std::memory_order_relaxed))
                return;
            const int64_t stop = std::min(first + to, i + 256);
            int16_t flags = 0;
            for (int64_t k = i; k < stop; ++k)
                flags = int16_t(flags | faces[k].Flags);
            if (flags & kFaceSelected)
                anySelected.store(true, std::memory_order_relaxed);
        }
    });
    if (!anySelected) {
        if (gTDDibMode == 0)
            gTDTarget->Refresh();
        return;
    }
    const platform::Pen pen = platform::CreatePen(platform::PS_SOLID, 1, 255);
    const platform::Brush red = platform::CreateHatchBrush(platform::HS_BDIAGONAL, 255);
    const platform::Pen oldPen = dc.SelectPen(pen);
    const platform::Brush oldBrush = dc.SelectBrush(red);
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        const TDFace* f = gTDFace.find(i);
        // The flags first: they share the record's first cache line.
        if (!f || !(f->Flags & kFaceSelected) || f->ClipCount <= 0)
            continue;
        try {
            drawFaceOutline(dc, *f);
        } catch (const std::exception&) {
            dc.AbortPath();
        }
    }
    if (gTDAntiAlias == 0 && gTDTwoSided != 0) {
        dc.SelectBrush(platform::CreateHatchBrush(platform::HS_BDIAGONAL, 0xFF0000));
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            const TDFace* f = gTDFace.find(i);
            if (!f || f->ClipCount <= 0 || !(f->ViewPlane[3] < 0))
                continue;
            const TDFace* p = gTDFace.find(f->ParentIndex);
            if (!(f->Flags & kFaceSelected) && !(p && (p->Flags & kFaceSelected)))
                continue;
            try {
                drawFaceOutline(dc, *f);
            } catch (const std::exception&) {
                dc.AbortPath();
            }
        }
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    if (gTDDibMode == 0)
        gTDTarget->Refresh();
}

void PaintBackground()
{
    if (!gTDTarget)
        return;
    // A photograph: shrunk to the view, it is averaged.
    platform::StretchModeScope mode(gTDTarget->hDC(), platform::HALFTONE);
    gTDTarget->PaintPicture(gTDBackgroundPicture, 0, 0, gTDTarget->ScaleWidth(), gTDTarget->ScaleHeight());
}

} // namespace TDModule
