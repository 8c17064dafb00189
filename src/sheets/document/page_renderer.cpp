// The page renderer: a sheet part's elements in list order onto a picture
// box, an image or the printer.
#include "sheets/document/page_renderer.h"

#include <algorithm>
#include <cmath>

#include "plan/geometry/placement.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/canvas.h"
#include "platform/draw/vb_units.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"

namespace CADModule {

// Title-block keyword texts (title_block.cpp).
bool IsTitleKeyword(const QString& text);
void DrawTitleKeyword(platform::Canvas& target, const CadTextRec& text, bool grey,
                      const PageRendererServices& services);

namespace {

// The hooks start out null and each one this renderer calls is tested first, so a part can be
// drawn before any table has been installed.
PageRendererServices gServices;
bool gServicesInstalled = false;

constexpr int kDivisionByZero = 11;
constexpr int32_t kGrey = platform::RgbColor(128, 128, 128);

// FitTextSize and drawText both go through here, so the text that is measured is the same text
// that is drawn.
QString expand(const QString& text)
{
    return gServices.expandFieldCodes ? gServices.expandFieldCodes(text) : text;
}

// Puts the group stack and the target's scale back however the call ends:
// a later call must draw, and the target must not keep a view's scale.
class RenderScope {
public:
    explicit RenderScope(platform::Canvas& t)
        : t_(t), mode_(t.ScaleMode()), left_(t.ScaleLeft()), top_(t.ScaleTop()), width_(t.ScaleWidth()),
          height_(t.ScaleHeight())
    {
    }
    // Destructors are noexcept by default, so an error from the target has to be swallowed here;
    // letting it out would end the program, even on a normal return.
    ~RenderScope()
    {
        gCadGroupStack.Depth = 0;
        try {
            // A user-defined scale has to be rebuilt from its four numbers; any other mode is
            // described by the mode alone.
            if (mode_ == platform::vbUser) {
                t_.setScaleLeft(left_);
                t_.setScaleTop(top_);
                t_.setScaleWidth(width_);
                t_.setScaleHeight(height_);
            } else if (t_.ScaleMode() != mode_) {
                t_.setScaleMode(mode_);
            }
        } catch (const vb::RuntimeError&) {
        }
    }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

private:
    platform::Canvas& t_;
    int mode_;
    double left_, top_, width_, height_;
};

// The open groups while a part is drawn, innermost on top: each level holds
// its group entry and the number of its members still to come.
void pushGroup(int16_t entry, int32_t members)
{
    // Depth is both the number of open groups and the index of the next free level. Full arrays
    // grow by five: with Max 5 and Depth 5 the new Max is 10. The sum is done in 32 bits and
    // capped, so it cannot wrap an int16_t.
    CadGroupStack& s = gCadGroupStack;
    if (s.Depth >= s.Max || !s.Entry.inRange(s.Depth) || !s.Members.inRange(s.Depth)) {
        s.Max = int16_t(std::min<int32_t>(int32_t(std::max(s.Max, s.Depth)) + 5, 32767));
        s.Entry.redimPreserve(s.Max);
        s.Members.redimPreserve(s.Max);
    }
    s.Entry[s.Depth] = entry;
    s.Members[s.Depth] = int16_t(std::clamp<int32_t>(members, 0, 32767));
    ++s.Depth;
}

// After an entry: one member less for every open group; groups with none
// left end, outwards.
void countOff()
{
    // Each open level is counted down, not just the top one, because an outer group's member count
    // includes a nested group's entry and that group's members.
    CadGroupStack& s = gCadGroupStack;
    for (int16_t k = 0; k < s.Depth; ++k)
        if (s.Members[k] > 0)
            --s.Members[k];
    // Levels are closed from the top only, so the stack stays contiguous and its top is always the
    // innermost open group.
    while (s.Depth > 0 && s.Members[s.Depth - 1] <= 0)
        --s.Depth;
}

void drawLine(platform::Canvas& t, const CadPartRec& part, const CadElemRef& e, bool grey, float kx, float invScale,
              float labelScale)
{
    const CadLineRec& l = gCadLine[e.Record];
    if (l.Width < 1) {
        t.setDrawWidth(1);
    } else {
        // The width is stored in points. Dividing by kx makes lines grow with the zoom: a width
        // that converts to 2 pixels is drawn 4 wide when kx is 0.5.
        int32_t w = RoundToLong(t.ScaleX(l.Width, platform::vbPoints, platform::vbPixels) / kx);
        t.setDrawWidth(std::clamp(w, 1, 32767));
    }
    t.setForeColor(grey ? kGrey : platform::COLORREF(l.Color));
    t.setDrawStyle(l.Style);
    if (e.Group == 1 || e.Group == 2 || e.Group == 3 || e.Group == 6) {
        platform::StdFont f;
        f.Name = QStringLiteral("ＭＳ ゴシック");
        // The size is cut to hundredths of a point: labelScale 1 and kx 0.7 give 12.857, which
        // becomes 12.85.
        f.Size = std::floor(double(labelScale) * 9 / kx * 100) / 100;
        t.setFont(f);
        // Multiplying by the inverse part scale turns the length on the sheet into the real one,
        // which is cut to whole millimetres and shown in metres. A 1000 twip line at scale 0.01
        // stands for 100000 twips or 1763.9 mm, and is labelled 1.76.
        const float length = float(CommonModule::Distance({l.x1, l.y1}, {l.x2, l.y2})) * invScale;
        const double mm = std::floor(t.ScaleX(length, platform::vbTwips, platform::vbMillimeters));
        const QString label = vb::Format(mm / 1000, QStringLiteral("##0.00"));
        // The label is centred on the line's midpoint and sits one text height above it.
        t.setCurrentX(((double(l.x1) + l.x2) - t.TextWidth(label)) / 2);
        t.setCurrentY((double(l.y1) + l.y2) / 2 - t.TextHeight(label));
        t.Print(label);
    }
    if (e.Group & 0x20) {
        // Drawn only inside a group whose entry has the group word 2.
        const CadGroupStack& s = gCadGroupStack;
        const int16_t g = s.Depth > 0 ? s.Entry[s.Depth - 1] : int16_t(-1);
        if (g < 0 || !part.Elems.inRange(g) || part.Elems[g].Group != 2)
            return;
    }
    t.Line(l.x1, l.y1, l.x2, l.y2, t.ForeColor());
}

void drawText(platform::Canvas& t, const CadTextRec& r, int32_t record, bool grey, float kx, float ky)
{
    const bool idMark = r.Text.startsWith(QStringLiteral("??s"));
    if (!t.isPrinter() && (gDebug || (idMark && (gCadIdDisplay & 1)))) {
        // The outline is drawn two pixels inside the text's frame on each side.
        const double tx = 2.0 * platform::kTwipsPerPixel, ty = 2.0 * platform::kTwipsPerPixel;
        t.setDrawStyle(platform::vbSolid);
        t.setDrawWidth(1);
        t.setFillStyle(platform::vbFSTransparent);
        t.Line(r.x1 + tx, r.y1 + ty, r.x2 - tx, r.y2 - ty, idMark ? 0x00FF00 : platform::RgbColor(250, 200, 200),
               platform::Canvas::LineBox::B);
    }
    platform::StdFont f;
    f.Name = gCadFont[r.Font];
    f.Bold = r.Bold != 0;
    f.Italic = r.Italic != 0;
    f.Strikethrough = r.Strikethrough != 0;
    f.Underline = r.Underline != 0;
    // This first size only prepares the measurement: FitTextSize measures with the target's
    // current font, so the font must be set before the call and again with the fitted size.
    f.Size = std::fabs(double(r.Size)) / ky;
    t.setFont(f);
    f.Size = FitTextSize(t, record, kx, ky) / ky;
    t.setFont(f);
    t.setForeColor(grey ? kGrey : platform::COLORREF(r.Color));
    // The raw text is tested, not the expanded one, and this comes after the font and colour are
    // set so that the keyword drawing finds them on the target.
    if (IsTitleKeyword(r.Text)) {
        DrawTitleKeyword(t, r, grey, gServices);
        return;
    }
    double x = 0, y = 0;
    DrawTextAt(t, expand(r.Text), {r.x1, r.y1}, {r.x2, r.y2}, r.Align, x, y);
}

} // namespace

void SetPageRendererServices(const PageRendererServices& services)
{
    gServices = services;
    gServicesInstalled = true;
}

const PageRendererServices& GetPageRendererServices() { return gServices; }

bool PageRendererServicesInstalled() { return gServicesInstalled; }

// The larger of the two ratios of text to frame decides which side limits the size. Size 10 with
// text 1.5 times too wide gives 6.6; 1.5 times too tall gives 6.
double FitTextSize(platform::Canvas& target, int32_t textRecord, float, float)
{
    const CadTextRec& r = gCadText[textRecord];
    const QString s = expand(r.Text);
    const float tw = float(target.TextWidth(s)), th = float(target.TextHeight(s));
    const float fw = float(r.x2 - r.x1), fh = float(r.y2 - r.y1);
    // A frame side of practically no length counts as fitting, which avoids a division by zero and
    // leaves the size to the other side.
    const float rx = std::fabs(fw) < 1e-8f ? 1.0f : tw / fw;
    const float ry = std::fabs(fh) < 1e-8f ? 1.0f : th / fh;
    double v = r.Size;
    if (rx > ry) {
        if (rx > 1)
            v = std::trunc(double(r.Size / rx * 10)) / 10;
    } else if (ry > 1) {
        v = std::trunc(double(r.Size / ry));
    }
    return v < 1 ? 1.0 : v;
}

void DrawSheetPart(platform::Canvas& t, int16_t part, float labelScale)
{
    if (gCadGroupOpen != 0 || gCadGroupStack.Depth > 0)
        return;
    if (part < 0 || part >= gCadPartCount || !gCadPart.inRange(part))
        return;
    const CadPartRec& p = gCadPart[part];
    const bool grey = !t.isPrinter() && !(p.Flags & 8) && part != gCadCurPart;
    if (!(p.Flags & kCadPartHold))
        return;
    // This must stay below the early returns. Its destructor empties the group stack, so a refused
    // nested call that had already built a scope would wipe out the groups of the outer call.
    RenderScope scope(t);
    if (gServices.beginPart)
        gServices.beginPart(t);
    float kx = 1, ky = 1;
    if (!t.isPrinter()) {
        kx = float(t.ScaleWidth() / t.Width());
        ky = float(t.ScaleHeight() / t.Height());
    }
    Matrix3 view;
    CommonModule::SetIdentityMatrix(view);
    CommonModule::MakeViewMatrix(t, view);
    // Floating-point division would give infinity without any error, so the zero scale is caught
    // by hand; by now the scope exists and puts the target back.
    if (p.Scale == 0)
        throw vb::RuntimeError(kDivisionByZero);
    const float invScale = 1.0f / p.Scale;
    // Copied before the loop, because the parts may change while a view is drawn and p is not read
    // again after this point.
    const float partScale = p.Scale;

    bool logoSeen = false;
    int failures = 0;
    const int32_t count = std::min<int32_t>(p.Count, p.Elems.ubound() + 1);
    for (int32_t i = 0; i < count; ++i) {
        // The part may change under a view that lets events run: read the
        // entry afresh each time.
        const CadPartRec& pr = gCadPart[part];
        if (i >= pr.Count || !pr.Elems.inRange(i))
            break;
        const CadElemRef e = pr.Elems[i];
        try {
            switch (e.Type) {
            case kCadEntryLine:
                drawLine(t, pr, e, grey, kx, invScale, labelScale);
                break;
            case kCadEntryText: {
                const CadTextRec& r = gCadText[e.Record];
                // Set before the text is drawn, so a failure in drawing the Logo text itself is
                // already forgiven once.
                if (r.Text == QStringLiteral("Logo"))
                    logoSeen = true;
                drawText(t, r, e.Record, grey, kx, ky);
                break;
            }
            case kCadEntryPolyline:
                FillPathPolygon(t, e.Record, view, 1.0f / kx, 0, 0, 0, 0);
                break;
            case kCadEntryGroup:
                // The extra one pays for the group entry itself, which countOff takes off at the
                // end of this same pass. With two members the level starts at 3, drops to 2 here
                // and closes after the second member.
                pushGroup(int16_t(i), e.Record + 1);
                break;
            case kCadEntryRect:
                if (gServices.drawView)
                    gServices.drawView(t, part, int16_t(i), kx, ky);
                break;
            case kCadEntryImage:
                DrawImageElement(t, e.Record);
                break;
            case kCadEntryDim:
                if (gServices.drawDimension)
                    gServices.drawDimension(t, e.Record, kx, 0, partScale);
                break;
            default:
                break;
            }
        } catch (const vb::RuntimeError&) {
            // Once the Logo text has been reached the first failure is dropped and the second one
            // ends the call; before it, any failure does.
            if (!logoSeen || ++failures >= 2)
                throw;
        }
        // Runs for skipped, unknown and forgiven entries too, since group counts go by list
        // positions and not by what was drawn.
        countOff();
    }
}

} // namespace CADModule
