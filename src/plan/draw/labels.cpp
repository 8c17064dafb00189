/*
 * Writes room labels, fitting names and turned text onto a canvas. A label's string may carry a
 * suffix of seven comma-separated fields behind character 1; one group of functions builds, splits
 * and reads it, and ApplyTextFont turns it into a font and colour or falls back to a default. The
 * list drawers walk a linked list of nodes, pick the records of one kind and put a halo under each
 * text. Halo offsets come from the global view scales, which must be set before drawing.
 */
#include "plan/draw/labels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "sheets/document/cad_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"

namespace {

// Points at a flag owned elsewhere, which must outlive its use here; it is read afresh on each
// call.
const int16_t* gTateguNameSwitch = nullptr;

const QChar kFieldMark(1);
const QString kLabelFace = QStringLiteral("ＭＳ Ｐゴシック");

// Labels print nothing but text: one painter state for all of them.
struct TextRun {
    platform::Canvas& canvas;
    explicit TextRun(platform::Canvas& c) : canvas(c) { canvas.beginTextRun(); }
    ~TextRun() { canvas.endTextRun(); }
};

bool passesLayer(int16_t node, int16_t layer)
{
    if (layer == -1)
        return true;
    // A node without a layer entry shows only when all layers are asked for.
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == layer;
}

bool readTruth(const QString& s, bool& ok)
{
    const QString t = s.trimmed();
    ok = true;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as well: "-1" reads as true and "0" as false. Text that is neither a word nor
    // a number clears ok.
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

// The seven suffix fields into a font and colour; false when one does not read.
bool fieldsToFont(const QStringList& f, float size, platform::StdFont& font, int32_t& colour)
{
    // The order is name, size, bold, italic, strikethrough, underline, colour. The size field is
    // left to the caller, because some callers scale it. font and colour are written only after
    // all the flags and the colour have been read, so a failure leaves them untouched.
    if (f.size() < 7)
        return false;
    bool ok[5];
    const bool bold = readTruth(f[2], ok[0]);
    const bool italic = readTruth(f[3], ok[1]);
    const bool strike = readTruth(f[4], ok[2]);
    const bool under = readTruth(f[5], ok[3]);
    const qlonglong c = f[6].trimmed().toLongLong(&ok[4]);
    for (bool b : ok)
        if (!b)
            return false;
    font.Name = f[0];
    font.Size = size;
    font.Bold = bold;
    font.Italic = italic;
    font.Strikethrough = strike;
    font.Underline = under;
    colour = int32_t(uint32_t(c));
    return true;
}

void defaultFont(const platform::Canvas& canvas, platform::StdFont& font, const QString& face)
{
    font.Name = face;
    font.Size = CommonVozurModule::GetFontScale(canvas, 10.0f);
    font.Bold = font.Italic = font.Strikethrough = font.Underline = false;
}

} // namespace

namespace CommonVozurModule {

void SetTateguNameSwitch(const int16_t* flag) { gTateguNameSwitch = flag; }

// Builds what ApplyTextFont reads back, for example the visible text, character 1, then
// "Arial,10,True,False,False,False,255". The size goes in unscaled; scaling happens on reading.
QString FontToFieldText(const QString& visible, const platform::StdFont& font, int32_t colour)
{
    auto tf = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    return visible + kFieldMark +
           QStringList{font.Name, QString::number(font.Size), tf(font.Bold), tf(font.Italic), tf(font.Strikethrough),
                       tf(font.Underline), QString::number(colour)}
               .join(QLatin1Char(','));
}

QStringList SplitFieldCodes(const QString& text, int16_t& position)
{
    const int p = text.indexOf(kFieldMark);
    // position is the 1-based place of the mark and 0 stands for none, so a mark after two
    // characters gives 3 and left(position - 1) is the visible text. A mark too far along for 16
    // bits also gives 0.
    position = int16_t(p < 0 || p >= INT16_MAX ? 0 : p + 1);
    if (p < 0)
        return QStringList{QString()};
    return text.mid(p + 1).split(QLatin1Char(','));
}

QString GetPlainText(const QString& text)
{
    const int p = text.indexOf(kFieldMark);
    const QString visible = p < 0 ? text : text.left(p);
    return visible.split(QStringLiteral("\r\n")).join(QLatin1Char(' '));
}

float GetFontScale(const platform::Canvas& canvas, float points)
{
    // v is a length in the canvas's own units, about 352.7 for 10 points. It is converted to
    // twips, and 20 twips make a point. A failed conversion counts as 0, which the lower limit
    // then turns into size 1.
    const double v = double(points) / 72.0 * 144000.0 / 56.7;
    double t = 0;
    try {
        t = canvas.ScaleX(v, canvas.ScaleMode(), platform::vbTwips);
    } catch (...) {
        t = 0;
    }
    const float r = float(t / 20.0);
    return r < 1 ? 1.0f : r;
}

bool ApplyTextFont(const platform::Canvas& canvas, const QString& text, QString& visible, platform::StdFont& font,
                   int32_t& colour)
{
    int16_t pos = 0;
    const QStringList f = SplitFieldCodes(text, pos);
    if (pos <= 0) {
        visible = text;
        defaultFont(canvas, font, kLabelFace);
        colour = 0;
        return true;
    }
    visible = text.left(pos - 1);
    bool ok = false;
    // A missing or unreadable size leaves ok false, so the remaining fields are not tried and the
    // default font applies.
    const float size = f.size() > 1 ? f[1].trimmed().toFloat(&ok) : 0.0f;
    if (ok && fieldsToFont(f, GetFontScale(canvas, size), font, colour))
        return true;
    defaultFont(canvas, font, kLabelFace);
    colour = 0;
    return false;
}

bool SetFontFromText(platform::Canvas& canvas, const QString& text)
{
    QString visible;
    int32_t colour = 0;
    platform::StdFont font = canvas.Font();
    const bool ok = ApplyTextFont(canvas, text, visible, font, colour);
    canvas.setFont(font);
    return ok;
}

void LoadRoomFontSetting(const platform::Canvas& canvas, platform::StdFont& font, int32_t& colour)
{
    // The setting holds the same seven fields but no mark in front, and its size is used as it
    // stands, without GetFontScale.
    if (!gRoomFont.isEmpty()) {
        const QStringList f = gRoomFont.split(QLatin1Char(','));
        bool ok = false;
        const float size = f.size() > 1 ? f[1].trimmed().toFloat(&ok) : 0.0f;
        if (ok && fieldsToFont(f, size, font, colour))
            return;
    }
    defaultFont(canvas, font, kLabelFace);
    colour = 0;
}

bool DrawObjectLabel(platform::Canvas& canvas, int16_t list, int32_t textColour, int32_t, int32_t baseSize,
                     int16_t layer)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return true;
    bool allRead = true;
    const double sx = gViewScaleX, sy = gViewScaleY;
    if (sx > 0)
        canvas.Font().Size = baseSize / sx * 10;
    canvas.setForeColor(platform::COLORREF(textColour));
    canvas.setDrawMode(platform::R2_COPYPEN);
    TextRun run(canvas);
    std::vector<platform::Canvas::TextPiece> pieces;
    CADModule::MeasuredText measured;
    platform::COLORREF lastColour = platform::COLORREF(textColour);
    // No chain can be longer than the node table, so this count ends the walk even if the Next
    // links form a loop.
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Room) || !passesLayer(n, layer))
            continue;
        const RoomRec* rec = gRoomRec.find(node.RecIndex);
        if (!rec || node.RecIndex < 0 || rec->LabelMode == 3)
            continue;
        QString text = rec->LabelText;
        int32_t colour = textColour;
        platform::StdFont font = canvas.Font();
        if (text.contains(kFieldMark)) {
            int32_t own = 0;
            QString visible;
            if (!ApplyTextFont(canvas, text, visible, font, own))
                allRead = false;
            text = visible;
            // A colour passed by the caller overrides the label's own; 0 asks for the own one,
            // which is 0 after a malformed suffix.
            colour = textColour == 0 ? own : textColour;
        } else {
            QString face = kLabelFace;
            // A leading "@" is an instruction, not text: it selects the face's "@" variant, the
            // Windows convention for vertical writing, and is cut off.
            if (text.startsWith(QLatin1Char('@'))) {
                face = QLatin1Char('@') + kLabelFace;
                text = text.mid(1);
            }
            defaultFont(canvas, font, face);
        }
        canvas.setFont(font);
        // Halo: the text four times, one pixel off diagonally, in white,
        // then the text itself; one group, so a label drawn before is put
        // down in one go.
        CADModule::MeasureText(canvas, text, measured);
        // A single line reuses the size just measured instead of asking the canvas again.
        const bool oneLine = measured.lines.size() == 1 && !text.isEmpty();
        const double W = oneLine ? measured.widths[0] : canvas.TextWidth(text);
        const double H = oneLine ? measured.heights[0] : canvas.TextHeight(text);
        const PlanPoint at = rec->LabelPos;
        pieces.clear();
        auto block = [&](double dx, double dy, platform::COLORREF c) {
            const PlanPoint a{int32_t(std::lround(at.x + dx)), int32_t(std::lround(at.y + dy))};
            const PlanPoint b{int32_t(std::lround(at.x + dx + W)), int32_t(std::lround(at.y + dy + H))};
            CADModule::PlaceMeasuredText(measured, a, b, 2, c, pieces);
        };
        // sx and sy are plan units per pixel, so at a scale of 20 the copies sit 20 units out. The
        // label itself is queued last, after its halo.
        block(-sx, -sy, 0xFFFFFF);
        block(sx, -sy, 0xFFFFFF);
        block(-sx, sy, 0xFFFFFF);
        block(sx, sy, 0xFFFFFF);
        block(0, 0, platform::COLORREF(colour));
        canvas.PrintGroup(pieces.data(), int(pieces.size()));
        lastColour = platform::COLORREF(colour);
    }
    // The canvas keeps the last label's colour and a default font afterwards, not the state it
    // came with.
    canvas.setForeColor(lastColour);
    platform::StdFont end = canvas.Font();
    defaultFont(canvas, end, QStringLiteral("ＭＳ ゴシック"));
    canvas.setFont(end);
    return allRead;
}

