// One page of the finish schedule on a canvas, an image or the printer: the
// column grid, the table with its headings and room bands, and on page 1 the
// design outline block and the notes box. Positions are page twips; fonts
// follow the zoom.
#include <algorithm>

#include "estimate/finish/layout_common.h"
#include "estimate/finish/preview_data.h"
#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"

using namespace FinishDraw;

// Sets the page metrics and draws finish schedule pages, with DrawPage choosing the parts by
// preview mode and page number. The finish drawing methods take their horizontal positions from
// ColumnX, which SetupFinishColumns derives from the canvas's current scale, so scaling comes
// first, then the columns, then the drawing. Page 1 shares its sheet between the outline block, a
// shortened table and the notes box, while later pages give the table the full height. Vertical
// positions are worked out afresh in each method from TableTop, LineHeight and LinesPerPage, so
// the 12 and 16 line offsets must agree wherever they occur.
void PreviewHeyaData::InitFinishLayout()
{
    ZoomFactor = 1.0f;
    PaperFit = 1.0f;
    TableTop = 750;
    TableBottom = 15750;
    LineHeight = 250;
    // 60 lines of 250 twips make 15000, exactly the distance from TableTop to TableBottom, and the
    // 500 of the heading band is two lines. A change to one of these values has to be carried into
    // the others.
    LinesPerPage = 60;
    HeadLineHeight = 500;
    BaseFontSize = 9;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". Text over 32000 characters gives -1, on which DrawOutlineValues leaves the notes
// out.
int32_t PreviewHeyaData::CharCount(const QString& text, const QString& what)
{
    if (text.size() > 32000)
        return -1;
    if (what.isEmpty())
        return 0;
    int32_t count = 0;
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1))
        ++count;
    return count;
}

void PreviewHeyaData::SetupFinishColumns(platform::Canvas& c)
{
    setFont(c, kGothic, BaseFontSize, false);
    // The character is measured at the unzoomed base size and the zoom is applied as a factor, so
    // the widths grow linearly with it.
    const double w = DrawZoom() * c.TextWidth(kRef);
    ColumnX[0] = 0;
    for (size_t i = 1; i <= 18; ++i)
        ColumnX[i] = float(ColumnX[i - 1] + kFinishColumnWidths[i - 1] * w);
    // Centres the grid by moving all 19 edges by half the free width. The shift is negative when
    // the table is wider than the scale, and it goes stale if the scale changes afterwards.
    const float shift = float((c.ScaleWidth() - ColumnX[18]) / 2);
    for (size_t i = 0; i <= 18; ++i)
        ColumnX[i] += shift;
}

float PreviewHeyaData::FitFactor(double paperWidth, double paperHeight) const
{
    if (paperWidth <= 0 || paperHeight <= 0)
        return 1.0f;
    // A full-width character is as wide as its size: 20 twips a point.
    double units = 0;
    if (PreviewMode == 1)
        for (double w : kFinishColumnWidths)
            units += w;
    else
        for (double w : kEstimateColumnWidths)
            units += w;
    // The finish columns add up to 123.5 characters, so at 9 points the table needs 22230 twips
    // plus a centimetre on either side.
    const double width = units * BaseFontSize * 20 + 2 * TwipsPerCm;
    const double height = TableBottom + TwipsPerCm;
    // The tighter of the two directions decides, and the 1.0 keeps a large sheet from enlarging
    // the page.
    return float(std::min({1.0, paperWidth / width, paperHeight / height}));
}

void PreviewHeyaData::ScaleToPaper(platform::Canvas& c, double paperWidth, double paperHeight)
{
    PaperFit = FitFactor(paperWidth, paperHeight);
    // Dividing by the factor puts more twips on the same paper: at 0.5 the scale spans twice the
    // paper's width, and the page shrinks to half.
    c.Scale(0, 0, paperWidth / PaperFit, paperHeight / PaperFit);
}

