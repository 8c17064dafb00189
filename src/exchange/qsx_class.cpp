/*
 * Exports the plan as a set of tab-separated text files, one per category and storey plus one for
 * the site and one for general data, with optional JPEG floor pictures. WriteSRS drives it: each
 * writer fills the shared tables mVertex and mElement through a collector, then prints "v" lines
 * for the points and "p" lines that refer to them by number. The tables are cleared for each
 * collection, so numbers are valid only inside one file. Output is staged in memory by writeFile
 * and writeFloorImage, and commitFiles puts the set on the disk at the end. The room files must be
 * written before the general data, which reports the storey count they leave in mStoreys.
 */
#include "exchange/qsx_class.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include <QFile>

#include "elements/fixtures/bihin_module.h"
#include "plan/derived/rebuild.h"
#include "plan/draw/columns.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_extent.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/hit/hit_test.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/design_outline.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/edge_list.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/canvas.h"
#include "platform/io/safe_file.h"
#include "platform/io/textfile.h"
#include "platform/sys/images.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/plan_views.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/document/site_sheet.h"

namespace {

constexpr int kHourglass = 11;
const QChar kTab = QLatin1Char('\t');

// Nearest 32-bit integer, halves to even; out of range saturates.
int32_t roundLong(double v)
{
    const double r = vb::RoundEven(v);
    // Written as a negated comparison so that a NaN, for which every comparison is false, ends
    // here and never reaches the cast.
    if (!(r >= double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (r > double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

// Gives null for an index outside the node table, so links between nodes can be followed and
// tested in one step.
const DrawNode* nodeAt(int32_t n) { return IsNodeIndex(n) ? &gDrawNode[n] : nullptr; }

// The position in the table is the record's TypeCode. Position 11 is empty because that type goes
// through writeOpenings, which prints its own word. A code outside the table gives an empty text,
// and its column is still written.
QString fittingTypeName(int16_t type)
{
    static const std::array<const char16_t*, 16> names{
        u"引き違い窓", u"引き違い障子付き窓", u"出窓",   u"コーナー出窓", u"玄関引戸",   u"玄関ドア",
        u"片開きドア", u"両開きドア",         u"引き違い戸", u"折戸",       u"シャッター", nullptr,
        u"ＦＩＸ窓",   u"開き窓",             u"上げ下げ窓", u"ジャロジ窓"};
    if (type < 0 || type >= int16_t(names.size()) || !names[size_t(type)])
        return {};
    return QString::fromUtf16(names[size_t(type)]);
}

QString wallKindName(int16_t type)
{
    // Types 1 and 2 have no case of their own and take the default, as does any number not listed.
    switch (type) {
    case 0: return QStringLiteral("壁");
    case 3: return QStringLiteral("ポーチ柱");
    case 4: return QStringLiteral("下がり壁");
    case 5: return QStringLiteral("通し柱");
    case 6: return QStringLiteral("管柱");
    case 7: return QStringLiteral("床柱");
    case 8: return QStringLiteral("階段柱");
    case 9: return QStringLiteral("通し柱３");
    case 10: return QStringLiteral("勝柱");
    default: return QStringLiteral("手摺");
    }
}

// Codes come from four bits, so 10 to 15 can occur; they give an empty text, and writeStairs then
// leaves the column out.
QString stairPartName(int16_t shape)
{
    static const std::array<const char16_t*, 10> names{u"直入り口", u"左入り口", u"右入り口", u"直上り",
                                                       u"踊り場",   u"左曲がり", u"右曲がり", u"直下り口",
                                                       u"左下り口", u"右下り口"};
    return shape >= 0 && shape < 10 ? QString::fromUtf16(names[size_t(shape)]) : QString();
}

// The tab goes before the value, so a line begins with its bare letter and ends without a tab.
void field(platform::TextWriter& f, const QString& text)
{
    f.printText(QString(kTab));
    f.printText(text);
}

// Integers land here too. A double holds every 32-bit integer exactly, so coordinates and vertex
// numbers lose nothing.
void field(platform::TextWriter& f, double number)
{
    f.printText(QString(kTab));
    f.printNumber(number);
}

// A stored height of 0 means that none was set, and 2000 is written instead.
int32_t topHeightOf(const TateguRec& r) { return r.TopHeight == 0 ? 2000 : r.TopHeight; }

} // namespace

// ---- tables ---------------------------------------------------------------------

int16_t QSXClass::FindOrAddVertex(int32_t x, int32_t h, int32_t y)
{
    // Equal points share one number, so elements that touch refer to the same vertex. The search
    // runs through the whole table for each point, and its cost grows with the square of the
    // vertex count.
    for (size_t i = 0; i < mVertex.size(); ++i) {
        const Vertex& v = mVertex[i];
        if (v.x == x && v.h == h && v.y == y)
            return int16_t(i);
    }
    // Numbers are 16-bit: a file that would need more is not written.
    if (int32_t(mVertex.size()) >= kMaxVertices) {
        // The 0 returned here is only a filler that lets the writer run on; writeFile sees the
        // flag and throws the text away.
        mOverflow = true;
        return 0;
    }
    mVertex.push_back({x, h, y});
    return int16_t(mVertex.size() - 1);
}

// Both tables go together, because the elements hold positions in the vertex table.
void QSXClass::ResetTables()
{
    mVertex.clear();
    mElement.clear();
}

void QSXClass::addElement(const PointArray& pts, int16_t count, int16_t node)
{
    // An outline without points has no line to write.
    if (count <= 0 || !pts.inRange(0))
        return;
    Element e;
    e.node = node;
    // Plan points are entered at height 0. The range test stops the loop when the stored point
    // count is larger than the array.
    for (int16_t i = 0; i < count && pts.inRange(i); ++i)
        e.v.push_back(FindOrAddVertex(pts[i].x, 0, pts[i].y));
    mElement.push_back(std::move(e));
}

// Builds one element per outline loop from the nodes of one kind on a list, replacing whatever the
// tables held. The index of the node stays in the element, so the writers can go back to its
// record.
void QSXClass::CollectOutlines(int16_t list, int16_t kind)
{
    ResetTables();
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, kind))
            return;
        // The plan keeps the user's points: a copy is simplified. A storey
        // perimeter of several loops gives one element per loop.
        const int16_t all = int16_t(std::clamp<int32_t>(node.PointCount, 0, int32_t(node.Points.size())));
        if (all == 0)
            addElement(node.Points, 0, n);
        for (const auto& loop : OutlineLoops::Split({node.Points.data(), std::size_t(all)})) {
            // The array is sized by its highest index, so a loop of 5 points asks for 4.
            PointArray pts(int32_t(loop.size()) - 1);
            std::copy(loop.begin(), loop.end(), pts.data());
            int16_t count = int16_t(loop.size());
            // A line of two points has nothing to simplify and passes unchanged; writeFurniture
            // depends on such pairs.
            if (count > 2)
                count = CommonVozurModule::SimplifyPolyline(pts, count);
            addElement(pts, count, n);
        }
    });
}

