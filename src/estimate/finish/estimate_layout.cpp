// One page of the per-room estimate (A4 portrait): the column grid, the frame
// with title and headings, the room blocks by part and the subtotal line of
// the last page.
#include "estimate/finish/layout_common.h"
#include "estimate/finish/preview_data.h"

using namespace FinishDraw;

namespace {
// Both tables are indexed by the part category that DrawEstimateRooms counts through. Categories 0
// to 5 pair finish (even) with base (odd) for ceiling, wall and floor, and the part name stands
// only on the even one. Categories 6 and 7 have no layer.
const char* const kPartLabel[8] = {"天井", "", "壁", "", "床", "", "回縁", "巾木"};
const char* const kLayerLabel[8] = {"仕上", "下地", "仕上", "下地", "仕上", "下地", "", ""};
} // namespace

void PreviewHeyaData::InitEstimateLayout()
{
    ZoomFactor = 1.0f;
    PaperFit = 1.0f;
    TwipsPerCm = 567;
    // 567 * 0.58 = 328.86 gives a line of 329, and 329 * 1.2 = 394.8 gives a heading line of 395.
    LineHeight = float(vb::RoundEven(567 * 0.58));
    LinesPerPage = 42;
    HeadLineHeight = float(vb::RoundEven(LineHeight * 1.2));
    BaseFontSize = 11;
    TableTop = float(2.5 * TwipsPerCm);
    // The height is 42 lines plus 1.2 for the headings. The bottom line is kept for the subtotal,
    // which leaves 41 for room rows.
    TableBottom = float(LineHeight * LinesPerPage + TableTop + LineHeight * 1.2);
}

void PreviewHeyaData::SetupEstimateColumns(platform::Canvas& c)
{
    // The widths are measured at the unzoomed 11-point size and scaled by DrawZoom() afterwards,
    // so the columns grow in proportion to the zoom.
    setFont(c, kGothic, 11, false);
    const double w = DrawZoom() * c.TextWidth(kRef);
    ColumnX[0] = 0;
    for (size_t i = 1; i <= 9; ++i)
        ColumnX[i] = float(ColumnX[i - 1] + kEstimateColumnWidths[i - 1] * w);
    // The grid is first laid out from 0, because its full width must be known before it can be
    // centred on the page.
    const double shift = vb::RoundEven((c.ScaleWidth() - ColumnX[9]) / 2);
    for (size_t i = 0; i <= 9; ++i)
        ColumnX[i] = float(ColumnX[i] + shift);
}

void PreviewHeyaData::DrawEstimateFrame(platform::Canvas& c)
{
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double LH = LineHeight, HH = HeadLineHeight;
    TableTop = float(2.5 * TwipsPerCm);
    TableBottom = float(LH * LinesPerPage + TableTop + LH * 1.2);
    c.setDrawWidth(thickPen(c));
    c.Line(X(0), TableTop, X(9), TableBottom, 0, platform::Canvas::LineBox::B);
    c.Line(X(0), TableTop + HH, X(9), TableTop + HH);
    c.Line(X(0), TableBottom - LH, X(9), TableBottom - LH);
    c.setDrawWidth(thinPen(c));
    // Edges 2 and 3 get no line because part, layer and item share one heading. The lines stop
    // above the subtotal line, which stays undivided.
    for (int i : {1, 4, 5, 6, 7, 8, 9})
        c.Line(X(i), TableTop, X(i), TableBottom - LH);

    setFont(c, kGothic, 20 * DrawZoom(), true);
    const double tw = c.TextWidth(EstimateTitle), th = c.TextHeight(EstimateTitle);
    const double left = (X(0) + X(9) - tw) / 2, top = (TableTop - th) / 2;
    printAt(c, EstimateTitle, left, top);
    c.setDrawWidth(thickPen(c));
    // The title font is still set here, so the underline distance follows the title's size.
    const double under = top + 1.2 * c.TextHeight(kRef);
    c.Line(left, under, left + tw, under);

    setFont(c, kGothic, 11 * DrawZoom(), true);
    const double y = TableTop + (HH - c.TextHeight(kRef)) / 2;
    for (int i : {0, 4, 5, 6, 7, 8})
        printCentred(c, EstimateHeadings[size_t(i)], X(i), X(i + 1), y);
    printCentred(c, EstimateHeadings[2], X(1), X(4), y);
    // DrawEstimateRooms sets no pen width, so the rules between rooms depend on this one.
    c.setDrawWidth(thinPen(c));
}