void DrawTateguNames(platform::Canvas& canvas, int16_t list, int32_t textColour, int32_t backColour,
                     int32_t baseSize, int16_t layer)
{
    if (!gTateguNameSwitch || *gTateguNameSwitch == 0)
        return;
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    const double sx = gViewScaleX, sy = gViewScaleY;
    // AddTateguNameExtents uses the same size formula; the two must change together or the
    // measured box no longer fits the names.
    if (sx > 0)
        canvas.Font().Size = baseSize / sx * 8;
    auto walk = [&](auto fn) {
        int32_t guard = int32_t(gDrawNode.size());
        for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
            const DrawNode& node = gDrawNode[n];
            if (!IsKindOf(node, ObjKind::Tategu) || !passesLayer(n, layer) || node.RecIndex < 0)
                continue;
            const TateguRec* rec = gTateguRec.find(node.RecIndex);
            if (rec && rec->NameDisplay != 0)
                fn(*rec);
        }
    };
    auto print = [&](const TateguRec& r, double dx, double dy) {
        canvas.setCurrentX(r.NamePos.x + dx);
        canvas.setCurrentY(r.NamePos.y + dy);
        canvas.Print(r.NameText, false);
    };
    canvas.setForeColor(platform::COLORREF(backColour));
    canvas.setDrawMode(platform::R2_MERGEPEN);
    // All halos are written in a first walk and all names in a second, so the halo of one name
    // cannot cover the text of a neighbour.
    walk([&](const TateguRec& r) {
        print(r, -sx, -sy);
        print(r, sx, -sy);
        print(r, -sx, sy);
        print(r, sx, sy);
    });
    canvas.setForeColor(platform::COLORREF(textColour));
    canvas.setDrawMode(platform::R2_COPYPEN);
    walk([&](const TateguRec& r) { print(r, 0, 0); });
}