// Unlike CollectOutlines it takes the points as they are, without splitting or simplifying them,
// and keeps only nodes whose Code matches.
void QSXClass::CollectOutlinesOfCode(int16_t list, int16_t kind, int16_t code)
{
    ResetTables();
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& node = gDrawNode[n];
        if (IsKindOf(node, kind) && node.Code == code)
            addElement(node.Points, node.PointCount, n);
    });
}

// Divides the fittings into two sets by TypeCode: 11 when openings is true, everything else when
// it is false. A node needs two points and an existing record to get in, which is why the writers
// can index gTateguRec directly.
void QSXClass::CollectFittingSegments(int16_t list, bool openings)
{
    ResetTables();
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Tategu) || node.PointCount < 2 || !node.Points.inRange(1))
            return;
        const TateguRec* rec = gTateguRec.find(node.RecIndex);
        if (!rec || (rec->TypeCode == 11) != openings)
            return;
        PlanPoint a = node.Points[0], b = node.Points[1];
        if (!openings) {
            // Shortened by the wall thickness about its middle.
            const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
            const double L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
            // Two equal points have no direction to shorten along, and dividing by L would fail,
            // so they stay as they are.
            if (L > 0) {
                const double ux = (x2 - x1) / L, uy = (y2 - y1) / L;
                // With a length of 1800 and a wall thickness of 120, E is 1680. A fitting from x =
                // 0 to x = 1800 then runs from 60 to 1740, half the thickness off each end.
                const double E = vb::RoundEven(L - gKabeAtu[0]);
                a = {roundLong(((x1 + x2) - E * ux) / 2), roundLong(((y1 + y2) - E * uy) / 2)};
                // The second end is measured from the rounded first one, so rounding the start
                // does not change the length.
                b = {roundLong(E * ux + a.x), roundLong(E * uy + a.y)};
            }
        }
        Element e;
        e.node = n;
        // A braced list is evaluated from left to right, so the start point is entered before the
        // end point.
        e.v = {FindOrAddVertex(a.x, 0, a.y), FindOrAddVertex(b.x, 0, b.y)};
        mElement.push_back(std::move(e));
    });
}

void QSXClass::CollectWallLines(int16_t list)
{
    ResetTables();
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& node = gDrawNode[n];
        if (IsKindOf(node, ObjKind::Kabe) && node.Code == 0)
            addElement(node.Points, node.PointCount, n);
    });
}

// Adds to the tables without clearing them, so the caller has to collect first. A piece reaches
// its plane's record through QueryLink, and a link that leads nowhere ends in the same test as a
// missing record.
void QSXClass::AddRoofPiece(int16_t n, int16_t storey)
{
    const DrawNode* piece = nodeAt(n);
    const DrawNode* plane = piece ? nodeAt(piece->QueryLink) : nullptr;
    const YanePlaneRec* rec = plane ? gYaneRec.find(plane->RecIndex) : nullptr;
    // A piece without its plane has no heights.
    if (!rec || rec->PlaneB == 0)
        return;
    const double H = CommonETCModule::GetStoreyHeight(storey);
    if (piece->PointCount <= 0)
        return;
    Element e;
    e.node = n;
    for (int16_t i = 0; i < piece->PointCount && piece->Points.inRange(i); ++i) {
        const PlanPoint p = piece->Points[i];
        // The plane A*x + B*h + C*y + D = 0 is solved for h and lifted by the storey height. With
        // A = -0.5, B = 1, C = 0, D = -100 and H = 3000, the point x = 1000 gets 600 + 3000 =
        // 3600.
        const double h = -(rec->PlaneA * p.x + rec->PlaneC * p.y + rec->PlaneD) / rec->PlaneB + H;
        e.v.push_back(FindOrAddVertex(p.x, roundLong(h), p.y));
    }
    mElement.push_back(std::move(e));
}

