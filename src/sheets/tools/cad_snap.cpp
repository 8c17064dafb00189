// Points of the sheet canvas rounded to the grid or put on the nearest
// stored vertex, and the grid box that sets the pitch.
#include <cmath>

#include <QLineEdit>

#include "platform/ui/controls.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

constexpr double kTwipsPerMm = 1440.0 / 25.4;

// The grid box's text as a number, as Val-like parsing of a whole number
// text would; false when it is no number at all.
bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

float CADForm::ongrid(float value) const
{
    // Truncation pulls negative coordinates toward zero, as the grid always has.
    return float(std::trunc(double(value) / GridPitch + 0.5) * GridPitch);
}

void CADForm::GetOnEdge(float& x, float& y) const
{
    const CadPartRec* part = gCadPart.find(GetCurrentPart());
    if (!part)
        return;
    int32_t best = 1000;
    PlanPoint bestPt;
    auto consider = [&](int32_t px, int32_t py) {
        const double d = std::fabs(double(px) - x) + std::fabs(double(py) - y);
        const double r = std::nearbyint(d);   // ties to even
        if (r < best) {
            best = int32_t(r);
            bestPt = {px, py};
        }
    };
    const int32_t n = std::min<int32_t>(part->Count, part->Elems.ubound() + 1);
    for (int32_t i = n - 1; i >= 0; --i) {
        const CadElemRef& e = part->Elems[i];
        switch (e.Type) {
        case kCadEntryLine:
            if (const CadLineRec* l = gCadLine.find(e.Record)) {
                consider(l->x1, l->y1);
                consider(l->x2, l->y2);
            }
            break;
        case kCadEntryPolyline:
            if (const CadPolyRec* p = gCadPoly.find(e.Record)) {
                const int32_t count = std::min<int32_t>(p->PointCount, p->Points.ubound() + 1);
                for (int32_t k = 0; k < count; ++k)
                    consider(p->Points[k].x, p->Points[k].y);
            }
            break;
        case kCadEntryRect:
            if (const CadRectRec* r = gCadRect.find(e.Record)) {
                consider(r->Left, r->Top);
                consider(r->Right, r->Bottom);
            }
            break;
        default: break;
        }
    }
    if (best < 1000) {
        x = float(bestPt.x);
        y = float(bestPt.y);
    }
}

// ---- the grid box -----------------------------------------------------------------

void CADForm::OnText4Change()
{
    double mm = 0;
    if (readNumber(Text4->Text(), mm) && float(mm) > 0) {
        Text4->setForeColor(Qt::black);
        GridPitch = float(mm * kTwipsPerMm);
    } else {
        Text4->setForeColor(Qt::red);
    }
}

void CADForm::OnText4GotFocus()
{
    if (QLineEdit* edit = Text4->lineEdit())
        edit->selectAll();
    Text4->Tag = Text4->Text();
}

void CADForm::OnText4KeyPress(int& keyAscii)
{
    if (keyAscii == 13)
        keyAscii = 0;
}

void CADForm::OnText4LostFocus()
{
    double mm = 0;
    if (!readNumber(Text4->Text(), mm) || !(float(mm) > 0))
        Text4->setText(Text4->Tag);
    if (readNumber(Text4->Text(), mm) && float(mm) > 0)
        GridPitch = float(mm * kTwipsPerMm);
    Text4->setForeColor(Qt::black);
}