void PreviewHeyaData::DrawPage(platform::Canvas& c, int16_t page)
{
    if (page < 1)
        return;
    if (PreviewMode == 1) {
        if (page == 1) {
            DrawOutlineFrame(c);
            DrawOutlineValues(c);
        }
        DrawFinishTable(c, page);
        // Page numbers start at 1 but the stored pages at 0, hence the step down.
        DrawFinishRows(c, int16_t(page - 1));
    } else if (PreviewMode == 2) {
        DrawEstimateFrame(c);
        DrawEstimateRooms(c, int16_t(page - 1));
    }
}

void PreviewHeyaData::DrawFinishTable(platform::Canvas& c, int16_t page)
{
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double LH = LineHeight, HH = HeadLineHeight;
    // Page 1 leaves 12 lines for the outline block, which moves the table's top from 750 to 3750.
    const double y0 = page == 1 ? TableTop + 12 * LH : TableTop;
    // The 16 lines taken off are those 12 above and 4 below for the notes box. What stays is 44
    // lines, or 21 rooms of two lines under the heading; a later page holds 29. LoadScheduleData
    // splits its pages by the same numbers.
    const int n = page == 1 ? LinesPerPage - 16 : LinesPerPage;
    const double y1 = y0 + n * LH;

    c.setDrawWidth(thickPen(c));
    c.Line(X(0), y0, X(18), y1, 0, platform::Canvas::LineBox::B);
    c.Line(X(0), y0 + HH, X(18), y0 + HH);
    c.setDrawWidth(thinPen(c));
    // One rule closes each room. The last one falls on the bottom border: with 44 lines, k = 21
    // gives 3750 + 500 + 10500 = 14750, which is y1.
    for (int k = 1; k <= n / 2 - 1; ++k)
        c.Line(X(0), y0 + HH + 2 * LH * k, X(18), y0 + HH + 2 * LH * k);
    c.Line(X(1), y0, X(1), y1);
    // Edges 2 to 5 and 16 to 17 get no rule, so the four finish columns stand in one open field
    // and the three accessory columns in another.
    for (int i = 6; i <= 15; ++i)
        c.Line(X(i), y0, X(i), y1);

    setFont(c, kGothic, 12 * DrawZoom(), true);
    printAt(c, DocumentTitles[2], X(0) + c.TextWidth(kRef) / 4, y0 - 1.5 * c.TextHeight(kRef));

    setFont(c, kGothic, BaseFontSize * DrawZoom(), true);
    const double band = y0 + (2 * LH - c.TextHeight(kRef)) / 2;
    printAt(c, ScheduleHeadings[0][0], X(1) + c.TextWidth(kRef), band);
    printCentred(c, ScheduleHeadings[14][0], X(15), X(18), band);
    const double indent = vb::RoundEven(c.TextWidth(kRef));
    for (int line = 0; line < 2; ++line) {
        const double y = y0 + (LH - c.TextHeight(kRef)) / 2 + line * LH;
        for (int cell = 1; cell <= 4; ++cell)
            printAt(c, ScheduleHeadings[size_t(cell)][size_t(line)], X(cell + 1) + indent, y);
        // Headings 5 to 13 belong to the nine narrow columns between edges 6 and 15. An empty
        // second line is skipped by printAt.
        for (int cell = 5; cell <= 13; ++cell)
            printCentred(c, ScheduleHeadings[size_t(cell)][size_t(line)], X(cell + 1), X(cell + 2), y);
    }
    c.setDrawWidth(thickPen(c));
}

