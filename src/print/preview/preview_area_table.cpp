// The area table page item: rows of "面積表" in m² and tsubo, boxed.
#include <QFileInfo>

#include "estimate/areas/area_table.h"
#include "plan/model/area_table.h"
#include "plan/model/design_outline.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/preview/preview_vozur_form.h"

namespace {

struct AreaRow {
    QString caption;
    float area = 0;
    bool shown = false;
    int code = 0;
};

// The rows in display order (DispCode 1 to N, a missing code skipped).
std::vector<AreaRow> readAreaRows()
{
    std::vector<AreaRow> out;
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        return out;
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-preview-area"), platform::Database::OpenMode::ReadOnly))
        return out;
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"項目\", \"面積\", DispFlag, DispCode FROM \"面積表\""));
    if (!r.ok)
        return out;
    std::vector<AreaRow> all;
    for (const QVariantList& row : r.rows) {
        AreaRow a;
        a.caption = row.value(0).toString();
        a.area = RoomModule::ToSingleOrZero(row.value(1).toString());
        // A NULL flag hides the row; any value but 0 shows it, -1 as well as 1.
        a.shown = !row.value(2).isNull() && row.value(2).toInt() != 0;
        a.code = row.value(3).toInt();
        all.push_back(a);
    }
    // The codes are looked up from 1 to the number of rows read. Codes 1, 2 and 5 in three rows
    // give the first two, and 5 is dropped because the search ends at 3. Of rows sharing a code
    // the first one read wins, and a NULL code reads as 0 and is dropped.
    const int n = int(all.size());
    for (int k = 1; k <= n; ++k)
        for (const AreaRow& a : all)
            if (a.code == k) {
                out.push_back(a);
                break;
            }
    return out;
}

// "TuboPara": m² per tsubo; a value that is no positive number reads 3.306.
float tuboFactor()
{
    const float t =
        RoomModule::ToSingleOrZero(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"),
                                                  QStringLiteral("TuboPara"), QStringLiteral("3.306")));
    // The comparison is also false for a NaN, so MensekiTexts gets a divisor above 0.
    return t > 0 ? t : 3.306f;
}

} // namespace

// Used for measuring and for printing alike, so the columns are sized for the very texts they
// receive. An area of 33.06 at 3.306 gives "33.06" and "10.00".
void PreviewVozurForm::MensekiTexts(float area, float tubo, QString& m2, QString& tsubo)
{
    m2 = vb::Format(double(area), QStringLiteral("0.00"));
    tsubo = vb::Format(double(area / tubo), QStringLiteral("0.00"));
}

void PreviewVozurForm::SetupMensekihyou(QString& text)
{
    try {
        CommonVozurModule::UpdateAreaTable(text);
    } catch (const vb::RuntimeError&) {
        // Without the estimate database the table shows its message row.
    }
}

namespace {
// What the table shows while no row is chosen.
QString noRowsText() { return QStringLiteral("オプションの「面積表」を選択し面積を設定してください。"); }
} // namespace

