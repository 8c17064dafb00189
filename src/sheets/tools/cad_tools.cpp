// Feedback items, real-length captions, text measuring and the site-side
// marking shared by the sheet tools.
#include "sheets/tools/cad_tools.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include "plan/polygons/edge_list.h"
#include "platform/draw/fonts.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/text_edit_form.h"

using namespace CADModule;

namespace sheettools {

namespace {
const QString kRubber = QStringLiteral("Line3");
}

// Segment j joins points j and j + 1, so count segments need count + 1 points: a count of 3 draws
// 0-1, 1-2 and 2-3. The unloading loop stops at the first index that has no overlay, so it relies
// on the segments being numbered without gaps.
void showRubberPolygon(platform::PictureBox& pic, const vb::Array<PlanPoint>& pts, int count)
{
    // A count of -1, as NewCommand passes, becomes 0: every segment from index 0 is unloaded and
    // the drawing loop does not run.
    int k = std::max(count, 0);
    // Segments beyond the points go.
    for (int j = k; pic.hasOverlay(kRubber, j); ++j)
        pic.UnloadOverlay(kRubber, j);
    for (int j = 0; j < k; ++j) {
        const PlanPoint* a = pts.find(j);
        const PlanPoint* b = pts.find(j + 1);
        // The array can hold fewer points than count asks for; drawing then ends at the last
        // complete segment.
        if (!a || !b)
            break;
        platform::OverlayLine& l = pic.OverlayLineItem(kRubber, j);
        l.X1 = a->x;
        l.Y1 = a->y;
        l.X2 = b->x;
        l.Y2 = b->y;
        l.BorderStyle = 3;
        l.Visible = true;
    }
}

void moveRubberVertex(platform::PictureBox& pic, const vb::Array<PlanPoint>& pts, int count)
{
    // With a count of 3 the last segment has index 2. If it is not there yet, the whole polygon is
    // built, which also unloads segments left over from a longer one.
    if (count < 1 || !pic.hasOverlay(kRubber, count - 1)) {
        showRubberPolygon(pic, pts, count);
        return;
    }
    const PlanPoint* b = pts.find(count);
    if (!b)
        return;
    // Only the end point moves; the start was set by showRubberPolygon, so a changed earlier
    // vertex needs that full call.
    platform::OverlayLine& l = pic.OverlayLineItem(kRubber, count - 1);
    l.X2 = b->x;
    l.Y2 = b->y;
}

QString realLength(double d, float partScale, bool lineFormat)
{
    // A scale of zero has no real length and would divide by zero below, so the caption stays
    // empty.
    if (partScale == 0.0f)
        return QString();
    // Dividing by the scale gives the real length in twips, and 1440 / 25.4 twips make a
    // millimetre. For example, d = 1440 is 25.4 mm at scale 1, and at scale 0.01 it is 2540 mm,
    // shown as 2.54m.
    const double mm = d / partScale / (1440.0 / 25.4);
    if (partScale == 1.0f)
        return vb::Format(mm, lineFormat ? QStringLiteral("#0.0#") : QStringLiteral("#0.0")) + QStringLiteral("mm");
    return vb::Format(mm / 1000.0, QStringLiteral("#0.00")) + QStringLiteral("m");
}

void autoSizeLabel(platform::PictureBox& pic, platform::OverlayLabel& label)
{
    const QFont f = platform::FontFromPoints(label.Font.Name, label.Font.Size, label.Font.Bold, label.Font.Italic,
                                             label.Font.Underline, label.Font.Strikethrough);
    const QFontMetricsF fm(f);
    // The margins of 4 and 2 are pixels, added before the conversion to the picture's units.
    const double wPx = fm.horizontalAdvance(label.Caption) + 4;
    const double hPx = fm.height() + 2;
    label.Width = pic.ScaleX(wPx, platform::vbPixels);
    label.Height = pic.ScaleY(hPx, platform::vbPixels);
}

void measureText(const QString& text, const platform::StdFont& font, double& width, double& height)
{
    // The one-pixel image only gives the canvas a device to measure on; nothing is painted, so one
    // static image serves all calls.
    static QImage image(1, 1, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&image);
    canvas.setScaleMode(platform::vbTwips);
    canvas.setFont(font);
    // CR LF is first folded into a single CR. Otherwise the split would see two breaks and count
    // an extra empty line.
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\r"))
                                  .split(QRegularExpression(QStringLiteral("[\r\n]")));
    width = 0;
    height = 0;
    for (const QString& l : lines) {
        // An empty line adds no width but is measured as a space, so blank lines keep their
        // height.
        width = std::max(width, canvas.TextWidth(l));
        height += canvas.TextHeight(l.isEmpty() ? QStringLiteral(" ") : l);
    }
}

// The sides go into the edge list with their element index as tag. Once pairs are removed, the
// edges still in the list are the outer sides, and their tags lead back to the elements to mark.
void MarkSiteBoundary()
{
    const int16_t part = GetCurrentPart();
    const int16_t n = GetPartElementCount(part);
    GaisyuModule::InitEdgeList();
    try {
        for (int16_t i = 0; i < n; ++i) {
            int16_t type = 0, flags = 0;
            int32_t record = 0;
            const int16_t group = GetElementEntry(i, type, record, flags, int16_t(part));
            // Group 2 is accepted along with 1 so that sides marked by an earlier run are judged
            // again.
            if (type != kCadEntryLine || (group != 1 && group != 2))
                continue;
            const CadLineRec* l = gCadLine.find(record);
            if (!l)
                continue;
            // Resetting to 1 first clears an old boundary mark; only the edges popped below get 2
            // again.
            SetElementGroup(i, 1);
            GaisyuModule::AddEdge({l->x1, l->y1}, {l->x2, l->y2}, i);
        }
        GaisyuModule::RemoveEdgePairs();
        PlanPoint a, b;
        int16_t tag = 0;
        while (GaisyuModule::PopEdgeWithTag(a, b, tag))
            SetElementGroup(tag, 2);
    } catch (const vb::RuntimeError&) {
        // An edge list beyond its size leaves the marks made so far.
    }
    // Reached after a normal end and after a caught RuntimeError, so the list is freed either way.
    GaisyuModule::FreeEdgeList();
}

void editTextInDialog(CADForm& form, int32_t record)
{
    // The destructor unloads the dialog on each way out, including the early return and an
    // exception.
    struct Unload {
        ~Unload() { TextEditForm::unload(); }
    } unloadLater;
    const CADModule::CadTextRec* t = CADModule::gCadText.find(record);
    if (!t)
        return;
    TextEditForm& dlg = TextEditForm::instance();
    dlg.load();
    dlg.SetString(t->Text);
    dlg.SetFont(record, t->Color, 1.0f);
    dlg.SetAlign(t->Align);
    if (form.FormStyle == 9)
        dlg.SetupListForMente();
    dlg.showModal();
    // The record is looked up again because the modal dialog ran in between; t is not used after
    // it. SaveUndo comes before the assignment so the snapshot still holds the old text.
    if (dlg.OK() && CADModule::gCadText.find(record)) {
        CADModule::SaveUndo();
        CADModule::gCadText[record].Text = dlg.GetString();
        dlg.GetFontInfo(record);
        form.RemakeSelectMark();
        form.AllDraw();
    }
}

} // namespace sheettools