void PreviewHeyaData::DrawOutlineFrame(platform::Canvas& c)
{
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double LH = LineHeight;
    const double mx = (X(0) + X(18)) / 2;
    // Eight rows plus half a line: the rows start a quarter line below the top edge, which leaves
    // the same gap at the bottom.
    const double bottom = TableTop + 8.5 * LH;
    c.setDrawWidth(thickPen(c));
    c.Line(X(0), TableTop, X(18), bottom, 0, platform::Canvas::LineBox::B);
    c.Line(mx, TableTop, mx, bottom);
    c.setDrawWidth(thinPen(c));
    c.Line(X(0) + 6 * LH, TableTop, X(0) + 6 * LH, bottom);
    c.Line(mx + 6 * LH, TableTop, mx + 6 * LH, bottom);

    setFont(c, kGothic, 12 * DrawZoom(), true);
    const double capY = TableTop - 1.5 * c.TextHeight(kRef);
    printAt(c, DocumentTitles[0], X(0) + c.TextWidth(kRef) / 4, capY);
    printAt(c, DocumentTitles[1], mx + c.TextWidth(kRef) / 4, capY);

    setFont(c, kGothic, BaseFontSize * DrawZoom(), true);
    for (int r = 0; r < 8; ++r) {
        const double y = TableTop + (LH - c.TextWidth(kRef)) / 2 + LH / 4 + r * LH;
        printCentred(c, OutlineLabels[size_t(r)], X(0), X(0) + 6 * LH, y);
        printCentred(c, OutlineLabels[size_t(8 + r)], mx, mx + 6 * LH, y);
    }

    // Repeats the bottom of the page 1 table, 14750, so that the notes box runs from 15000 to
    // 15750 and ends on TableBottom.
    const double y1 = TableTop + 12 * LH + (LinesPerPage - 16) * LH;
    c.setDrawWidth(thickPen(c));
    c.Line(X(0), y1 + LH, X(18), y1 + 4 * LH, 0, platform::Canvas::LineBox::B);
    setFont(c, kGothic, BaseFontSize * DrawZoom(), true);
    printAt(c, QStringLiteral("備　　考"), X(0) + c.TextWidth(kRef) / 4, y1 + LH + c.TextHeight(kRef) / 4);
}

void PreviewHeyaData::DrawOutlineValues(platform::Canvas& c)
{
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double LH = LineHeight;
    const double mx = (X(0) + X(18)) / 2;
    setFont(c, kMincho, BaseFontSize * DrawZoom(), false);
    const double th = c.TextHeight(kRef), tw = c.TextWidth(kRef);
    for (int r = 0; r < 8; ++r) {
        const double y = TableTop + (LH - th) / 2 + LH / 4 + r * LH;
        printAt(c, OutlineValues[size_t(r)], X(0) + 6 * LH + tw, y);
        if (r <= 6) {
            printAt(c, ExteriorValues[size_t(r)][0], mx + 6 * LH + tw, y);
            printAt(c, ExteriorValues[size_t(r)][1], X(15), y);
        }
    }
    for (int i = 0; i < 2; ++i) {
        // 5.25 lines down is where rows 5 and 6 of the block stand. LoadOutlineValues leaves those
        // two outline values empty, so the areas have the space to themselves.
        const double y = TableTop + (LH - th) / 2 + 5.25 * LH + i * LH;
        for (int j = 0; j < 4; ++j) {
            const double ax = X(0) + 6 * LH + th + j * 9.5 * LH;
            setFont(c, kGothic, BaseFontSize * DrawZoom(), false);
            printAt(c, AreaLabels[size_t(4 * i + j)], ax, y);
            setFont(c, kMincho, BaseFontSize * DrawZoom(), false);
            const QString& v = AreaValues[size_t(4 * i + j)];
            // Right-aligned, ending two half-width letters before the cell's limit. The font has
            // to be switched before this, since the width is measured in the current one.
            printAt(c, v, ax + 8 * LH - c.TextWidth(QStringLiteral("aa")) - c.TextWidth(v), y);
        }
    }

    if (Remarks.isEmpty())
        return;
    setFont(c, kMincho, BaseFontSize * DrawZoom(), false);
    const double nx0 = X(0) + c.TextWidth(QStringLiteral("備　　考  　　")) + c.TextWidth(kRef) / 4;
    const double ny = TableBottom - 3 * LH + c.TextHeight(kRef) / 4;
    int32_t lines = CharCount(Remarks, QStringLiteral("\r"));
    if (lines < 0)
        return;
    // A last line without a line end has no return to be counted by: "a\r\nb" has one return but
    // two lines.
    if (!Remarks.endsWith(QStringLiteral("\r\n")))
        ++lines;
    double nx = nx0, widest = 0;
    qsizetype at = 0;
    for (int32_t j = 0; j < lines; ++j) {
        const qsizetype cr = Remarks.indexOf(QLatin1Char('\r'), at);
        const QString line = Remarks.mid(at, cr < 0 ? -1 : cr - at);
        // Notes run down three lines, then go on to the right, clear of the widest line of the
        // block just finished. The fourth line, j = 3, is the first to move over.
        if (j > 0 && j % 3 == 0) {
            nx += widest + c.TextWidth(QStringLiteral("あああ"));
            widest = 0;
        }
        printAt(c, line, nx, ny + (j % 3) * LH);
        widest = std::max(widest, c.TextWidth(line));
        if (cr < 0)
            break;
        at = cr + 1;
        if (at < Remarks.size() && Remarks[at] == QLatin1Char('\n'))
            ++at;
    }
}