void PreviewHeyaData::DrawEstimateRooms(platform::Canvas& c, int16_t pageIndex)
{
    const EstimatePage* page = EstimatePages.find(pageIndex);
    if (!page)
        return;
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double LH = LineHeight;
    double y = TableTop + HeadLineHeight;
    int16_t previous = -1;
    for (int16_t k = 0; k < page->RoomCount; ++k) {
        const EstimateRoom* room = page->Rooms.find(k);
        if (!room)
            break;
        if (room->Storey != previous) {
            const QString storey = QString::number(room->Storey) + QStringLiteral("階");
            // The offset is that of the 9-point font whatever the zoom.
            setFont(c, kGothic, 9, false);
            const double offset = c.TextHeight(storey) / 4;
            setFont(c, kGothic, 9 * DrawZoom(), false);
            printAt(c, storey, X(0) + c.TextWidth(kRef) / 4, y + offset);
        }
        // The name is centred over the whole block: with 5 rows, within 5 * LH.
        setFont(c, kMincho, 11 * DrawZoom(), false);
        printAt(c, room->RoomName, X(0) + c.TextWidth(kRef) / 4, y + (LH * room->RowCount - c.TextHeight(room->RoomName)) / 2);
        setFont(c, kGothic, 10 * DrawZoom(), false);
        double r = y + (LH - c.TextHeight(kRef)) / 2;
        for (int cat = 0; cat < 8; ++cat) {
            const int16_t n = room->PartCounts[size_t(cat)];
            if (n == 0)
                continue;
            // The rows of the preceding category leave the Mincho font set, so the label font has
            // to be chosen again.
            setFont(c, kGothic, 10 * DrawZoom(), false);
            printCentred(c, QString::fromUtf8(kPartLabel[cat]), X(1), X(2), r);
            printCentred(c, QString::fromUtf8(kLayerLabel[cat]), X(2), X(3), r);
            setFont(c, kMincho, 11 * DrawZoom(), false);
            const vb::Array<EstimateRow>& rows = room->Rows[size_t(cat)];
            for (int16_t i = 0; i < n; ++i) {
                const EstimateRow* row = rows.find(i);
                if (!row)
                    break;
                DrawEstimateRow(c, float(r), *row);
                r += LH;
            }
        }
        // The block height comes from RowCount, not from the rows drawn. PartCounts must not add
        // up to more than RowCount, or rows run past the rule into the next room.
        y += LH * room->RowCount;
        c.Line(X(0), y, X(9), y);
        previous = room->Storey;
    }
    // pageIndex counts from 0, so with a PageCount of 3 only page 2 gets the subtotal.
    if (PageCount != pageIndex + 1)
        return;
    platform::StdFont f = c.Font();
    f.Bold = true;
    c.setFont(f);
    const double top = TableBottom - LH + (LH - c.TextHeight(TotalTexts[0])) / 2;
    printCentred(c, TotalTexts[0], X(0), X(1), top);
    printRight(c, TotalTexts[1], X(8) - c.TextHeight(kRef) / 4, top);
    f.Bold = false;
    c.setFont(f);
}

void PreviewHeyaData::DrawEstimateRow(platform::Canvas& c, float y, const EstimateRow& row)
{
    // Cells 0 to 4 go into columns 3 to 7, and column 8 stays blank. The caller's current font
    // sets both the text and the margin q.
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double q = vb::RoundEven(c.TextWidth(kRef) / 4);
    // A long item name keeps to its column, clear of the quantity.
    printFitted(c, row.Cells[0], X(3) + q, X(4) - q, y);
    printRight(c, row.Cells[1], X(5) - q, y);
    printCentred(c, row.Cells[2], X(5), X(6), y);
    printRight(c, row.Cells[3], X(7) - q, y);
    printRight(c, row.Cells[4], X(8) - q, y);
}