// ---- line writers ----------------------------------------------------------------

void QSXClass::writeVertices(platform::TextWriter& f) const
{
    // Prints the number, x, height and y of each vertex. The number is the position in the table,
    // the same value that the elements store.
    for (size_t i = 0; i < mVertex.size(); ++i) {
        f.printText(QStringLiteral("v"));
        field(f, double(i));
        field(f, mVertex[i].x);
        field(f, mVertex[i].h);
        field(f, mVertex[i].y);
        f.newLine();
    }
}

// The count has to equal the number of vertex fields the caller writes next, since nothing else in
// the line separates them from the columns that follow.
void QSXClass::beginElement(platform::TextWriter& f, int16_t count) const
{
    f.printText(QStringLiteral("p"));
    field(f, 1);
    field(f, count);
}

namespace {
// The vertex numbers from the last down to the first, and the last again.
void closedReversed(platform::TextWriter& f, const std::vector<int16_t>& v)
{
    // A ring of 0, 1, 2, 3 is written as 3, 2, 1, 0, 3. That is one number more than the element
    // has, so callers announce count() + 1.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        field(f, *it);
    if (!v.empty())
        field(f, v.back());
}
} // namespace

void QSXClass::writeRooms(platform::TextWriter& f, int16_t n)
{
    CollectOutlines(n, ObjKind::Room);
    if (mElement.empty())
        return;
    // Set only when the storey has a room. As the storeys come in rising order, the highest one
    // with a room remains for writeOutline.
    mStoreys = n;
    writeVertices(f);
    for (const Element& e : mElement) {
        const DrawNode& node = gDrawNode[e.node];
        const RoomRec* rec = gRoomRec.find(node.RecIndex);
        beginElement(f, int16_t(e.count() + 1));
        closedReversed(f, e.v);
        // A room whose record is missing keeps its outline and gets 0 and an empty name, so the
        // columns stay in place.
        field(f, rec ? rec->Flags : 0);
        field(f, rec ? CommonVozurModule::GetPlainText(rec->RoomName) : QString());
        f.newLine();
    }
}

void QSXClass::writeFittings(platform::TextWriter& f, int16_t n)
{
    // Fittings of storey n are on list 3 + n, while rooms are on list n and walls on list 6 + n.
    CollectFittingSegments(int16_t(3 + n), false);
    if (mElement.empty())
        return;
    writeVertices(f);
    for (const Element& e : mElement) {
        const DrawNode& node = gDrawNode[e.node];
        const TateguRec& rec = gTateguRec[node.RecIndex];
        const int16_t dir = node.Code;
        beginElement(f, 2);
        // The order of the two ends carries part of the direction code: 1 and 2 start at the first
        // point, other codes at the second. The side column divides them differently, with 1 and 3
        // on the right.
        const bool startFirst = dir == 1 || dir == 2;
        field(f, e.v[startFirst ? 0 : 1]);
        field(f, e.v[startFirst ? 1 : 0]);
        field(f, fittingTypeName(rec.TypeCode));
        field(f, dir == 1 || dir == 3 ? QStringLiteral("右") : QStringLiteral("左"));
        // Panel count and option marks share one column. Two panels with options 0x13 give "2網シ";
        // bit 0x10 only chooses between two marks and has no effect without bit 0x2.
        QString value = QString::number(rec.PanelCount);
        if (rec.Options & 0x1)
            value += QStringLiteral("網");
        if (rec.Options & 0x2)
            value += (rec.Options & 0x10) ? QStringLiteral("シ") : QStringLiteral("雨");
        if (rec.Options & 0x20)
            value += QStringLiteral("格");
        if (rec.Options & 0x4)
            value += QStringLiteral("庇");
        field(f, value);
        field(f, rec.Width);
        field(f, rec.Height);
        field(f, topHeightOf(rec));
        f.newLine();
    }
}

void QSXClass::writeOpenings(platform::TextWriter& f, int16_t n)
{
    // Openings keep their full length, because the collector shortens fittings only when it is
    // called with false.
    CollectFittingSegments(int16_t(3 + n), true);
    if (mElement.empty())
        return;
    writeVertices(f);
    for (const Element& e : mElement) {
        const DrawNode& node = gDrawNode[e.node];
        const TateguRec& rec = gTateguRec[node.RecIndex];
        beginElement(f, 2);
        field(f, e.v[0]);
        field(f, e.v[1]);
        field(f, QStringLiteral("開口部"));
        // Measured between the plan's own points; the collector has already made sure that both
        // exist.
        field(f, CommonModule::Distance(node.Points[0], node.Points[1]));
        field(f, rec.Height);
        field(f, topHeightOf(rec));
        f.newLine();
    }
}