void AddTateguNameExtents(platform::Canvas& canvas, int16_t list, int32_t baseSize, PlanPoint& mn, PlanPoint& mx)
{
    // mn and mx are only ever widened, so the caller must start them with a valid box. There is no
    // layer filter: names on layers that are not drawn count too. The returns here come before the
    // font size is changed.
    if (!gTateguNameSwitch || *gTateguNameSwitch == 0)
        return;
    const DrawLink* head = Drawlinks.find(list);
    const double sx = gViewScaleX, sy = gViewScaleY;
    if (!head || !(sx > 0))
        return;
    const double saved = canvas.Font().Size;
    canvas.Font().Size = baseSize / sx * 8;
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Tategu) || node.RecIndex < 0)
            continue;
        const TateguRec* rec = gTateguRec.find(node.RecIndex);
        if (!rec || rec->NameDisplay == 0 || rec->NameText.isEmpty())
            continue;
        // The text and its halo, one pixel round it.
        const double w = canvas.TextWidth(rec->NameText), h = canvas.TextHeight(rec->NameText);
        // Rounding is clamped so that a far position cannot overflow the 32-bit coordinates.
        auto c = [](double v) { return int32_t(std::clamp(std::lround(v), long(INT32_MIN), long(INT32_MAX))); };
        mn.x = std::min(mn.x, c(rec->NamePos.x - sx));
        mn.y = std::min(mn.y, c(rec->NamePos.y - sy));
        mx.x = std::max(mx.x, c(rec->NamePos.x + w + sx));
        mx.y = std::max(mx.y, c(rec->NamePos.y + h + sy));
    }
    canvas.Font().Size = saved;
}

} // namespace CommonVozurModule