void PreviewHeyaData::DrawFinishRows(platform::Canvas& c, int16_t pageIndex)
{
    const SchedulePage* page = SchedulePages.find(pageIndex);
    if (!page)
        return;
    const auto X = [&](int i) { return double(ColumnX[size_t(i)]); };
    const double LH = LineHeight, HH = HeadLineHeight;
    // Top of the first room's row, just under the heading: 4250 on page 1 and 1250 on the others.
    // It has to match the grid of DrawFinishTable.
    const double b = pageIndex == 0 ? TableTop + 12 * LH + HH : TableTop + HH;
    setFont(c, kMincho, BaseFontSize * DrawZoom(), false);
    std::array<double, 19> tx{};
    for (size_t i = 0; i <= 18; ++i)
        tx[i] = X(int(i)) + c.TextWidth(kRef) / 4;
    double l1 = b + (LH - c.TextHeight(kRef)) / 2;
    setFont(c, kMincho, 10 * DrawZoom(), false);
    double centre = b + (HH - c.TextHeight(kRef)) / 2;
    // No storey has this number, so the first room on every page prints its storey even when the
    // storey began on the page before.
    int16_t previous = -1;
    for (int16_t k = 0; k < page->RoomCount; ++k) {
        const ScheduleRoom* room = page->Rooms.find(k);
        if (!room)
            break;
        setFont(c, kMincho, 10 * DrawZoom(), false);
        if (room->Storey != previous) {
            printCentred(c, QString::number(room->Storey) + QStringLiteral("階"), X(0), X(1), centre);
            previous = room->Storey;
        }
        printAt(c, room->RoomName, tx[1], centre);
        for (int f = 0; f < 9; ++f)
            if (!room->FittingCounts[size_t(f)].isEmpty())
                printCentred(c, room->FittingCounts[size_t(f)], X(6 + f), X(7 + f), centre);
        setFont(c, kMincho, BaseFontSize * DrawZoom(), false);
        for (int line = 0; line < 2; ++line) {
            const double y = l1 + line * LH;
            for (int col = 0; col < 4; ++col)
                if (const QString* t = room->Finishes.find(2 * col + line, 0))
                    printAt(c, *t, tx[size_t(2 + col)], y);
            for (int a = 0; a < 3; ++a)
                if (const QString* t = room->Accessories.find(3 * line + a))
                    printAt(c, *t, tx[size_t(15 + a)], y);
        }
        // This step and the one for l1 are both 500; they must stay equal or the centred texts and
        // the two-line texts drift apart.
        centre += HH;
        l1 += 2 * LH;
    }
}