void QSXClass::writeWalls(platform::TextWriter& f, int16_t n)
{
    CollectWallLines(int16_t(6 + n));
    // Every wall line has its two points.
    std::erase_if(mElement, [](const Element& e) { return e.count() < 2; });
    if (mElement.empty())
        return;
    writeVertices(f);
    for (const Element& e : mElement) {
        const DrawNode& node = gDrawNode[e.node];
        const KabeRec* rec = gKabeRec.find(node.RecIndex);
        // The first two vertices stand for the wall, and its length is measured between them.
        const Vertex& a = mVertex[size_t(e.v[0])];
        const Vertex& b = mVertex[size_t(e.v[1])];
        beginElement(f, 2);
        field(f, e.v[0]);
        field(f, e.v[1]);
        // A wall without a record is written as kind 0 with both heights 0.
        field(f, wallKindName(rec ? rec->LineType : 0));
        field(f, CommonModule::Distance({a.x, a.y}, {b.x, b.y}));
        field(f, rec && rec->Heights1.inRange(0) ? rec->Heights1[0] : 0);
        field(f, rec && rec->Heights2.inRange(0) ? rec->Heights2[0] : 0);
        f.newLine();
    }
}

void QSXClass::writeFurniture(platform::TextWriter& f, int16_t n)
{
    CollectOutlines(n, ObjKind::Bihin);
    std::erase_if(mElement, [](const Element& e) { return e.count() < 2; });
    if (mElement.empty())
        return;
    writeVertices(f);
    for (const Element& e : mElement) {
        const int16_t code = gDrawNode[e.node].Code;
        // Zeroed beforehand, so the size columns are 0 if the call fills nothing in. The
        // differences below are taken as doubles to avoid integer overflow.
        std::array<int32_t, 4> r{};
        int32_t height = 0;
        BihinModule::GetBihinRect(code, r, height);
        beginElement(f, 2);
        field(f, e.v[0]);
        field(f, e.v[1]);
        field(f, QStringLiteral("家具"));
        field(f, QStringLiteral("右"));
        field(f, BihinModule::GetBihinKindName(code));
        field(f, double(r[2]) - r[0]);
        field(f, double(r[3]) - r[1]);
        field(f, 0);
        f.newLine();
    }
}

// Stair parts are linked into a ring through GroupNext, with GroupHead naming where it starts.
// Each ring is followed once, and its parts are written together, numbered downwards.
void QSXClass::writeStairs(platform::TextWriter& f, int16_t n)
{
    CollectOutlines(n, ObjKind::Kaidan);
    if (mElement.empty())
        return;
    writeVertices(f);
    // Finds the element made from a node, or -1 if the node is not a stair on this storey. The
    // lookup keeps a ring from running into nodes that were not collected.
    auto elementOf = [&](int16_t node) -> int32_t {
        for (size_t i = 0; i < mElement.size(); ++i)
            if (mElement[i].node == node)
                return int32_t(i);
        return -1;
    };
    std::vector<int32_t> written(mElement.size(), 0);   // 0: may start a ring
    const size_t steps = mElement.size();
    for (size_t k = 0; k < mElement.size(); ++k) {
        // Only a part with four corners may begin a ring. Parts already reached through an earlier
        // ring are passed over, so a ring is not written again for each of its members.
        if (written[k] || mElement[k].count() != 4)
            continue;
        const DrawNode& first = gDrawNode[mElement[k].node];
        const int16_t start = first.GroupHead != -1 ? first.GroupHead : mElement[k].node;
        // The last slot is the one being filled, and m counts the parts that are settled.
        std::vector<int32_t> seq(1, -1);
        int32_t m = 0;
        int32_t r = start;
        // The ring ends back at its start; a broken link, a node of no
        // element of this storey or more steps than parts ends it too.
        for (size_t step = 0; step <= steps; ++step) {
            const int32_t el = elementOf(int16_t(r));
            if (el < 0)
                break;
            seq[size_t(m)] = el;
            written[size_t(el)] = 1;
            const DrawNode& node = gDrawNode[r];
            // A part whose first two points coincide does not advance m, so the next part
            // overwrites its slot. It is marked as visited but gets no line.
            const bool differ = node.Points.inRange(1) && !(node.Points[0] == node.Points[1]);
            if (differ) {
                ++m;
                seq.push_back(-1);
            }
            r = node.GroupNext;
            if (r == start || !IsNodeIndex(r))
                break;
        }
        // The first part keeps its place and the others are turned round: A, B, C, D becomes A, D,
        // C, B. With m = 2 there is only one part after the first and nothing to turn.
        if (m > 2)
            std::reverse(seq.begin() + 1, seq.begin() + m);
        for (int32_t t = 0; t < m; ++t) {
            const Element& e = mElement[size_t(seq[size_t(t)])];
            const DrawNode& node = gDrawNode[e.node];
            const KaidanRec* rec = gKaidanRec.find(node.RecIndex);
            beginElement(f, 4);
            // Four fields are written whatever the part's own point count, to match the 4
            // announced above; missing corners are filled with 0.
            for (int16_t i = 0; i < 4; ++i)
                field(f, i < e.count() ? e.v[size_t(i)] : 0);
            field(f, QStringLiteral("階段"));
            field(f, QStringLiteral("右"));
            const QString name = stairPartName(int16_t(node.Code & 0xF));
            if (!name.isEmpty())
                field(f, name);
            // Counts down to 1, so of four parts the first line carries 4.
            field(f, m - t);
            field(f, rec ? rec->Width : 0);
            field(f, 0);
            field(f, 0);
            field(f, rec ? rec->Steps : 0);
            // Code packs two things: the low four bits choose the part name and bit 0x10 gives
            // this last column.
            field(f, (node.Code & 0x10) ? 1 : 0);
            f.newLine();
        }
    }
}