namespace SunpouModule {

namespace {

int16_t round16(double v)
{
    // Values beyond 16 bits stick at the limit instead of wrapping: 40000 becomes 32767.
    return int16_t(std::clamp<int32_t>(RoundToLong(v), INT16_MIN, INT16_MAX));
}

} // namespace

platform::LogFont DimensionFont(int32_t height, int32_t escapement)
{
    platform::LogFont f;
    f.height = height;
    f.width = 0;
    f.escapement = escapement;
    // Orientation follows escapement so that the characters turn together with their baseline.
    f.orientation = escapement;
    f.weight = 400;
    f.charSet = platform::SHIFTJIS_CHARSET;
    f.faceName = QStringLiteral("ＭＳ ゴシック");
    return f;
}

void DrawRotatedText(platform::Canvas& canvas, int32_t size, int32_t x, int32_t y, const QString& text,
                     int32_t escapement, int16_t sizeFlag)
{
    int32_t h = size;
    // With sizeFlag set, size is already the font height. Otherwise it is in points and is
    // converted, then divided by the view scale: a converted 400 at scale 20 gives a height of 20.
    // A zero scale gives height 0 instead of a division by zero.
    if (!sizeFlag) {
        const double pts = canvas.ScaleX(size, platform::vbPoints, -1);
        h = gViewScaleX != 0 ? RoundToLong(round16(pts) / gViewScaleX) : 0;
    }
    platform::Dc& dc = canvas.hDC();
    // The old background mode and font are kept and put back after the text, since the device
    // context is shared with other drawing.
    const int oldBk = dc.SetBkMode(platform::TRANSPARENT);
    const platform::LogFont old = dc.SelectFont(DimensionFont(h, escapement));
    dc.TextOut(x, y, text);
    dc.SelectFont(old);
    dc.SetBkMode(oldBk);
}

} // namespace SunpouModule
