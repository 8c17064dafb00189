/*
 * Lays out the two print lists as ruled tables and draws one page of them at a time. Both lists
 * share one set of columns, page starts and layout values, so only one of them can be set up at a
 * time. The calls build on each other: rows and columns are set, the columns are fitted to the
 * paper width, the page starts are computed for the paper height, and then pages are drawn by
 * index. Drawing works out its row height and page end again from the same layout values, so the
 * columns must not be set up or fitted anew between pagination and drawing.
 */
#include "print/lists/list_print_module.h"

#include <cmath>
#include <type_traits>

#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"
#include "print/preview/preview_vozur_form.h"

std::vector<ListColumn> gListColumns;
std::vector<TateguListGroup> gTateguListGroups;
std::vector<BihinListGroup> gBihinListGroups;
std::vector<ListPageStart> gListPageStarts;

namespace {

// Layout state shared by set-up, fitting, pagination and drawing; a later stage reads what the
// earlier one left here.
ListPrintModule::ListLayout g;

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t nearest(double v) { return int32_t(vb::RoundEven(v)); }

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Pages of groups with these sub-row counts, limit rows a page (the header
// row included).
std::vector<ListPageStart> paginate(const std::vector<int32_t>& counts, int32_t limit)
{
    // Counts {3, 4, 12} with limit 10 give the starts {0,0}, {2,0} and {2,9}: the first page takes
    // 1 + 3 + 4 = 8 rows, the 12 sub-rows no longer fit there, and being more than 9 they are cut
    // after the ninth.
    std::vector<ListPageStart> pages;
    // At least one sub-row goes on a page even when limit is zero or negative; otherwise subRow
    // would not advance and the loop would not end.
    const int32_t room = std::max(limit - 1, 1);
    ListPageStart at;
    while (at.group < int32_t(counts.size())) {
        pages.push_back(at);
        int32_t used = 1;
        const int32_t left = counts[std::size_t(at.group)] - at.subRow;
        if (left > room) {
            // Longer than a page: this page holds only a stretch of that group.
            at.subRow += room;
            continue;
        }
        used += left;
        at = {at.group + 1, 0};
        // Further groups join the page only when they fit whole. A group is split only when it
        // stands first on a page and is longer than the page.
        while (at.group < int32_t(counts.size()) && used + counts[std::size_t(at.group)] <= limit) {
            used += counts[std::size_t(at.group)];
            ++at.group;
        }
    }
    return pages;
}

template <class Group>
std::vector<int32_t> subRowCounts(const std::vector<Group>& groups)
{
    std::vector<int32_t> out;
    for (const Group& gr : groups)
        out.push_back(int32_t(gr.subRows.size()));
    return out;
}

// Half a row is held back before the division: a height of 15000 with rows of 300 gives 14850 /
// 300 = 49 rows. A row height of zero or less gives 0 instead of a division by zero.
int32_t rowsPerPage(int32_t pageHeight, int32_t h) { return h > 0 ? nearest(pageHeight - h * 0.5) / h : 0; }

void setFontSize(platform::Canvas& target, double size, bool underline = false)
{
    // Changes a copy of the current font, so attributes not set here carry over. The new font
    // stays on the target afterwards.
    platform::StdFont f = target.Font();
    f.Name = kMincho;
    f.Size = size;
    f.Underline = underline;
    target.setFont(f);
}

QString quantityText(const QString& q)
{
    // "1" becomes "1.00"; text that is not a number is shown unchanged, and an empty quantity
    // stays an empty cell.
    if (q.isEmpty())
        return QString();
    if (!vb::IsNumeric(q))
        return q;
    return vb::Format(double(vb::CSng(q)), QStringLiteral("0.00"));
}

// One page of either list; `fitting` picks the row height, the title
// placement, the cells and the always-drawn columns.
template <class Group>
void drawPage(platform::Canvas& target, int32_t W, int32_t H, int16_t listPage, const QString& caption,
              const std::vector<Group>& groups, bool fitting)
{
    using namespace ListPrintModule;
    // The same row height formulas as in PaginateTateguList and PaginateBihinList; a change here
    // must be made there too, or a page is cut at other rows than it was paginated for.
    const int32_t h0 = fitting ? nearest(2 * g.margin + g.lineHeight) : nearest(2 * g.lineHeight + 2 * g.margin);
    const int32_t P = rowsPerPage(H, h0);
    const int32_t m = nearest(g.lineHeight);
    // The margin now follows the rounded line height. It is written to the shared layout because
    // DrawListRow reads it for the cell rectangles.
    g.margin = float(m) / 4.0f;
    const int32_t h = fitting ? nearest(2 * g.margin + m) : h0;
    // The caption is centred in this band above the table, and the table starts where the band
    // ends.
    const int32_t B = g.headerLines * h;
    const double mag = g.magnification > 0 ? g.magnification : 1.0;

    target.setForeColor(0);
    target.setFillStyle(platform::vbFSTransparent);
    setFontSize(target, g.fontSize * 1.5 / mag, true);
    target.setCurrentX((W - target.TextWidth(caption)) / 2);
    target.setCurrentY((B - target.TextHeight(caption)) / 2);
    target.Print(caption, false);
    // The body font must be set before the loop below, which measures the titles with it.
    setFontSize(target, g.fontSize / mag);

    int32_t x = 0;
    // Places the columns from left to right and widens one whose title is wider than its cells.
    // Each column takes its width plus a margin on both sides: with a margin of 50, a width of 600
    // puts the next column 700 further on.
    for (ListColumn& c : gListColumns) {
        c.xOffset = x;
        const int32_t tw = nearest(target.TextWidth(c.title));
        if (tw > c.width)
            c.width = tw;
        x = nearest(2 * g.margin + x + c.width);
    }
    const int32_t Wt = x;
    const int32_t L = (W - Wt) / 2, T = B, bottom = T + (P - g.headerLines) * h;

    // A page index outside the pagination, such as page 0 of an empty list, gets its caption but
    // no table.
    if (listPage < 0 || listPage >= int32_t(gListPageStarts.size()))
        return;
    const int32_t limit = P - g.headerLines;
    const std::vector<int32_t> counts = subRowCounts(groups);
    // The page's rows: from its start to the next page's start.
    const ListPageStart from = gListPageStarts[std::size_t(listPage)];
    // One past the last group: this stands when no later page start is found, so the last page
    // runs to the end of the rows.
    ListPageStart to{int32_t(groups.size()), 0};
    {
        // The same rule the pagination used, with this page's limit.
        const std::vector<ListPageStart> again = paginate(counts, limit);
        for (std::size_t i = 0; i + 1 < again.size(); ++i)
            if (again[i] == from) {
                to = again[i + 1];
                break;
            }
    }

    target.setDrawStyle(platform::vbSolid);
    target.setDrawWidth(target.isPrinter() ? 4 : 2);
    target.Line(L, T, L + Wt, bottom, 0, platform::Canvas::LineBox::B);
    target.Line(L, T + h, L + Wt, T + h, 0);
    target.setDrawWidth(1);
    for (std::size_t c = 1; c < gListColumns.size(); ++c)
        target.Line(L + gListColumns[c].xOffset, T, L + gListColumns[c].xOffset, bottom, 0);
    for (const ListColumn& c : gListColumns) {
        const double tx = g.margin + L + c.xOffset + (c.width - nearest(target.TextWidth(c.title))) / 2;
        const double ty = fitting ? T + g.margin : T + nearest(h - target.TextHeight(QString())) / 2;
        target.setCurrentX(tx);
        target.setCurrentY(ty);
        target.Print(c.title, false);
    }

    const std::size_t n = gListColumns.size();
    // The quantity and unit columns. Their indices follow the column tables of
    // SetupTateguListColumns and SetupBihinListColumns.
    const std::size_t always1 = fitting ? 8 : 5, always2 = fitting ? 9 : 6;
    // Counts the rows already drawn on this page, the header row left out.
    int32_t k = 0;
    for (int32_t gi = from.group; gi < int32_t(groups.size()) && gi <= to.group; ++gi) {
        // The next page starts with this group whole, so nothing of it belongs here. With a subRow
        // above 0 its first sub-rows are still drawn on this page.
        if (gi == to.group && to.subRow == 0)
            break;
        const Group& gr = groups[std::size_t(gi)];
        const int32_t first = gi == from.group ? from.subRow : 0;
        const int32_t last = gi == to.group ? to.subRow : int32_t(gr.subRows.size());
        // A new group shows its values in full even when they equal those of the group above. The
        // part of a group carried over to a new page repeats its symbol and name for the same
        // reason.
        ResetRepeatTexts();
        std::vector<QString> cells(n);
        // The group types have different fields, so the branch must be chosen at compile time. The
        // cell order has to match the column tables.
        if constexpr (std::is_same_v<Group, TateguListGroup>) {
            cells[0] = gr.symbol;
            cells[1] = gr.name;
            cells[2] = vb::Format(int32_t(gr.width), QStringLiteral("0"));
            cells[3] = vb::Format(int32_t(gr.height), QStringLiteral("0"));
            cells[4] = vb::Format(int32_t(gr.mountingHeight), QStringLiteral("0"));
        } else {
            cells[0] = gr.number;
            cells[1] = gr.name;
        }
        for (int32_t j = first; j < last; ++j) {
            const ListSubRow& s = gr.subRows[std::size_t(j)];
            if constexpr (std::is_same_v<Group, TateguListGroup>) {
                cells[5] = TateguKindText(s.kind);
                cells[6] = s.memberName;
                cells[7] = s.remarks;
                cells[8] = quantityText(s.quantity);
                cells[9] = s.unit;
            } else {
                cells[2] = BihinKindText(s.kind);
                cells[3] = s.memberName;
                cells[4] = s.remarks;
                cells[5] = quantityText(s.quantity);
                cells[6] = s.unit;
            }
            // Forgetting the text above makes quantity and unit print in every sub-row, equal or
            // not.
            if (always2 < n) {
                gListColumns[always1].lastText.clear();
                gListColumns[always2].lastText.clear();
            }
            DrawListRow(target, T, L, Wt, h, int16_t(k + (j - first)), cells);
        }
        k += last - first;
        target.setDrawWidth(target.isPrinter() ? 4 : 2);
        // A heavy rule closes the group. The header takes one row, so after 3 drawn rows the rule
        // lies at T + 4 * h.
        target.Line(L, T + (k + 1) * h, L + Wt, T + (k + 1) * h, 0);
        target.setDrawWidth(1);
    }
}

} // namespace

namespace ListPrintModule {

const ListLayout& Layout() { return g; }

void InitListColumns(PreviewVozurForm& window, int16_t n, float magnification)
{
    (void)window;
    // Old columns are dropped and a negative count gives none. This must run before
    // DefineListColumn, which ignores indices beyond the count.
    gListColumns.assign(std::size_t(std::max<int16_t>(n, 0)), ListColumn{});
    // The layout starts at 10 points: a line is 10 * 20 = 200 twips, a character unit half of
    // that. FitColumnsToWidth scales from this size.
    g.fontSize = 10;
    g.lineHeight = 200;
    g.charUnit = 100;
    g.margin = g.lineHeight / 4;
    g.headerLines = 2;
    g.magnification = magnification;
}

void DefineListColumn(int16_t index, const QString& title, const QString& key, int16_t widthChars, int16_t alignment)
{
    (void)key;
    if (index < 0 || index >= int16_t(gListColumns.size()))
        return;
    ListColumn& c = gListColumns[std::size_t(index)];
    c.title = title;
    // 24 characters at the starting unit of 100 give 2400 twips.
    c.width = nearest(widthChars * g.charUnit);
    c.alignment = alignment;
    c.widthChars = widthChars;
    // The column with the most title lines decides: a one-line title gives 3 rows for the caption
    // band, a two-line title 4. The value only grows until the next InitListColumns.
    g.headerLines = std::max<int16_t>(g.headerLines, int16_t(CountTextLines(title) + 2));
}

// Lines are separated by carriage returns, so empty text counts as one line.
int16_t CountTextLines(const QString& text) { return int16_t(1 + text.count(QLatin1Char('\r'))); }

namespace {

struct ColumnDef {
    const char16_t* title;
    const char* key;
    int16_t widthChars;
    int16_t alignment;
};

template <size_t N>
void defineListColumns(PreviewVozurForm& window, const ColumnDef (&cols)[N])
{
    // The column count comes from the array size, so a table and its count cannot drift apart.
    InitListColumns(window, int16_t(N), window.GetBairitu());
    for (size_t i = 0; i < N; ++i)
        DefineListColumn(int16_t(i), QString::fromUtf16(cols[i].title), QString::fromLatin1(cols[i].key),
                         cols[i].widthChars, cols[i].alignment);
}

} // namespace

void SetupTateguListColumns(PreviewVozurForm& window)
{
    // The order is fixed by drawPage, which fills the cells by index.
    static const ColumnDef cols[] = {
        {u"建具記号", "kigou", 6, 2}, {u"名称", "meisyou", 24, 0},  {u"幅", "xsize", 5, 1},
        {u"高さ", "ysize", 5, 1},     {u"取付高", "h", 5, 1},       {u"部位", "bui", 10, 0},
        {u"部材名", "buzaimei", 24, 0}, {u"摘要", "tekiyou", 24, 0}, {u"数量", "suryou", 7, 1},
        {u"単位", "tanni", 4, 2},
    };
    defineListColumns(window, cols);
}

void SetupBihinListColumns(PreviewVozurForm& window)
{
    static const ColumnDef cols[] = {
        {u"No.", "kigou", 6, 2},        {u"名称", "meisyou", 24, 0},  {u"部位", "bui", 8, 0},
        {u"部材名", "buzaimei", 26, 0}, {u"摘要", "tekiyou", 24, 0}, {u"数量", "suryou", 7, 1},
        {u"単位", "tanni", 4, 2},
    };
    defineListColumns(window, cols);
}

void FitColumnsToWidth(PreviewVozurForm& window, int32_t pageWidth)
{
    (void)window;
    // The fitting table has 114 characters in 10 columns: 11400 + 10 * 100 = 12400 twips. On a
    // page 15000 wide the font becomes 14250 / 12400 * 10, about 11.5 points.
    float sum = 0;
    for (const ListColumn& c : gListColumns)
        sum += float(c.width) + 2 * g.margin;
    if (sum <= 0)
        return;
    // The factor 10 is right only for widths laid out at 10 points, so the columns must come fresh
    // from their set-up.
    g.fontSize = float(pageWidth * 0.95 / sum) * 10.0f;
    g.lineHeight = g.fontSize * 20.0f;
    g.charUnit = g.fontSize / 2.0f * 20.0f;
    g.margin = g.lineHeight / 4.0f;
    // Widths are made again from the character counts, not scaled, so rounding does not build up.
    for (ListColumn& c : gListColumns)
        c.width = nearest(c.widthChars * g.charUnit);
}

int16_t PaginateTateguList(int32_t pageHeight)
{
    // At the unfitted sizes a row is 200 + 2 * 50 = 300 high; a page of 15000 holds 49 rows, and 3
    // for the caption leave 46, header row included.
    const int32_t h = nearest(g.lineHeight + 2 * g.margin);
    const int32_t R = rowsPerPage(pageHeight, h) - g.headerLines;
    gListPageStarts = paginate(subRowCounts(gTateguListGroups), R);
    g.pageCount = int16_t(gListPageStarts.size());
    return g.pageCount;
}

int16_t PaginateBihinList(int32_t pageHeight)
{
    // Fixture rows are two text lines high, so fewer of them fit on a page.
    const int32_t h = nearest(2 * g.lineHeight + 2 * g.margin);
    const int32_t R = rowsPerPage(pageHeight, h) - g.headerLines;
    gListPageStarts = paginate(subRowCounts(gBihinListGroups), R);
    g.pageCount = int16_t(gListPageStarts.size());
    return g.pageCount;
}

void DrawTateguListPage(platform::Canvas& target, int32_t pageWidth, int32_t pageHeight, int16_t listPage,
                        const QString& caption)
{
    drawPage(target, pageWidth, pageHeight, listPage, caption, gTateguListGroups, true);
}

void DrawBihinListPage(platform::Canvas& target, int32_t pageWidth, int32_t pageHeight, int16_t listPage,
                       const QString& caption)
{
    drawPage(target, pageWidth, pageHeight, listPage, caption, gBihinListGroups, false);
}

void ResetRepeatTexts()
{
    // Leaves widths and titles alone; only the memory of the text drawn above is lost.
    for (ListColumn& c : gListColumns)
        c.lastText.clear();
}

void DrawListRow(platform::Canvas& target, int32_t T, int32_t L, int32_t Wt, int32_t h, int16_t k,
                 const std::vector<QString>& cells)
{
    // Row k lies below the header, so row 0 reaches from T + h to T + 2 * h.
    const double bandTop = nearest(g.margin + T + (k + 1) * h), bandBottom = T + (k + 2) * h;
    const double s2 = 2 * target.Font().Size;
    target.setDrawWidth(1);
    for (std::size_t c = 0; c < gListColumns.size() && c < cells.size(); ++c) {
        ListColumn& col = gListColumns[c];
        QString text = cells[c];
        // An empty cell does not touch lastText, so the values A, empty, A print A once.
        if (text.isEmpty() || text == col.lastText)
            continue;
        // DrawText works in device pixels, so the corners are converted from the canvas units
        // first.
        const QPointF a = target.toPixel(nearest(g.margin + L + col.xOffset), bandTop);
        const QPointF b = target.toPixel(nearest(g.margin + L + col.xOffset + col.width), bandBottom);
        platform::GdiRect r{nearest(a.x()), nearest(a.y()), nearest(b.x()), nearest(b.y())};
        unsigned fmt = col.alignment == 1 ? platform::DT_RIGHT : col.alignment == 2 ? platform::DT_CENTER
                                                                                     : platform::DT_LEFT;
        fmt |= platform::DT_WORDBREAK | platform::DT_MODIFYSTRING | platform::DT_WORD_ELLIPSIS;
        platform::Dc& dc = target.hDC();
        // Measuring uses copies, because DT_CALCRECT rewrites the rectangle and DT_MODIFYSTRING
        // allows the text to be changed.
        QString measured = text;
        platform::GdiRect m = r;
        dc.DrawText(measured, m, fmt | platform::DT_CALCRECT);
        // Text lower than twice the font size is taken as one line and centred vertically, which
        // GDI does only together with DT_SINGLELINE. At 10 points the bound is 20 pixels: a height
        // of 13 is centred, 26 stays wrapped.
        if (s2 > double(m.bottom - m.top))
            fmt |= platform::DT_SINGLELINE | platform::DT_VCENTER;
        dc.DrawText(text, r, fmt);
        col.lastText = text;
        // The rule below the row runs from this cell to the table's right edge, so the leftmost
        // printed cell decides how far left it reaches.
        target.Line(L + col.xOffset, T + (k + 2) * h, L + Wt, T + (k + 2) * h, 0);
    }
}

void ClearTateguList()
{
    // The columns go too, so a set-up is needed before the next pagination or drawing.
    gListColumns.clear();
    gListPageStarts.clear();
    gTateguListGroups.clear();
    g.pageCount = 0;
}

void ClearBihinList()
{
    gListColumns.clear();
    gListPageStarts.clear();
    gBihinListGroups.clear();
    g.pageCount = 0;
}

// The page starts are not recomputed here; paginate again after new rows.
void SetTateguListRows(std::vector<TateguListGroup> groups) { gTateguListGroups = std::move(groups); }
void SetBihinListRows(std::vector<BihinListGroup> groups) { gBihinListGroups = std::move(groups); }

QString TateguKindText(int16_t kind)
{
    // An unknown kind still gets a text here, while BihinKindText gives an empty cell.
    switch (kind) {
    case 10: return QStringLiteral("建具");
    case 20: return QStringLiteral("建具雨戸付");
    case 30: return QStringLiteral("建具ｼｬｯﾀ付");
    case 40: return QStringLiteral("建具格子");
    case 50: return QStringLiteral("建材建具枠");
    case 60: return QStringLiteral("造作建具枠");
    case 70: return QStringLiteral("網戸");
    case 80: return QStringLiteral("庇");
    case 90: return QStringLiteral("ｶｰﾃﾝﾎﾞｯｸｽ");
    default: return QStringLiteral("その他");
    }
}

QString BihinKindText(int16_t kind)
{
    return kind == 10 ? QStringLiteral("本体") : kind == 20 ? QStringLiteral("付属品") : QString();
}

} // namespace ListPrintModule