void QSXClass::writeRoofs(platform::TextWriter& f, int16_t n)
{
    // The perimeter has to be collected first, since CollectOutlines clears the tables and the
    // roof pieces are then added behind it.
    CollectOutlines(int16_t(6 + n), ObjKind::Gaisyu);
    ForEachOnList(13, [&](int16_t k) {
        const DrawNode& node = gDrawNode[k];
        if (IsKindOf(node, ObjKind::YanePlane) && node.Code == n)
            AddRoofPiece(k, n);
    });
    if (mElement.empty())
        return;
    writeVertices(f);
    for (size_t i = 0; i < mElement.size(); ++i) {
        const Element& e = mElement[i];
        beginElement(f, int16_t(e.count() + 1));
        closedReversed(f, e.v);
        // The first line also tells how many element lines follow. With one perimeter loop and
        // four pieces it carries 4.
        if (i == 0) {
            field(f, QStringLiteral("屋根ゾーン"));
            field(f, double(mElement.size() - 1));
        } else {
            field(f, QStringLiteral("屋根ポリゴン"));
        }
        f.newLine();
    }
}

void QSXClass::writeDormers(platform::TextWriter& f, int16_t n)
{
    // Dormers of all storeys are on list 12, and Code holds the storey they belong to.
    CollectOutlinesOfCode(12, ObjKind::Douma, n);
    std::erase_if(mElement, [](const Element& e) { return e.count() < 2; });
    if (mElement.empty())
        return;
    writeVertices(f);
    for (const Element& e : mElement) {
        const DoumaRec* rec = gDoumaRec.find(gDrawNode[e.node].RecIndex);
        // A dormer without its record is left out, although its vertices have already been
        // written.
        if (!rec)
            continue;
        beginElement(f, 2);
        field(f, e.v[0]);
        field(f, e.v[1]);
        field(f, QStringLiteral("ドーマ"));
        field(f, QStringLiteral("右"));
        field(f, rec->DoumaType != 0 ? QStringLiteral("五角") : QStringLiteral("三角"));
        f.printText(QString(kTab));
        // Goes through printSingle because field() would widen the value to a double. The tab
        // therefore has to be written by hand.
        f.printSingle(rec->Single2);
        field(f, rec->Value3);
        field(f, rec->Value2);
        f.newLine();
    }
}

// ---- site and design outline -----------------------------------------------------

