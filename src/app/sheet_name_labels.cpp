// Sheet display: the estimate sheet of each shown element as a label beside
// it, blue when the sheet exists in the masters, magenta when it does not.
#include <algorithm>

#include <QFontMetricsF>

#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "estimate/sheet_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/fonts.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"

namespace {

// Lays numbered pairs of overlay label and leader line over the plan canvas. SetupFlows and
// SetupFlowsForYane remove the old pairs, then labelList walks one draw list: for an accepted node
// a callback sets caption and colour, placeLabel positions the pair, and the number moves on. It
// moves on only when a label exists, so the numbers run from 0 without gaps, and UnloadSheetLabels
// depends on that because it stops at the first missing one.
constexpr int32_t kFound = 0xFF0000;     // RGB(0, 0, 255)
// Colours are written as 0xBBGGRR, with red in the lowest byte.
constexpr int32_t kMissing = 0xFF00FF;   // RGB(255, 0, 255)
constexpr int32_t kUnset = 0x808080;     // RGB(128, 128, 128)
const QString kLabels = QStringLiteral("SheetLabel");
const QString kLines = QStringLiteral("LineShape");
const QString kCrLf = QStringLiteral("\r\n");

int16_t shownKind(const DrawNode& d) { return int16_t(d.Kind & KindFlag::TestMask); }

} // namespace

// An empty name is what showSheet takes as a sheet missing from the master; the two lookups below
// are used the same way.
QString VozurForm::RoomSheetName(int16_t sheetId)
{
    return SheetModule::GetMasterSheetName(QStringLiteral("部屋マスタ"), sheetId);
}

QString VozurForm::BihinSheetName(int16_t sheetId)
{
    return SheetModule::GetMasterSheetName(QStringLiteral("備品マスタ"), sheetId);
}

QString VozurForm::KabeSheetName(int16_t sheetId)
{
    return SheetModule::GetMasterSheetName(QStringLiteral("その他マスタ"), sheetId);
}

namespace {

// An element without a sheet of its own (id 0 or -1, as the columns laid
// out at the room corners) is not priced by one: that is no unknown sheet.
bool hasSheet(int16_t sheetId) { return sheetId > 0; }

// Found, missing or not set: the text and both colours.
void showSheet(platform::PictureBox& c, int16_t cnt, int16_t sheetId, const QString& name)
{
    const bool found = !name.isEmpty();
    // The id is tested before the name: 0 is grey whatever the name, 12 is blue with a name and
    // magenta without one.
    const int32_t colour = !hasSheet(sheetId) ? kUnset : found ? kFound : kMissing;
    platform::OverlayLabel& l = c.Label(kLabels, cnt);
    l.ForeColor = colour;
    l.Caption = !hasSheet(sheetId) ? QStringLiteral("未設定") : found ? name : QStringLiteral("未知のシート");
    c.OverlayLineItem(kLines, cnt).BorderColor = colour;
}

} // namespace