// Works out the table's right and bottom edges from the top left corner in MensekiRect, and with
// draw also paints it. Without draw it returns after measuring and leaves MensekiRowsShown as it
// was. The canvas font, colour and fill style stay changed in both cases.
void PreviewVozurForm::DrawMensekihyou(platform::Canvas& target, bool draw)
{
    const float t = tuboFactor();
    const double cx = target.CurrentX(), cy = target.CurrentY();
    if (draw)
        target.Print(QString());
    target.setCurrentX(cx);
    target.setCurrentY(cy);
    target.setFillStyle(platform::vbFSTransparent);
    target.setForeColor(0);
    const double b = target.isPrinter() ? 1.0 : double(Bairitu);
    // One millimetre in canvas units, the padding on either side of each column and above and
    // below each row.
    const int32_t p = int32_t(vb::RoundEven(target.ScaleX(1, platform::vbMillimeters) / b));

    platform::StdFont f = target.Font();
    f.Name = Titles[7].FontName;
    f.Size = Titles[7].FontSize;
    target.setFont(f);

    const std::vector<AreaRow> rows = readAreaRows();
    const auto width = [&](const QString& s) { return target.TextWidth(s) / b; };
    // Widths of caption, m² value, its unit, opening bracket, tsubo value and closing unit. The
    // sample texts are lower limits, so short values do not make the columns shrink; the caption
    // starts at 0 and grows with the rows shown.
    std::array<int32_t, 6> w{};
    w[1] = int32_t(vb::RoundEven(width(QStringLiteral("0000.00"))));
    w[2] = int32_t(vb::RoundEven(width(QStringLiteral("㎡"))));
    w[3] = int32_t(vb::RoundEven(width(QStringLiteral("（"))));
    w[4] = int32_t(vb::RoundEven(width(QStringLiteral("00.00"))));
    w[5] = int32_t(vb::RoundEven(width(QStringLiteral("坪）"))));
    int n = 0;
    for (const AreaRow& r : rows) {
        if (!r.shown)
            continue;
        w[0] = std::max(w[0], int32_t(vb::RoundEven(width(r.caption))));
        QString s, u;
        MensekiTexts(r.area, t, s, u);
        w[1] = std::max(w[1], int32_t(vb::RoundEven(width(s + QStringLiteral(" ㎡")))));
        w[4] = std::max(w[4], int32_t(vb::RoundEven(width(u))));
        ++n;
    }
    // Widths were measured in the full font and divided by b; from here on the font itself is
    // reduced, so later measurements are not divided again. At b = 2 a size of 10 becomes 5.
    if (b != 1.0) {
        f.Size = double(float(Titles[7].FontSize) / float(b));
        target.setFont(f);
    }
    const int32_t left = MensekiRect.x1, top = MensekiRect.y1;
    // The right edge of each column. With left 100, p 10, w[0] 200 and w[1] 80, e[0] is 320 and
    // e[1] is 420.
    std::array<int32_t, 6> e{};
    e[0] = left + w[0] + 2 * p;
    for (int j = 1; j <= 5; ++j)
        e[std::size_t(j)] = e[std::size_t(j - 1)] + w[std::size_t(j)] + 2 * p;
    const int32_t h = int32_t(vb::RoundEven(target.TextHeight(QStringLiteral("A")))) + 2 * p;
    MensekiRect.x2 = e[5];
    MensekiRect.y2 = top + h * n;
    if (!draw) {
        // Without shown rows the message takes one row, sized as in the drawing branch below so
        // that both calls agree on the rectangle.
        if (n == 0) {
            const QString m = noRowsText();
            MensekiRect.x2 = left + int32_t(vb::RoundEven(target.TextWidth(m))) + 2 * p;
            MensekiRect.y2 = top + h;
        }
        return;
    }
    const auto text = [&](const QString& s, double x, double y) {
        target.setCurrentX(x);
        target.setCurrentY(y);
        target.Print(s, false);
    };
    n = 0;
    for (const AreaRow& r : rows) {
        if (!r.shown)
            continue;
        const double y = top + p + n * h;
        text(r.caption, left + p, y);
        QString s, u;
        MensekiTexts(r.area, t, s, u);
        // Numbers are right-aligned: with e[1] 420, p 10 and a text 50 wide it starts at 360 and
        // ends 10 before the edge. The unit then starts at 430.
        text(s, e[1] - target.TextWidth(s) - p, y);
        text(QStringLiteral("㎡"), e[1] + p, y);
        text(QStringLiteral("（"), e[2] + p, y);
        text(u, e[4] - target.TextWidth(u) - p, y);
        text(QStringLiteral("坪）"), e[4] + p, y);
        ++n;
    }
    // Stored before n is raised to 1 for the message, so 0 tells that no area row was shown.
    MensekiRowsShown = int16_t(n);
    if (n == 0) {
        n = 1;
        const QString m = noRowsText();
        // Replacing the caption width moves the column line drawn below onto the right border, so
        // it does not cut through the message.
        w[0] = int32_t(vb::RoundEven(target.TextWidth(m)));
        MensekiRect.x2 = left + w[0] + 2 * p;
        MensekiRect.y2 = top + h;
        text(m, left + p, top + p);
    }
    target.setDrawStyle(platform::vbSolid);
    target.setDrawWidth(target.isPrinter() ? 4 : 2);
    target.Line(left, top, MensekiRect.x2, MensekiRect.y2, 0, platform::Canvas::LineBox::B);
    target.setDrawWidth(1);
    target.Line(left + w[0] + 2 * p, top, left + w[0] + 2 * p, MensekiRect.y2, 0);
    // n rows need n - 1 lines between them; the message row gets none.
    for (int i = 1; i < n; ++i)
        target.Line(left, top + i * h, MensekiRect.x2, top + i * h, 0);
}