bool QSXClass::WriteSiteFile(platform::TextWriter& f)
{
    // Gathers lines from the site sheet and the layout part into the shared edge list, then writes
    // each run of edges with the same tag as one polygon. No edges means no lines at all.
    const int16_t sheet = ShikichiModule::FindShikichiSheet();
    if (sheet < 0)
        return false;
    const int16_t previous = CADModule::SelectPart(sheet);
    GaisyuModule::InitEdgeList();
    // Frees the edge list and selects the earlier part again on each way out, including an
    // exception thrown by one of the calls below.
    struct Restore {
        int16_t part;
        ~Restore()
        {
            GaisyuModule::FreeEdgeList();
            CADModule::SelectPart(part);
        }
    } restore{previous};

    auto addLine = [](int16_t entry, int16_t tag, bool sidesOnly) {
        int16_t type = 0, flags = 0, part = -1;
        int32_t rec = 0;
        const int16_t word = CADModule::GetElementEntry(entry, type, rec, flags, part);
        if (type != CADModule::kCadEntryLine || !CADModule::gCadLine.inRange(rec))
            return;
        // For site triangles only entries whose word is 1 or 2 count as sides; other lines in the
        // group are ignored.
        if (sidesOnly && word != 1 && word != 2)
            return;
        const CADModule::CadLineRec& l = CADModule::gCadLine[rec];
        GaisyuModule::AddEdge({l.x1, l.y1}, {l.x2, l.y2}, tag);
    };
    auto members = [](int16_t g, int16_t& first, int16_t& size) {
        int16_t levels = 1, part = -1;
        CADModule::GetGroupRangeInPart(g, first, size, levels, part);
    };

    // Site triangles of the site sheet.
    int16_t start = 0;
    for (int16_t guard = 0; guard < 32767; ++guard) {
        int16_t part = -1;
        const int16_t g = CADModule::FindGroupById(9, 0, 0, start, part);
        if (g < 0)
            break;
        int16_t first = 0, size = 0;
        members(g, first, size);
        // Starts one entry after the group's first, so the first entry itself is never taken as a
        // line.
        for (int32_t i = first + 1; i < int32_t(first) + size; ++i)
            addLine(int16_t(i), g, true);
        // Continues behind the group just read. For g = 10 with first = 10 and size = 4 the search
        // goes on at 14; with size 0 it goes on at 11, so it moves forward in either case.
        start = int16_t(std::max<int32_t>(g + 1, int32_t(first) + size));
    }
    // Remembers where the site sheet's edges end. Tags are group numbers within their own part, so
    // the same tag on both sides of this mark can mean two different groups.
    const int16_t c = GaisyuModule::GetEdgeCount();

    // Zones of the layout part.
    const int16_t layout = CADModule::FindPart(QStringLiteral("配置図"));
    if (layout >= 0) {
        CADModule::SelectPart(layout);
        for (int16_t word : {int16_t(1), int16_t(2)}) {
            int16_t part = -1;
            const int16_t g = CADModule::FindGroupById(word, 0, 0, 0, part);
            if (g < 0)
                continue;
            int16_t first = 0, size = 0;
            members(g, first, size);
            for (int32_t i = first + 1; i < int32_t(first) + size; ++i)
                addLine(int16_t(i), g, false);
        }
    }
    const int16_t count = GaisyuModule::GetEdgeCount();
    if (count <= 0)
        return false;

    ResetTables();
    struct SiteEdge {
        int16_t a, b, tag;
    };
    std::vector<SiteEdge> edges;
    for (int16_t k = 0; k < count; ++k) {
        PlanPoint p, q;
        int16_t tag = 0;
        if (!GaisyuModule::GetEdge(k, p, q, tag))
            continue;
        const int16_t a = FindOrAddVertex(p.x, 0, p.y);
        const int16_t b = FindOrAddVertex(q.x, 0, q.y);
        edges.push_back({a, b, tag});
    }
    writeVertices(f);

    // GetElementGroup is asked about tags of the selected part, so the site sheet is selected
    // again for the first runs.
    CADModule::SelectPart(sheet);
    size_t runStart = 0;
    auto writeRun = [&](size_t from, size_t to) {
        const int16_t G = CADModule::GetElementGroup(edges[from].tag);
        const int32_t K = int32_t(to - from);
        if (G == 1 || G == 2) {
            beginElement(f, int16_t(K));
            // Decrements inside the test, because an unsigned index could not fall below a from of
            // 0. The start point of each edge is enough, as the following edge begins where this
            // one ends.
            for (size_t i = to; i-- > from;)
                field(f, edges[i].a);
            field(f, G == 1 ? QStringLiteral("敷地ゾーン") : QStringLiteral("後退ゾーン"));
            f.newLine();
        } else if (G == 9 && K == 3) {
            beginElement(f, 3);
            for (size_t i = from; i < to; ++i)
                field(f, edges[i].a);
            field(f, QStringLiteral("敷地ポリゴン"));
            f.newLine();
        }
    };
    // Runs one step past the last edge to write the final run; end is tested first, so no tag is
    // read beyond the list. Tags 5, 5, 5, 9, 9, 9, 9 give the runs 0 to 2 and 3 to 6.
    for (size_t k = 1; k <= edges.size(); ++k) {
        const bool end = k == edges.size();
        if (end || edges[k].tag != edges[runStart].tag || int32_t(k) == c) {
            writeRun(runStart, k);
            // The switch comes after writeRun, because the run that ends here still belongs to the
            // site sheet.
            if (!end && int32_t(k) == c && layout >= 0)
                CADModule::SelectPart(layout);
            runStart = k;
        }
    }
    return true;
}

void QSXClass::writeOutline(platform::TextWriter& f)
{
    auto line = [&](const char* key, double value, bool single = false) {
        f.printText(QLatin1String(key));
        f.printText(QString(kTab));
        if (single)
            f.printSingle(float(value));
        else
            f.printNumber(value);
        f.newLine();
    };
    auto text = [&](const char* key, const QString& value) {
        f.printText(QLatin1String(key));
        f.printText(QString(kTab));
        f.printText(value);
        f.newLine();
    };
    // Valid only after the room files have been written; it is 0 when no storey has a room.
    line("kaisuu", mStoreys);
    line("noki1", double(gGaiyou.Siyou[4]));
    line("noki2", double(gGaiyou.Siyou[3]));
    line("noki3", double(gGaiyou.Siyou[2]));
    line("kiso", double(gGaiyou.Siyou[5]));
    line("nokinode", double(gGaiyou.Siyou[1]));
    line("kabeatu", gKabeAtu[0]);
    line("dousasi", gGaiyou.Gaiheki[1]);
    line("douHeight", gGaiyou.Gaiheki[0]);
    text("koujiname", gGaiyou.Text[0]);
    text("kentikuba", gGaiyou.Text[1]);
    line("module", gModule);

    // Looked up, not made: without its definition no north mark is drawn.
    const BihinDef* def = gBihinDef.find(BihinModule::FindBihinDefByName(QStringLiteral("方位マーク")));
    if (!def)
        return;
    const int16_t mark = CommonVozurModule::FindObjectOfKindAndCode(11, ObjKind::Bihin, def->Code);
    const DrawNode* node = nodeAt(mark);
    if (!node || !node->Points.inRange(1))
        return;
    const double dx = double(node->Points[1].x) - node->Points[0].x;
    const double dy = double(node->Points[1].y) - node->Points[0].y;
    const double L = std::sqrt(dx * dx + dy * dy);
    // Shorter vectors give no usable direction, and L is the divisor below.
    if (!(L > 0.1))
        return;
    const double pi = 4 * std::atan(1.0);
    const double theta = CommonETCModule::Atan2(dx / L, dy / L);
    const int32_t deg = int32_t(vb::RoundEven(theta * 180 / pi + 90));
    // Brings the sum back below a full turn, so 390 is written as 30.
    line("houi", deg % 360);
}

// ---- files -----------------------------------------------------------------------