void VozurForm::SheetNameStr(int16_t node, int16_t cnt)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || !mainCanvas)
        return;
    platform::PictureBox& c = *mainCanvas;
    const int16_t kind = shownKind(*d);
    // SetupFlows filters by its own drawType, this by gFlowDrawType, so a node gets a label only
    // if it passes both. Stairs are shown together with the fixtures. Returning here makes no
    // label, and labelList uses the same number for the next node.
    if (kind != gFlowDrawType && !(kind == ObjKind::Kaidan && gFlowDrawType == ObjKind::Bihin))
        return;
    switch (kind) {
    case ObjKind::Room:
        if (const RoomRec* r = gRoomRec.find(d->RecIndex))
            showSheet(c, cnt, r->SheetId, RoomSheetName(r->SheetId));
        break;
    case ObjKind::Bihin:
        if (const BihinRec* r = gBihinRec.find(d->RecIndex))
            showSheet(c, cnt, r->SheetId, BihinSheetName(r->SheetId));
        break;
    case ObjKind::Kaidan:
        if (const KaidanRec* r = gKaidanRec.find(d->RecIndex))
            showSheet(c, cnt, r->SheetId, BihinSheetName(r->SheetId));
        break;
    case ObjKind::Tategu: {
        const TateguRec* r = gTateguRec.find(d->RecIndex);
        if (!r)
            break;
        int16_t w = 0, h = 0;
        // The lookup also fills in the sheet's width and height; only the width is used, as the
        // height shown comes from the fitting's record.
        QString name = TateguSheetName(r->SheetId, w, h);
        showSheet(c, cnt, r->SheetId, name);
        if (name.isEmpty()) {
            // Without a sheet name, the text showSheet has just set for an unset or unknown sheet
            // becomes the first line, and the width is the fitting's own.
            name = c.Label(kLabels, cnt).Caption;
            w = r->Width;
        }
        QString text = name + kCrLf;
        if (r->TypeCode == 3) {
            // Type 3 with a Source is shown as a pair, partner first, as in (800 + 900). A partner
            // that cannot be found counts as 0.
            const DrawNode* partner = d->Source != -1 ? gDrawNode.find(d->Source) : nullptr;
            const TateguRec* pr = partner ? gTateguRec.find(partner->RecIndex) : nullptr;
            if (d->Source != -1)
                text += QStringLiteral("(%1 + %2)").arg(pr ? pr->Width : 0).arg(r->Width);
            else
                text += QString::number(w);
        } else {
            // With no width known, it is the distance between the end points less the wall
            // thickness: 920 apart with a thickness of 120 gives 800.
            if (w == 0 && d->PointCount >= 2)
                w = int16_t(CommonModule::Distance(d->Points[0], d->Points[1]) - gKabeAtu[0]);
            text += QString::number(w);
        }
        text += QStringLiteral(" x ") + QString::number(r->Height);
        // Replaces the caption set by showSheet but keeps its colour.
        c.Label(kLabels, cnt).Caption = text;
        break;
    }
    case ObjKind::Kabe: {
        const KabeRec* r = gKabeRec.find(d->RecIndex);
        if (!r)
            break;
        // Walls of line type 2 name two sheets, their own and the finish held in Value1. The label
        // takes the same colour whichever of the names are found.
        if (r->LineType == 2) {
            const QString name = KabeSheetName(r->SheetId);
            const QString finish = KabeSheetName(int16_t(r->Value1));
            platform::OverlayLabel& l = c.Label(kLabels, cnt);
            l.ForeColor = kFound;
            l.Caption = (name.isEmpty() ? QStringLiteral("なし") : name) + kCrLf + QStringLiteral("仕上：")
                        + (finish.isEmpty() ? QStringLiteral("なし") : finish);
        } else {
            showSheet(c, cnt, r->SheetId, KabeSheetName(r->SheetId));
        }
        break;
    }
    default:
        break;
    }
}

void VozurForm::SheetNameStrForYane(int16_t node, int16_t cnt)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || !mainCanvas)
        return;
    int16_t sheet = 0;
    switch (shownKind(*d)) {
    case ObjKind::Bihin:
        // A missing record returns instead of breaking, so showSheet is not reached and no label
        // is made.
        if (const BihinRec* r = gBihinRec.find(d->RecIndex)) sheet = r->SheetId; else return;
        break;
    case ObjKind::Douma:
        if (const DoumaRec* r = gDoumaRec.find(d->RecIndex)) sheet = r->SheetId; else return;
        break;
    case ObjKind::Entotu:
        if (const EntotuRec* r = gEntotuRec.find(d->RecIndex)) sheet = r->SheetId; else return;
        break;
    case ObjKind::RoofWind:
        if (const RoofWindRec* r = gRoofWindRec.find(d->RecIndex)) sheet = r->SheetId; else return;
        break;
    default:
        return;
    }
    // All four kinds look up their names in the fixture master.
    showSheet(*mainCanvas, cnt, sheet, BihinSheetName(sheet));
}

bool VozurForm::IsFlowsForYane(int16_t node, int16_t kai)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return false;
    const int16_t kind = shownKind(*d);
    // Code holds the storey for these kinds. Chimneys are not included; SetupFlowsForYane adds
    // them itself.
    return (kind == ObjKind::Douma || kind == ObjKind::RoofWind) && d->Code == kai;
}

void VozurForm::UnloadSheetLabels()
{
    if (!mainCanvas)
        return;
    platform::PictureBox& c = *mainCanvas;
    // Labels and lines are removed in separate loops, so neither depends on the other's count.
    for (int i = 0; c.hasOverlay(kLabels, i); ++i)
        c.UnloadOverlay(kLabels, i);
    for (int i = 0; c.hasOverlay(kLines, i); ++i)
        c.UnloadOverlay(kLines, i);
}

