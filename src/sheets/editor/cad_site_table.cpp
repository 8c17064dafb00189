// "求積": the site's area from the triangles drawn on the site sheet, written
// as one text at the page corner.
#include "sheets/editor/cad_site_table.h"

#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/site_sheet.h"
#include "sheets/editor/cad_form.h"

namespace {

// A value in a right-aligned field: three spaces in front, the last `width`
// characters kept; a value longer than the field is written whole.
QString field(float v, const QString& pattern, int width)
{
    const QString text = vb::Format(v, pattern);
    if (text.size() > width)
        return text;
    return (QStringLiteral("   ") + text).right(width);
}

// A line's length in metres of the site at the part's scale, rounded to
// hundredths as the table shows it.
float metres(int32_t twips, float scale, const platform::Canvas& units)
{
    const double mm = units.ScaleX(double(float(twips) / scale), platform::vbTwips, platform::vbMillimeters);
    return float(vb::Val(vb::Format(float(mm / 1000), QStringLiteral("##0.00"))));
}

} // namespace

QString KyuusekiText(const std::vector<std::pair<float, float>>& rows)
{
    const QString crlf = QStringLiteral("\r\n");
    QString t = QStringLiteral("求積") + crlf + crlf;
    float sum = 0;
    for (const auto& [base, height] : rows) {
        const float product = base * height;
        t += field(base, QStringLiteral("##0.00"), 6) + QStringLiteral(" x") + field(height, QStringLiteral("##0.00"), 6) +
             QStringLiteral(" = ") + field(product, QStringLiteral("##0.0000"), 10) + crlf;
        sum += product;
    }
    t += QStringLiteral("                計 ") + vb::Format(sum, QStringLiteral("##0.0000")) + crlf;
    t += QStringLiteral("             1/2 = ") + vb::Format(sum / 2, QStringLiteral("##0.0000")) + crlf;
    t += crlf;
    // The area is cut, not rounded, to hundredths.
    const float area = float(std::trunc(double(sum / 2 * 100.0f))) / 100.0f;
    t += QStringLiteral("             地積  ") + vb::Format(area, QStringLiteral("##0.00")) + QStringLiteral(" ㎡") + crlf;
    return t;
}

void CADForm::MakeKyuusekiHyou()
{
    // The site sheet is the book's first page, whatever its part is called:
    // a site import leaves it as the part "敷地図".
    CADModule::FindOrAddBook(ShikichiModule::kSiteBook);
    const int16_t part = ShikichiModule::FindShikichiSheet();
    const int16_t previous = CADModule::GetCurrentPart();
    std::vector<std::pair<float, float>> rows;
    if (part >= 0) {
        CADModule::SelectPart(part);
        const float s = CADModule::GetCurrentPartScale();
        // A part without a scale has no lengths to read.
        if (s != 0 && std::isfinite(s)) {
            int16_t p = -1;
            int16_t start = 0;
            for (int16_t g = CADModule::FindGroupById(9, 0, 0, start, p); g >= 0;
                 g = CADModule::FindGroupById(9, 0, 0, start, p)) {
                int16_t type = 0, flags = 0;
                int32_t members = 0;
                CADModule::GetElementEntry(g, type, members, flags, p);
                bool haveB = false, haveH = false;
                float b = 0, h = 0;
                for (int32_t k = 1; k <= members && !(haveB && haveH); ++k) {
                    int16_t t = 0, f = 0;
                    int32_t rec = 0;
                    const int16_t word = CADModule::GetElementEntry(int16_t(g + k), t, rec, f, p);
                    if (t != CADModule::kCadEntryLine || !CADModule::IsRecordInTable(t, rec))
                        continue;
                    const CADModule::CadLineRec& l = CADModule::gCadLine[rec];
                    const int32_t len = CommonModule::Distance({l.x1, l.y1}, {l.x2, l.y2});
                    if (word == 3) {
                        h = metres(len, s, *tempPicture);
                        haveH = true;
                    } else if (word == 8) {
                        b = metres(len, s, *tempPicture);
                        haveB = true;
                    }
                }
                if (haveB && haveH)
                    rows.emplace_back(b, h);
                start = int16_t(g + 1 + std::max<int32_t>(members, 0));
            }
        }
        CADModule::SelectPart(previous);
    }
    const QString text = KyuusekiText(rows);
    tempPicture->setFont(CurFont);
    const int32_t w = vb::CLng(tempPicture->TextWidth(text));
    const int32_t h = vb::CLng(tempPicture->TextHeight(text));
    CADModule::AddTextElement({0, 0}, {w, h}, text, CADModule::ToCadFont(CurFont), CurTextColor, CurTextAlign, 0);
}

void CADForm::OnSSCommand1Click()
{
    CADModule::SaveUndo();
    MakeKyuusekiHyou();
    AllDraw();
}