QString QSXClass::pathOf(const QString& name) { return gVozurFolder + QLatin1Char('/') + name; }

// Runs a writer into memory and stages the result; nothing touches the disk here. A storey with
// nothing to write still stages an empty file, which replaces the one from an earlier export.
bool QSXClass::writeFile(const QString& name, const std::function<void(platform::TextWriter&)>& body)
{
    mOverflow = false;
    platform::TextWriter f = platform::TextWriter::toMemory();
    try {
        body(f);
    } catch (const vb::RuntimeError&) {
        // The lines written so far stay, as the export goes on.
    }
    // Its vertex numbers would not fit: the file stays empty.
    if (mOverflow)
        mFailures << QStringLiteral("「%1」は頂点が %2 を超えるため空のファイルにしました。").arg(pathOf(name)).arg(kMaxVertices);
    mStaged.push_back({name, mOverflow ? QByteArray() : f.data(), false});
    return !mOverflow;
}

bool QSXClass::commitFiles()
{
    // Every file goes to a temporary name first; only when all of them are
    // on the disk are they renamed into place together, so the converter
    // finds either the old set or the new one, never a mix.
    std::vector<std::unique_ptr<platform::SafeFile>> files;
    // Plain pointers for commitTogether, in staging order; the files vector owns the objects and
    // must outlive the call.
    std::vector<platform::SafeFile*> list;
    const auto failed = [&](const QString& path, int error) {
        mFailures << QStringLiteral("「%1」を書き込めませんでした。%2\n前回のファイルはそのまま残っています。")
                         .arg(path, vb::errorDescription(error));
        return false;
    };
    for (const Staged& st : mStaged) {
        if (st.remove)
            continue;
        auto f = std::make_unique<platform::SafeFile>(pathOf(st.name));
        try {
            f->create();
            f->writeAll(st.bytes);
        } catch (const vb::RuntimeError& e) {
            return failed(pathOf(st.name), e.number());
        }
        list.push_back(f.get());
        files.push_back(std::move(f));
    }
    // Names the file that could not be put in place. If none was recorded, the message gives the
    // folder instead.
    platform::SafeFile* stopped = nullptr;
    try {
        platform::SafeFile::commitTogether(list, &stopped);
    } catch (const vb::RuntimeError& e) {
        return failed(stopped ? stopped->targetPath() : gVozurFolder, e.number());
    }
    // Old pictures are removed only after the rename has succeeded, so a failed export leaves the
    // earlier set complete.
    for (const Staged& st : mStaged)
        if (st.remove)
            QFile::remove(pathOf(st.name));
    return true;
}

// Runs the whole export and reports the outcome through Done. A file emptied for too many vertices
// makes the result false but does not hold back the others, while a picture that could not be
// encoded stops the commit.
void QSXClass::WriteSRS()
{
    if (Begin)
        Begin();
    const int pointer = platform::screenMousePointer();
    platform::setScreenMousePointer(kHourglass);
    bool ok = true;
    mStaged.clear();
    mFailures.clear();
    try {
        CommonVozurModule::RebuildDerivedObjects();
    } catch (const vb::RuntimeError&) {
    }
    bool imagesMade = true;
    if (mPrevMode) {
        // The call stands before the flag, so the remaining storeys are still tried after one has
        // failed. The text files below are handled the same way.
        for (int16_t n = 1; n <= 3; ++n)
            imagesMade = writeFloorImage(n) && imagesMade;
    }
    ok = imagesMade;
    using Writer = void (QSXClass::*)(platform::TextWriter&, int16_t);
    struct Category {
        const char* prefix;
        Writer write;
    };
    static const std::array<Category, 8> categories{{{"heya", &QSXClass::writeRooms},
                                                     {"tategu", &QSXClass::writeFittings},
                                                     {"kaikou", &QSXClass::writeOpenings},
                                                     {"kabe", &QSXClass::writeWalls},
                                                     {"kagu", &QSXClass::writeFurniture},
                                                     {"kaidan", &QSXClass::writeStairs},
                                                     {"yane", &QSXClass::writeRoofs},
                                                     {"do-ma", &QSXClass::writeDormers}}};
    // Cleared here because writeRooms leaves it alone on a storey without rooms, and the value of
    // an earlier export would remain.
    mStoreys = 0;
    int16_t percent = 0;
    for (const Category& c : categories) {
        for (int16_t n = 1; n <= 3; ++n) {
            const QString name = QLatin1String(c.prefix) + QString::number(n) + QStringLiteral(".qsx");
            ok = writeFile(name, [&](platform::TextWriter& f) { (this->*c.write)(f, n); }) && ok;
        }
        // Eight categories bring this to 80; the site file and the general data add the last two
        // steps.
        percent = int16_t(percent + 10);
        if (Progress)
            Progress(percent);
    }
    ok = writeFile(QStringLiteral("shikiti.qsx"), [&](platform::TextWriter& f) { WriteSiteFile(f); }) && ok;
    percent = 90;
    if (Progress)
        Progress(percent);
    ok = writeFile(QStringLiteral("gaiyou.qsx"), [&](platform::TextWriter& f) { writeOutline(f); }) && ok;
    percent = 100;
    if (Progress)
        Progress(percent);
    // A set without its pictures is not written either.
    ok = imagesMade && commitFiles() && ok;
    // The staged bytes are no longer needed, whether or not the commit succeeded. mFailures is
    // kept so that its messages can still be read.
    mStaged.clear();
    ResetTables();
    platform::setScreenMousePointer(pointer);
    if (Done)
        Done(ok);
}