namespace {

// The label sits above and right of the element's centre, sized to its
// text, with a leader line from the centre to the label's corner.
void placeLabel(platform::PictureBox& c, int16_t cnt, const DrawNode& d)
{
    int64_t sx = 0, sy = 0;
    // At least 1, so a node without points gives the centre 0,0 instead of a division by zero.
    const int16_t n = std::max<int16_t>(d.PointCount, 1);
    for (int16_t i = 0; i < d.PointCount; ++i) {
        sx += d.Points[i].x;
        sy += d.Points[i].y;
    }
    // This is the mean of the points, not the centre of area: corners 0,0 4000,0 4000,2000 0,2000
    // give 2000,1000.
    const double cx = double(sx) / n, cy = double(sy) / n;
    platform::OverlayLabel& l = c.Label(kLabels, cnt);
    l.BackStyle = 0;
    l.Alignment = 2;
    const QFont font = platform::FontFromPoints(l.Font.Name, l.Font.Size, l.Font.Bold, l.Font.Italic,
                                                l.Font.Underline, l.Font.Strikethrough);
    const QFontMetricsF fm(font);
    // Plan units per pixel: a ScaleWidth of 27000 over 1000 pixels gives 27. Font sizes are
    // measured in pixels and need this factor; a width of 0 counts as 1.
    const double unit = c.ScaleWidth() / std::max(1, c.width());
    double w = 0;
    const QStringList lines = l.Caption.split(kCrLf);
    for (const QString& s : lines)
        w = std::max(w, fm.horizontalAdvance(s));
    l.Width = std::ceil(w + 2) * unit;
    // ScaleHeight is negative when y grows upward, but a height must stay positive.
    l.Height = std::ceil(fm.height() * lines.size()) * std::abs(c.ScaleHeight() / std::max(1, c.height()));
    const double off = 8 * unit;
    l.Left = cx + off;
    // Top is the label's upper edge on screen in either direction of y. With cy 1000, height 500
    // and off 216 it is 1716 when y grows upward and 284 when it grows downward.
    l.Top = cy + (c.ScaleHeight() < 0 ? l.Height + off : -(l.Height + off));
    l.Visible = true;
    platform::OverlayLine& line = c.OverlayLineItem(kLines, cnt);
    line.X1 = cx;
    line.Y1 = cy;
    line.X2 = l.Left;
    // The line ends at the label's lower left corner: in the same example 1216 or 784, both 216
    // from the centre.
    line.Y2 = c.ScaleHeight() < 0 ? l.Top - l.Height : l.Top + l.Height;
    line.Visible = true;
}

} // namespace

namespace {

// One label per node of the list that `shown` accepts, its text set by
// `text`; without the estimate masters the labels made so far stay.
template <class Shown, class Text>
void labelList(platform::PictureBox& c, int16_t list, Shown shown, Text text)
{
    int16_t cnt = 0;
    // An error ends the whole walk, not just the current node, and the canvas is still refreshed
    // afterwards.
    try {
        ForEachOnList(list, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (!shown(n, d))
                return;
            text(n, cnt);
            if (!c.hasOverlay(kLabels, cnt))
                return;
            placeLabel(c, cnt, d);
            ++cnt;
        });
    } catch (const vb::RuntimeError&) {
    }
    c.Refresh();
}

} // namespace

void VozurForm::SetupFlows(int16_t type, int16_t drawType, int16_t listIndex)
{
    (void)type;
    // Comes before the checks, so a list index out of range still clears the old labels.
    UnloadSheetLabels();
    if (!mainCanvas || listIndex < 0 || listIndex >= kDrawListCount)
        return;
    labelList(
        *mainCanvas, listIndex,
        [&](int16_t, const DrawNode& d) {
            const int16_t kind = shownKind(d);
            return kind == drawType || (kind == ObjKind::Kaidan && drawType == ObjKind::Bihin);
        },
        [this](int16_t n, int16_t cnt) { SheetNameStr(n, cnt); });
}

void VozurForm::SetupFlowsForYane(int16_t kai, int16_t type, int16_t drawType)
{
    (void)type, (void)drawType;
    UnloadSheetLabels();
    if (!mainCanvas)
        return;
    // Dormers, chimneys and roof windows of the storey: their own list.
    labelList(
        *mainCanvas, 12,
        [&](int16_t n, const DrawNode& d) {
            // The callback can also label fixtures, but this filter lets none through.
            return IsFlowsForYane(n, kai) || (shownKind(d) == ObjKind::Entotu && d.Code == kai);
        },
        [this](int16_t n, int16_t cnt) { SheetNameStrForYane(n, cnt); });
}