// ---- plan images -----------------------------------------------------------------

void QSXClass::DrawFloorImage(int16_t n, float q)
{
    // Cleared first, so each early return below leaves a null image, which writeFloorImage takes
    // as no picture.
    mImage = QImage();
    if (n < 1 || n > 3)
        return;
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    // The storey's own three lists and list 11, which is shared by all storeys.
    const std::array<int16_t, 4> lists{n, int16_t(n + 3), int16_t(n + 6), 11};
    CommonVozurModule::GetPlanExtent(lists.data(), int16_t(lists.size()), mn, mx);
    // A storey with nothing drawn has no picture.
    if (mn.x > mx.x || mn.y > mx.y)
        return;
    // Leaves a margin of 2500 on every side of the drawn extent.
    const double left = double(mn.x) - 2500, top = double(mn.y) - 2500;
    const double wMm = double(mx.x) + 2500 - left, hMm = double(mx.y) + 2500 - top;
    constexpr double kTwipsPerCm = 567.0, kTwipsPerPixel = 15.0;   // 96 dpi
    auto pixels = [&](double mm) {
        // One metre of plan becomes one centimetre of picture. 10000 mm give 5670 twips, which are
        // 378 pixels at q = 1.
        const double twips = vb::RoundEven(mm / 1000 * kTwipsPerCm);
        return vb::RoundEven(vb::RoundEven(twips / kTwipsPerPixel) * q);
    };
    double w = pixels(wMm), h = pixels(hMm);
    if (w > 2048) {
        // The height has to be computed before w is overwritten, since it needs the old ratio. An
        // image of 4096 by 1024 becomes 2048 by 512.
        h = vb::RoundEven(h / w * 2048);
        w = 2048;
    }
    if (h > 2048) {
        w = vb::RoundEven(w / h * 2048);
        h = 2048;
    }
    // A very long and thin plan can round to no pixels on its short side.
    if (w < 1 || h < 1)
        return;

    QImage image(int(w), int(h), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Drawing depends on these program-wide values, so they are saved here and put back below. The
    // error from DrawPlan is caught for the same reason: escaping, it would leave the screen with
    // the picture's scale.
    const double viewX = gViewScaleX, viewY = gViewScaleY;
    const int16_t sunpou = gDispSunpou;
    const int32_t scale = gSheetPlanScale;
    {
        platform::ImageCanvas canvas(&image, 96.0);
        canvas.setBackColor(0xFFFFFF);
        // The canvas is set up in plan millimetres, so plan coordinates can be drawn without
        // conversion.
        canvas.setScaleWidth(wMm);
        canvas.setScaleHeight(hMm);
        canvas.setScaleLeft(left);
        canvas.setScaleTop(top);
        // The width of one pixel in plan units, taken after the scale has been set because it
        // depends on it.
        gViewScaleX = canvas.ScaleX(1, platform::vbPixels, platform::vbUser);
        gViewScaleY = canvas.ScaleY(1, platform::vbPixels, platform::vbUser);
        gSheetPlanScale = 1000;
        gDispSunpou = mDispSunpou;
        platform::StdFont font;
        font.Name = QStringLiteral("ＭＳ ゴシック");
        font.Size = vb::CInt(gViewScaleY * 9);
        canvas.setFont(font);
        const float kx = float(0.567 * canvas.ScaleWidth() / canvas.Width());
        try {
            // Storeys count from 1 here and from 0 in DrawPlan.
            PrinterModule::DrawPlan(canvas, int16_t(n - 1), kx, -1);
        } catch (const vb::RuntimeError&) {
        }
    }
    gViewScaleX = viewX;
    gViewScaleY = viewY;
    gDispSunpou = sunpou;
    gSheetPlanScale = scale;
    mImage = image;
}

bool QSXClass::writeFloorImage(int16_t n)
{
    const QString name = QString::number(n) + QStringLiteral("F.jpg");
    try {
        DrawFloorImage(n, 1.0f);
    } catch (const vb::RuntimeError&) {
        mImage = QImage();
    }
    if (mImage.isNull()) {
        // No picture for an empty storey: an old one would not match.
        mStaged.push_back({name, QByteArray(), true});
        return true;
    }
    QImage rgb = mImage.convertToFormat(QImage::Format_RGB888);
    mImage = QImage();
    // 96 dots per inch are 3779.5 per metre, rounded to 3780.
    const int dpm = int(96 / 0.0254 + 0.5);
    rgb.setDotsPerMeterX(dpm);
    rgb.setDotsPerMeterY(dpm);
    QByteArray bytes;
    QString why;
    // On failure nothing is staged for this storey, and the false returned makes WriteSRS give up
    // the whole set.
    if (!platform::EncodeImage(rgb, name, platform::ImageFormat::Jpeg, platform::JpegQualityFromLeadFactor(30), bytes,
                               &why)) {
        mFailures << QStringLiteral("「%1」を作れませんでした。%2").arg(pathOf(name), why);
        return false;
    }
    mStaged.push_back({name, bytes, false});
    return true;
}
