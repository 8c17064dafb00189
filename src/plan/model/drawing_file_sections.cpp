/*
 * Converts the sections of a drawing file to and from the global tables of the plan model. A
 * section's tag picks the routine, and a false result tells the caller that the tag is not handled
 * there. Most sizes in the file are upper indexes, so n stands for n + 1 records, while 0 often
 * stands for none at all. Before an array is sized, the bytes left in the file are usually checked
 * against a smallest record size. Some readers build a local table and move it in when complete,
 * others fill the globals directly, so a load that throws can leave a mixture.
 */
#include "plan/model/drawing_file_sections.h"

#include <algorithm>

#include "model3d/store/face_marks.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/file_io.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/design_outline.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "platform/io/binstream.h"
#include "platform/vb/error.h"

using platform::BinaryReader;
using platform::BinaryWriter;

std::array<float, 4> gExtraSingles{};
QString gHafuSetting;
QString gToiSetting;
int16_t gNoDrawMune = 0;
int32_t gExtraLongA = 0;
int32_t gExtraLongB = 0;
QString gExtraTextA;
QString gExtraTextB;


QString gWallPartsFile;

vb::Array<BukkenSheetRow> gBukkenSheet(0);
// An upper index and not a number of rows: 0 stands for the single row 0, which is the size the
// table starts with.
int16_t gBukkenSheetCount = 0;


// One slot for each tag from 0 to 82. The array is static, so a returned reference stays valid for
// the whole run.
KeptSection& KeptSectionOf(int16_t tag)
{
    static KeptSection sections[83];
    if (tag < 0 || tag > 82)
        throw vb::RuntimeError(vb::ErrSubscript);
    return sections[tag];
}

namespace DrawingFileSections {
namespace {

// Bad counts and headers are reported with VB's error for reading past the end of a file, not with
// one of their own.
[[noreturn]] void damaged() { throw vb::RuntimeError(vb::ErrInputPastEnd); }

// An upper index read from the file: never negative, and the records behind
// it must fit in what is left of the file.
int16_t readUpper(BinaryReader& in) 
{
    const int16_t u = in.readInteger();
    if (u < 0)
        damaged();
    return u;
}

// A point takes 8 bytes, two Longs with x first, which is the size readPoints gives to
// ReadListCount.
PlanPoint readPoint(BinaryReader& in)
{
    PlanPoint p;
    p.x = in.readLong();
    p.y = in.readLong();
    return p;
}

void writePoint(BinaryWriter& out, PlanPoint p)
{
    out.writeLong(p.x);
    out.writeLong(p.y);
}

// ---- lists that are fields of records ----------------------------------------
void readPoints(BinaryReader& in, PointArray& a)
{
    // n is a count, while redim takes an upper index: 5 points need redim(4), and a list that was
    // never sized gives redim(-1), which leaves no elements.
    const int32_t n = ReadListCount(in, 8);
    a.redim(n - 1);
    for (int32_t i = 0; i < n; ++i)
        a[i] = readPoint(in);
}

void writePoints(BinaryWriter& out, const PointArray& a)
{
    WriteListHeader(out, qsizetype(a.size()));
    for (const PlanPoint& p : a)
        writePoint(out, p);
}

// bytesEach is the smallest size one element can have in the file. ReadListCount uses it to refuse
// a count that the rest of the file cannot hold, before the array is sized. Elements of varying
// length, such as texts, may take more.
template <typename T, typename R>
void readList(BinaryReader& in, vb::Array<T>& a, qint64 bytesEach, R readOne)
{
    const int32_t n = ReadListCount(in, bytesEach);
    a.redim(n - 1);
    for (int32_t i = 0; i < n; ++i)
        a[i] = readOne(in);
}

template <typename T, typename W>
void writeList(BinaryWriter& out, const vb::Array<T>& a, W writeOne)
{
    WriteListHeader(out, qsizetype(a.size()));
    for (const T& v : a)
        writeOne(out, v);
}

// The steps for one element that are handed to readList and writeList. The caller adds the byte
// size that fits the step: 4 for Longs, 2 for Integers, and 2 as the minimum for texts.
const auto rdLong = [](BinaryReader& in) { return in.readLong(); };
const auto rdInt = [](BinaryReader& in) { return in.readInteger(); };
const auto rdText = [](BinaryReader& in) { return in.readText(); };
const auto wrLong = [](BinaryWriter& out, int32_t v) { out.writeLong(v); };
const auto wrInt = [](BinaryWriter& out, int16_t v) { out.writeInteger(v); };
const auto wrText = [](BinaryWriter& out, const QString& s) { out.writeText(s); };

// ---- records of the kind tables --------------------------------------------
void io(BinaryReader& in, RoomRec& r)
{
    // The order and width of these reads are the file format. The writer below puts out the same
    // fields in the same order, and a field added, moved or widened in one of the two alone shifts
    // whatever is read after it.
    r.Owner = in.readInteger();
    r.LabelPos = readPoint(in);
    r.Value1 = in.readLong();
    r.Value2 = in.readLong();
    r.LabelText = in.readText();
    r.RoomName = in.readText();
    r.FillStyle = in.readInteger();
    r.LabelMode = in.readInteger();
    r.Color = in.readLong();
    r.RoomId = in.readInteger();
    r.Module = in.readLong();
    // These two measures are Doubles of 8 bytes, while the seven areas and lengths further down
    // are Singles of 4. Reading one as the other would put the rest of the record out of step.
    r.Area = in.readDouble();
    r.Perimeter = in.readDouble();
    r.Value3 = in.readInteger();
    r.Flags = in.readInteger();
    r.SheetId = in.readInteger();
    r.Value4 = in.readInteger();
    r.FloorHeight = in.readInteger();
    r.WallHeight = in.readInteger();
    r.FloorArea = in.readSingle();
    r.FloorAreaDeduction = in.readSingle();
    r.CeilingArea = in.readSingle();
    r.AreaUnderUpper = in.readSingle();
    r.WallArea = in.readSingle();
    r.DeductedArea = in.readSingle();
    r.DeductedLength = in.readSingle();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const RoomRec& r)
{
    out.writeInteger(r.Owner);
    writePoint(out, r.LabelPos);
    out.writeLong(r.Value1);
    out.writeLong(r.Value2);
    out.writeText(r.LabelText);
    out.writeText(r.RoomName);
    out.writeInteger(r.FillStyle);
    out.writeInteger(r.LabelMode);
    out.writeLong(r.Color);
    out.writeInteger(r.RoomId);
    out.writeLong(r.Module);
    out.writeDouble(r.Area);
    out.writeDouble(r.Perimeter);
    out.writeInteger(r.Value3);
    out.writeInteger(r.Flags);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.Value4);
    out.writeInteger(r.FloorHeight);
    out.writeInteger(r.WallHeight);
    out.writeSingle(r.FloorArea);
    out.writeSingle(r.FloorAreaDeduction);
    out.writeSingle(r.CeilingArea);
    out.writeSingle(r.AreaUnderUpper);
    out.writeSingle(r.WallArea);
    out.writeSingle(r.DeductedArea);
    out.writeSingle(r.DeductedLength);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, YanePlaneRec& r)
{
    // Three Integers, three points, three Longs and five Doubles make 6 + 24 + 12 + 40 = 82 bytes,
    // the size given for tag 3 in ReadTableSection.
    r.Owner = in.readInteger();
    r.Value1 = in.readInteger();
    r.EaveStart = readPoint(in);
    r.EaveEnd = readPoint(in);
    r.Point3 = readPoint(in);
    r.BaseHeight = in.readLong();
    r.Pitch = in.readDouble();
    r.PlaneA = in.readDouble();
    r.PlaneB = in.readDouble();
    r.PlaneC = in.readDouble();
    r.PlaneD = in.readDouble();
    r.Value2 = in.readLong();
    r.Value3 = in.readLong();
    r.Value4 = in.readInteger();
}

void io(BinaryWriter& out, const YanePlaneRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.Value1);
    writePoint(out, r.EaveStart);
    writePoint(out, r.EaveEnd);
    writePoint(out, r.Point3);
    out.writeLong(r.BaseHeight);
    out.writeDouble(r.Pitch);
    out.writeDouble(r.PlaneA);
    out.writeDouble(r.PlaneB);
    out.writeDouble(r.PlaneC);
    out.writeDouble(r.PlaneD);
    out.writeLong(r.Value2);
    out.writeLong(r.Value3);
    out.writeInteger(r.Value4);
}

void io(BinaryReader& in, YaneLineRec& r)
{
    // Two Integers, three Longs and a Single make 20 bytes, the size given for tag 5.
    r.Owner = in.readInteger();
    r.LineType = in.readInteger();
    r.Value1 = in.readLong();
    r.Value2 = in.readLong();
    r.Value3 = in.readLong();
    r.Single1 = in.readSingle();
}

void io(BinaryWriter& out, const YaneLineRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.LineType);
    out.writeLong(r.Value1);
    out.writeLong(r.Value2);
    out.writeLong(r.Value3);
    out.writeSingle(r.Single1);
}

void io(BinaryReader& in, DoumaRec& r)
{
    // Five Integers, two Singles and two Longs make 10 + 8 + 8 = 26 bytes, the size given for tag
    // 9.
    r.Owner = in.readInteger();
    r.DoumaType = in.readInteger();
    r.Value1 = in.readInteger();
    r.Single1 = in.readSingle();
    r.Single2 = in.readSingle();
    r.Value2 = in.readLong();
    r.Value3 = in.readLong();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const DoumaRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.DoumaType);
    out.writeInteger(r.Value1);
    out.writeSingle(r.Single1);
    out.writeSingle(r.Single2);
    out.writeLong(r.Value2);
    out.writeLong(r.Value3);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, EntotuRec& r)
{
    r.Owner = in.readInteger();
    r.Size = in.readLong();
    r.Height = in.readLong();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const EntotuRec& r)
{
    out.writeInteger(r.Owner);
    out.writeLong(r.Size);
    out.writeLong(r.Height);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, RoofWindRec& r)
{
    // Four Integers, two Longs and a Single make 20 bytes. The text belonging to this kind is not
    // in the record but in the separate table gRoofWindText, section 75.
    r.Owner = in.readInteger();
    r.Value1 = in.readLong();
    r.Value2 = in.readLong();
    r.Value3 = in.readInteger();
    r.Single1 = in.readSingle();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const RoofWindRec& r)
{
    out.writeInteger(r.Owner);
    out.writeLong(r.Value1);
    out.writeLong(r.Value2);
    out.writeInteger(r.Value3);
    out.writeSingle(r.Single1);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, KabeRec& r)
{
    r.Owner = in.readInteger();
    r.LineType = in.readInteger();
    // Each list has its own header, so the two may differ in length. An unsized list is just a
    // header of 2 bytes, which makes the smallest record 20 + 2 + 2 = 24 bytes, the figure used
    // for tag 73.
    readList(in, r.Heights1, 4, rdLong);
    readList(in, r.Heights2, 4, rdLong);
    r.Single1 = in.readSingle();
    r.Single2 = in.readSingle();
    r.Value1 = in.readLong();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const KabeRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.LineType);
    writeList(out, r.Heights1, wrLong);
    writeList(out, r.Heights2, wrLong);
    out.writeSingle(r.Single1);
    out.writeSingle(r.Single2);
    out.writeLong(r.Value1);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, KaidanRec& r)
{
    // Eight Integers and two Longs make 24 bytes. Width and Depth are Integers here, unlike the
    // Longs of the same names in BihinRec.
    r.Owner = in.readInteger();
    r.CodeCopy = in.readInteger();
    r.Width = in.readInteger();
    r.Depth = in.readInteger();
    r.Steps = in.readInteger();
    r.Flags = in.readInteger();
    r.StartHeight = in.readLong();
    r.EndHeight = in.readLong();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const KaidanRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.CodeCopy);
    out.writeInteger(r.Width);
    out.writeInteger(r.Depth);
    out.writeInteger(r.Steps);
    out.writeInteger(r.Flags);
    out.writeLong(r.StartHeight);
    out.writeLong(r.EndHeight);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, TateguRec& r)
{
    r.Owner = in.readInteger();
    r.TypeCode = in.readInteger();
    r.PanelCount = in.readInteger();
    r.Width = in.readInteger();
    r.MetalFlag = in.readInteger();
    r.Options = in.readInteger();
    // The first of three texts in this record. The other fields take 42 bytes and each text counts
    // for at least 2, so the smallest record is 42 + 6 = 48 bytes, as given for tag 35.
    r.Name = in.readText();
    r.Value1 = in.readInteger();
    r.TopHeight = in.readLong();
    r.Value2 = in.readLong();
    r.SheetId = in.readInteger();
    r.Height = in.readInteger();
    r.EstimateFlag = in.readInteger();
    r.Value3 = in.readInteger();
    r.NamePos = readPoint(in);
    r.NameText = in.readText();
    r.Text2 = in.readText();
    r.Value4 = in.readInteger();
    r.NameDisplay = in.readInteger();
}

void io(BinaryWriter& out, const TateguRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.TypeCode);
    out.writeInteger(r.PanelCount);
    out.writeInteger(r.Width);
    out.writeInteger(r.MetalFlag);
    out.writeInteger(r.Options);
    out.writeText(r.Name);
    out.writeInteger(r.Value1);
    out.writeLong(r.TopHeight);
    out.writeLong(r.Value2);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.Height);
    out.writeInteger(r.EstimateFlag);
    out.writeInteger(r.Value3);
    writePoint(out, r.NamePos);
    out.writeText(r.NameText);
    out.writeText(r.Text2);
    out.writeInteger(r.Value4);
    out.writeInteger(r.NameDisplay);
}

void io(BinaryReader& in, BihinRec& r)
{
    r.Owner = in.readInteger();
    r.Width = in.readLong();
    r.Depth = in.readLong();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const BihinRec& r)
{
    out.writeInteger(r.Owner);
    out.writeLong(r.Width);
    out.writeLong(r.Depth);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, NokiRec& r)
{
    // Two Integers, two Longs and a Single make 16 bytes. Pitch is a Single here but a Double in
    // YanePlaneRec.
    r.Owner = in.readInteger();
    r.NokiHeight = in.readLong();
    r.Pitch = in.readSingle();
    r.Overhang = in.readLong();
    r.PassValue = in.readInteger();
}

void io(BinaryWriter& out, const NokiRec& r)
{
    out.writeInteger(r.Owner);
    out.writeLong(r.NokiHeight);
    out.writeSingle(r.Pitch);
    out.writeLong(r.Overhang);
    out.writeInteger(r.PassValue);
}

void io(BinaryReader& in, BuhinRec& r)
{
    r.Owner = in.readInteger();
    // A text near the front means the fields behind it have no constant offset. With the 2 bytes
    // counted for the text, the smallest record is 60 + 2 = 62 bytes.
    r.PartName = in.readText();
    r.Value1 = in.readInteger();
    r.SheetPart = in.readInteger();
    r.Value2 = in.readInteger();
    r.Point1 = readPoint(in);
    r.Point2 = readPoint(in);
    r.Value3 = in.readLong();
    r.Value4 = in.readLong();
    r.Point3 = readPoint(in);
    r.Point4 = readPoint(in);
    r.Height = in.readLong();
    r.Value5 = in.readLong();
    r.SheetId = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const BuhinRec& r)
{
    out.writeInteger(r.Owner);
    out.writeText(r.PartName);
    out.writeInteger(r.Value1);
    out.writeInteger(r.SheetPart);
    out.writeInteger(r.Value2);
    writePoint(out, r.Point1);
    writePoint(out, r.Point2);
    out.writeLong(r.Value3);
    out.writeLong(r.Value4);
    writePoint(out, r.Point3);
    writePoint(out, r.Point4);
    out.writeLong(r.Height);
    out.writeLong(r.Value5);
    out.writeInteger(r.SheetId);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, SiteRec& r)
{
    r.Owner = in.readInteger();
    r.Pos = readPoint(in);
    r.Height = in.readLong();
    r.BaseHeight = in.readLong();
    r.PlaneA = in.readDouble();
    r.PlaneB = in.readDouble();
    r.PlaneC = in.readDouble();
    r.PlaneD = in.readDouble();
    // Extra has a length set by its type and no count in the file, so changing that length changes
    // the format of section 43.
    for (int16_t& v : r.Extra)
        v = in.readInteger();
    r.EstimateFlag = in.readInteger();
}

void io(BinaryWriter& out, const SiteRec& r)
{
    out.writeInteger(r.Owner);
    writePoint(out, r.Pos);
    out.writeLong(r.Height);
    out.writeLong(r.BaseHeight);
    out.writeDouble(r.PlaneA);
    out.writeDouble(r.PlaneB);
    out.writeDouble(r.PlaneC);
    out.writeDouble(r.PlaneD);
    for (int16_t v : r.Extra)
        out.writeInteger(v);
    out.writeInteger(r.EstimateFlag);
}

void io(BinaryReader& in, SunpouRec& r)
{
    // Three Integers and at least 2 bytes of text make 8, the smallest record of the kind tables.
    r.Owner = in.readInteger();
    r.SizeMode = in.readInteger();
    r.TextRow = in.readInteger();
    r.Text = in.readText();
}

void io(BinaryWriter& out, const SunpouRec& r)
{
    out.writeInteger(r.Owner);
    out.writeInteger(r.SizeMode);
    out.writeInteger(r.TextRow);
    out.writeText(r.Text);
}

// Parallel-table entries.
void io(BinaryReader& in, int16_t& v) { v = in.readInteger(); }
// Lets a table of plain Integers, such as gNodeLayer, go through writeParallel and readParallel
// just like a table of records.
void io(BinaryWriter& out, const int16_t& v) { out.writeInteger(v); }

void io(BinaryReader& in, YaneAttrRec& r)
{
    // Three Longs and an Integer make 14 bytes; the Integer stands third, between the Longs.
    r.Value1 = in.readLong();
    r.Value2 = in.readLong();
    r.Value3 = in.readInteger();
    r.Value4 = in.readLong();
}

void io(BinaryWriter& out, const YaneAttrRec& r)
{
    out.writeLong(r.Value1);
    out.writeLong(r.Value2);
    out.writeInteger(r.Value3);
    out.writeLong(r.Value4);
}

void io(BinaryReader& in, RoofWindTextRec& r)
{
    r.Value1 = in.readInteger();
    r.Text = in.readText();
    r.Value2 = in.readLong();
}

void io(BinaryWriter& out, const RoofWindTextRec& r)
{
    out.writeInteger(r.Value1);
    out.writeText(r.Text);
    out.writeLong(r.Value2);
}

void io(BinaryReader& in, SiteSubRec& r)
{
    // One Integer and five Longs make 22 bytes, the size given for tag 76.
    r.FillFlags = in.readInteger();
    r.BackColor = in.readLong();
    r.FillColor = in.readLong();
    r.Pattern = in.readLong();
    r.Value1 = in.readLong();
    r.Value2 = in.readLong();
}

void io(BinaryWriter& out, const SiteSubRec& r)
{
    out.writeInteger(r.FillFlags);
    out.writeLong(r.BackColor);
    out.writeLong(r.FillColor);
    out.writeLong(r.Pattern);
    out.writeLong(r.Value1);
    out.writeLong(r.Value2);
}

// ---- the kind-record frame ---------------------------------------------------
template <typename T>
void writeKindTable(BinaryWriter& out, const KindTable<T>& t)
{
    out.writeInteger(t.Count);
    out.writeInteger(t.Max);
    out.writeInteger(t.Free);
    // Max 0 stands for a table without records, so the three header Integers are then the whole
    // section. With Max 3, four records follow, for slots 0 to 3.
    if (t.Max == 0)
        return;
    const T empty{};
    for (int32_t i = 0; i <= t.Max; ++i) {
        // The array may be shorter than Max says. The slots it lacks go out as empty records, so
        // the number of records still agrees with the header.
        const T* r = t.find(i);
        io(out, r ? *r : empty);
    }
}

// The templates find the io functions by ordinary lookup at this place in the source. The pair for
// a new record type therefore has to be declared above them, as the existing ones are.
template <typename T>
void readKindTable(BinaryReader& in, KindTable<T>& t, qint64 fixedBytes)
{
    const int16_t count = in.readInteger();
    const int16_t u = readUpper(in);
    const int16_t freeHead = in.readInteger();
    if (count < 0 || freeHead < -1)
        damaged();
    // Done before the table is changed, so a damaged upper index neither alters it nor asks for
    // far too many records. The records themselves are read in place, and an error part way leaves
    // the table partly filled.
    if (u != 0)
        in.requireCount(int64_t(u) + 1, fixedBytes);
    t.Count = count;
    t.Max = u;
    t.Free = freeHead;
    t.Rec.redim(u);
    if (u == 0)
        return;
    for (int32_t i = 0; i <= u; ++i)
        io(in, t.Rec[i]);
}

// ---- parallel tables ---------------------------------------------------------
template <typename T>
void writeParallel(BinaryWriter& out, const vb::Array<T>& a)
{
    // The upper index is stored as an Integer, so it is held to 0 to 32767. With 0 no element
    // follows, and readParallel then sizes one empty slot.
    const int32_t u = std::clamp<int32_t>(a.ubound(), 0, INT16_MAX);
    out.writeInteger(int16_t(u));
    if (u > 0)
        for (int32_t i = 0; i <= u; ++i)
            io(out, a[i]);
}

template <typename T>
void readParallel(BinaryReader& in, vb::Array<T>& a, qint64 bytesEach)
{
    const int16_t u = readUpper(in);
    if (u > 0)
        in.requireCount(int64_t(u) + 1, bytesEach);
    a.redim(u);
    if (u > 0)
        for (int32_t i = 0; i <= u; ++i)
            io(in, a[i]);
}

// ---- settings payloads --------------------------------------------------------
void writeGaiyouNumbers(BinaryWriter& out)
{
    // Seven Singles, 28 bytes, with no count in front. Sections 8 and 27 both contain them.
    for (float v : gGaiyou.Siyou)
        out.writeSingle(v);
}

void readGaiyouNumbers(BinaryReader& in)
{
    for (float& v : gGaiyou.Siyou)
        v = in.readSingle();
}

void writeGrid(BinaryWriter& out)
{
    // gGridCount is used as an upper index, so n + 1 grids are written. The table is first resized
    // to match, which makes the loop put out as many grids as the reader is told to expect.
    const int16_t n = std::max<int16_t>(gGridCount, 0);
    gGridTable.redimPreserve(n);
    out.writeInteger(n);
    out.writeInteger(gCurGrid);
    for (const GridRec& r : gGridTable) {
        out.writeInteger(r.Module);
        out.writeInteger(r.DivCount);
        writeList(out, r.Divs, wrInt);
        out.writeInteger(r.OriginCount);
        writePoints(out, r.Origins);
        out.writeInteger(r.CurDiv);
        out.writeInteger(r.CurOrigin);
    }
}

void readGrid(BinaryReader& in)
{
    const int16_t n = readUpper(in);
    const int16_t cur = in.readInteger();
    in.requireCount(int64_t(n) + 1, 12);
    // Filled separately and moved in at the end, so a read error leaves the grids in use as they
    // were.
    vb::Array<GridRec> table(n);
    for (GridRec& r : table) {
        r.Module = in.readInteger();
        r.DivCount = in.readInteger();
        readList(in, r.Divs, 2, rdInt);
        r.OriginCount = in.readInteger();
        readPoints(in, r.Origins);
        r.CurDiv = in.readInteger();
        r.CurOrigin = in.readInteger();
    }
    gGridTable = std::move(table);
    gGridCount = n;
    // A current grid outside 0 to n - 1 falls back to 0. With n = 3, a stored 3 becomes 0 and a
    // stored 2 stays.
    gCurGrid = (cur >= n || cur < 0) ? int16_t(0) : cur;
}

void writeSheetRows(BinaryWriter& out)
{
    const int16_t n = std::max<int16_t>(gBukkenSheetCount, 0);
    gBukkenSheet.redimPreserve(n);
    // The upper index goes out twice, followed by a list header with the number of rows: for n = 4
    // that is 4, 4 and a count of 5. readSheetRows refuses a section in which the three disagree.
    out.writeInteger(n);
    out.writeInteger(n);
    WriteListHeader(out, qsizetype(n) + 1);
    for (const BukkenSheetRow& r : gBukkenSheet) {
        out.writeInteger(r.Kind);
        out.writeInteger(r.SheetNo);
        out.writeInteger(r.SheetId);
        out.writeText(r.SheetName);
        out.writeInteger(r.SheetAttr);
        out.writeInteger(r.BuiId);
        out.writeLong(r.BuzaiId);
        out.writeSingle(r.Quantity);
        out.writeText(r.Formula);
    }
}

void readSheetRows(BinaryReader& in)
{
    const int16_t n = readUpper(in);
    const int16_t n2 = in.readInteger();
    // The smallest row has five Integers, a Long, a Single and two texts of at least 2 bytes: 10 +
    // 4 + 4 + 4 = 22.
    const int32_t rows = ReadListCount(in, 22);
    if (n2 != n || rows != int32_t(n) + 1)
        damaged();
    vb::Array<BukkenSheetRow> table(n);
    for (BukkenSheetRow& r : table) {
        r.Kind = in.readInteger();
        r.SheetNo = in.readInteger();
        r.SheetId = in.readInteger();
        r.SheetName = in.readText();
        r.SheetAttr = in.readInteger();
        r.BuiId = in.readInteger();
        r.BuzaiId = in.readLong();
        r.Quantity = in.readSingle();
        r.Formula = in.readText();
    }
    gBukkenSheet = std::move(table);
    gBukkenSheetCount = n;
}

void writeTextureTable(BinaryWriter& out)
{
    const int16_t n = std::max<int16_t>(gTextureCount, 0);
    out.writeInteger(n);
    if (n == 0)
        return;   // a count 0 has no texts behind it
    for (int32_t i = 0; i <= n; ++i) {
        // Slots the table lacks are written as empty texts, which keeps to the n + 1 texts
        // announced.
        const QString* s = gTextureTable.find(i);
        out.writeText(s ? *s : QString());
    }
}

void writeAreaTexts(BinaryWriter& out)
{
    // The section has upper index 10 and 11 texts whatever the size of gAreaTexts; missing ones go
    // out empty.
    out.writeInteger(10);
    for (int i = 0; i <= 10; ++i) {
        const QString* s = gAreaTexts.find(i);
        out.writeText(s ? *s : QString());
    }
}

void readAreaTexts(BinaryReader& in)
{
    const int16_t n = readUpper(in);
    in.requireCount(int64_t(n) + 1, 2);
    if (gAreaTexts.ubound() < 10)
        gAreaTexts.redimPreserve(10);
    // A longer list is read to its end, so the reader stands behind the section afterwards, but
    // only slots 0 to 10 are kept. A shorter one, say with upper index 7, gets "0" in slots 8, 9
    // and 10.
    for (int32_t i = 0; i <= n; ++i) {
        QString s = in.readText();
        if (i <= 10)
            gAreaTexts[i] = std::move(s);
    }
    for (int32_t i = n + 1; i <= 10; ++i)
        gAreaTexts[i] = QStringLiteral("0");
}

void writeInitSetting(BinaryWriter& out)
{
    // Upper index 0 is one entry: a list the record has not sized goes as one
    // empty entry, so the two upper indexes, the record's own a and b (0 in a
    // new drawing) and the lists agree.
    InitSettingRec r = gInitSettingRec;
    // The sizing is done on the copy, so writing a file leaves the record in use unchanged.
    if (r.ListA.size() == 0)
        r.ListA.redim(0);
    if (r.Entries.size() == 0)
        r.Entries.redim(0);
    out.writeInteger(int16_t(std::clamp<int32_t>(r.ListA.ubound(), 0, INT16_MAX)));
    out.writeInteger(int16_t(std::clamp<int32_t>(r.Entries.ubound(), 0, INT16_MAX)));
    out.writeText(r.FileName);
    out.writeInteger(r.Kouhou);
    out.writeInteger(r.UpperA);
    writeList(out, r.ListA, wrInt);
    for (int16_t v : r.Values)
        out.writeInteger(v);
    writeList(out, r.Entries, [](BinaryWriter& o, const InitSettingEntry& e) {
        o.writeInteger(e.V1);
        o.writeInteger(e.V2);
        o.writeInteger(e.V3);
        o.writeText(e.Text1);
        o.writeText(e.Text2);
    });
}

void writeInteriorRooms(BinaryWriter& out)
{
    // A record takes 28 bytes: two heights of 2, 4 reserved bytes, 1 byte of flags and 19 reserved
    // bytes. The reserved bytes are carried through, so what a file held there is written back
    // with the next save.
    const int32_t n = std::clamp<int32_t>(gNaikanRooms.ubound(), 0, INT16_MAX);
    out.writeInteger(int16_t(n));
    if (n > 0)
        for (int32_t i = 0; i <= n; ++i) {
            const NaikanRoomRec& r = gNaikanRooms[i];
            out.writeInteger(r.MouldingHeight);
            out.writeInteger(r.SkirtingHeight);
            out.writeBytes(QByteArray(reinterpret_cast<const char*>(r.Reserved4.data()), qsizetype(r.Reserved4.size())));
            out.writeBytes(QByteArray(1, char(r.Flags)));
            out.writeBytes(QByteArray(reinterpret_cast<const char*>(r.Reserved9.data()), qsizetype(r.Reserved9.size())));
        }
}

// One record of recordBytes (28, or 26 in our earlier saves: the first 26
// bytes of the layout, the rest 0).
NaikanRoomRec readInteriorRoom(BinaryReader& in, int recordBytes)
{
    NaikanRoomRec r;
    r.MouldingHeight = in.readInteger();
    r.SkirtingHeight = in.readInteger();
    const QByteArray rest = in.readBytes(recordBytes - 4);
    // A short read has to be refused here, because byteAt would quietly replace the missing bytes
    // with 0.
    if (rest.size() != recordBytes - 4)
        damaged();
    // The argument is an offset in the whole record, while rest begins after the first 4 bytes. In
    // a record of 26 bytes, offsets 26 and 27 lie past its end and give 0.
    const auto byteAt = [&](int at) { return at - 4 < rest.size() ? uint8_t(rest[at - 4]) : uint8_t(0); };
    for (int k = 0; k < 4; ++k)
        r.Reserved4[std::size_t(k)] = byteAt(4 + k);
    r.Flags = byteAt(8);
    for (int k = 0; k < 19; ++k)
        r.Reserved9[std::size_t(k)] = byteAt(9 + k);
    return r;
}

void writeInteriorFixtures(BinaryWriter& out)
{
    const int32_t n = std::clamp<int32_t>(gNaikanBihin.ubound(), 0, INT16_MAX);
    out.writeInteger(int16_t(n));
    if (n > 0)
        for (int32_t i = 0; i <= n; ++i) {
            const NaikanBihinRec& r = gNaikanBihin[i];
            out.writeInteger(r.HeightMode);
            out.writeLong(r.Offset);
            out.writeLong(r.OwnHeight);
            out.writeText(r.Text);
        }
}

int16_t readInteriorFixtures(BinaryReader& in)
{
    const int16_t n = readUpper(in);
    // One fixture takes at least an Integer, two Longs and the 2 bytes of a text, 12 in all. With
    // upper index 0 no record follows the count.
    if (n != 0)
        in.requireCount(int64_t(n) + 1, 12);
    NaikanModule::ResizeFixtureInteriorTable(n);
    if (n != 0)
        for (int32_t i = 0; i <= n; ++i) {
            NaikanBihinRec& r = gNaikanBihin[i];
            r.HeightMode = in.readInteger();
            r.Offset = in.readLong();
            r.OwnHeight = in.readLong();
            r.Text = in.readText();
        }
    return n;
}

void writeInteriorTextures(BinaryWriter& out)
{
    const int32_t n = std::clamp<int32_t>(gNaikanTexName.ubound(), 0, INT16_MAX);
    out.writeInteger(int16_t(n));
    if (n > 0) {
        // The reader takes a single upper index for both lists, so both are brought to the same
        // length before they are written.
        gNaikanTexName.redimPreserve(n);
        gNaikanTexIndex.redimPreserve(n);
        for (const auto& group : gNaikanTexSets)
            for (const QString& s : group)
                out.writeText(s);
        for (const QString& s : gNaikanTexName)
            out.writeText(s);
        for (int16_t v : gNaikanTexIndex)
            out.writeInteger(v);
    }
    const int32_t m = std::clamp<int32_t>(gNaikanEtcTex.ubound(), 0, INT16_MAX);
    // This second upper index is written even when the first one was 0, and the reader relies on
    // finding it.
    out.writeInteger(int16_t(m));
    if (m > 0)
        for (const QString& s : gNaikanEtcTex)
            out.writeText(s);
}

void readTexTable(BinaryReader& in)
{
    // The 42 has to equal the number of texts in gNaikanTexSets, since no count is stored for
    // them. The check asks for at least 84 bytes to be left.
    in.requireCount(42, 2);
    for (auto& group : gNaikanTexSets)
        for (QString& s : group)
            s = in.readText();
}

void readTexNames(BinaryReader& in, int32_t upper)
{
    // Each index costs at least 2 bytes for its name and 2 for its Integer, so an upper index of 9
    // needs 40 bytes. The names all come first and the Integers after them, not in pairs.
    in.requireCount(int64_t(upper) + 1, 4);
    gNaikanTexName.redim(upper);
    gNaikanTexIndex.redim(upper);
    gNaikanTexCount = int16_t(std::clamp<int32_t>(upper, 0, INT16_MAX));
    for (QString& s : gNaikanTexName)
        s = in.readText();
    for (int16_t& v : gNaikanTexIndex)
        v = in.readInteger();
}

void readEtcTex(BinaryReader& in, int16_t m)
{
    if (m < 0)
        damaged();
    // Upper index 0 has no text behind it, so there is nothing to check or read, but the table is
    // still sized to one slot.
    if (m > 0)
        in.requireCount(int64_t(m) + 1, 2);
    gNaikanEtcTex.redim(m);
    gNaikanEtcTexCount = m;
    if (m > 0)
        for (QString& s : gNaikanEtcTex)
            s = in.readText();
}

void readInteriorTextures(BinaryReader& in)
{
    const int16_t n = readUpper(in);
    // With upper index 0 neither the sets nor the names are in the file, and the tables keep what
    // they held.
    if (n > 0) {
        readTexTable(in);
        readTexNames(in, n);
    }
    readEtcTex(in, in.readInteger());
}

} // namespace

// Reads the header of a stored list: the number of dimensions, the count, then the lower bound. A
// list of 3 elements reads as 1, 3, 0. Only lists of one dimension starting at 0 are accepted, and
// a dimension of 0 ends the header after its first Integer.
int32_t ReadListCount(BinaryReader& in, qint64 bytesEach)
{
    const int16_t dims = in.readInteger();
    if (dims == 0)
        return 0;   // a list that was never sized
    if (dims != 1)
        damaged();
    const int32_t count = in.readLong();
    const int32_t lower = in.readLong();
    if (lower != 0 || count < 0)
        damaged();
    // Comes before the return so that callers can size their array with the count straight away.
    in.requireCount(count, bytesEach);
    return count;
}

// An empty list is written like one that was never sized, as a single 0, so the two cannot be told
// apart after reading.
void WriteListHeader(BinaryWriter& out, qsizetype count)
{
    if (count <= 0) {
        out.writeInteger(0);
        return;
    }
    out.writeListHeader(int32_t(count));
}

// Returns the upper index read, or 0 when the section does not have the expected size. Without an
// extent the records are taken to have the present size, and an error is raised if they do not
// fit.
int16_t ReadInteriorRooms(BinaryReader& in, std::optional<qint64> extent)
{
    int recordBytes = NaikanRoomRec::kFileBytes;
    if (extent) {
        // The extent tells the record size: ours, or 26 bytes as this
        // program saved it before. Anything else is no table of ours.
        if (*extent < 2)
            return 0;
        const int16_t n = in.readInteger();
        // The record size follows from the extent. With n = 3 there are 4 records, so 2 + 4 * 28 =
        // 114 bytes means the present size and 2 + 4 * 26 = 106 the shorter one.
        const qint64 records = n > 0 ? qint64(n) + 1 : 0;
        if (n < 0 || (n == 0 && *extent != 2))
            return 0;
        if (*extent == 2 + records * NaikanRoomRec::kFileBytes)
            recordBytes = NaikanRoomRec::kFileBytes;
        else if (*extent == 2 + records * 26)
            recordBytes = 26;
        else
            return 0;
        // The count was read only to work out the record size. Stepping back 2 bytes lets the code
        // below read it again, the same way as without an extent.
        in.seek(in.pos() - 2);
    }
    const int16_t n = readUpper(in);
    if (n != 0)
        in.requireCount(int64_t(n) + 1, recordBytes);
    NaikanModule::ResizeRoomInteriorTables(n);
    if (n != 0)
        for (int32_t i = 0; i <= n; ++i)
            gNaikanRooms[i] = readInteriorRoom(in, recordBytes);
    return n;
}

// ---- node table, draw lists, layers ------------------------------------------
namespace {
void readNode(BinaryReader& in, DrawNode& d)
{
    // The point list comes first and varies in length, so a node's size is known only once it has
    // been read. ReadNodeTable depends on this when it reads up to a position instead of a count.
    readPoints(in, d.Points);
    d.PointCount = in.readInteger();
    d.QueryLink = in.readInteger();
    d.GroupNext = in.readInteger();
    d.GroupHead = in.readInteger();
    d.Next = in.readInteger();
    d.Prev = in.readInteger();
    d.SelectNext = in.readInteger();
    d.List = in.readInteger();
    d.Kind = in.readInteger();
    d.Code = in.readInteger();
    d.Generated = in.readInteger();
    d.RecIndex = in.readInteger();
    d.TempLink = in.readLong();
    d.Source = in.readInteger();
}

void writeNode(BinaryWriter& out, const DrawNode& d)
{
    writePoints(out, d.Points);
    out.writeInteger(d.PointCount);
    out.writeInteger(d.QueryLink);
    out.writeInteger(d.GroupNext);
    out.writeInteger(d.GroupHead);
    out.writeInteger(d.Next);
    out.writeInteger(d.Prev);
    out.writeInteger(d.SelectNext);
    out.writeInteger(d.List);
    out.writeInteger(d.Kind);
    out.writeInteger(d.Code);
    out.writeInteger(d.Generated);
    out.writeInteger(d.RecIndex);
    out.writeLong(d.TempLink);
    out.writeInteger(d.Source);
}

// An unsized point list takes 2 bytes; the thirteen Integers and one Long behind it take 26 + 4 =
// 30.
constexpr qint64 kNodeMinBytes = 2 + 30;
} // namespace

void WriteNodeTable(BinaryWriter& out)
{
    // Unlike a kind table, a node table with upper index 0 still writes its node 0.
    const int16_t u = std::max<int16_t>(gDrawNodeMax, 0);
    out.writeInteger(u);
    const DrawNode empty{};
    for (int32_t i = 0; i <= u; ++i) {
        const DrawNode* d = gDrawNode.find(i);
        writeNode(out, d ? *d : empty);
    }
}

void ReadNodeTable(BinaryReader& in, const SectionTables& t)
{
    const int16_t u = readUpper(in);
    // From 1000 up the stored upper index decides how many nodes are read, and they go straight
    // into gDrawNode. Below that it only gives the local table its first size.
    if (u >= 1000) {
        in.requireCount(int64_t(u) + 1, kNodeMinBytes);
        gDrawNode.redim(u);
        gDrawNodeMax = u;
        for (DrawNode& d : gDrawNode)
            readNode(in, d);
        return;
    }
    // A small table is read up to the next recorded section start.
    const int32_t start = int32_t(std::min<qint64>(in.vbLoc(), INT32_MAX));
    // Positions from vbLoc count from 1, so size + 1 is the place just behind the last byte. It
    // becomes the limit when no section starts before it.
    const qint64 end = std::min<qint64>(FileIOModule::FindNextSectionStart(start, t), in.size() + 1);
    vb::Array<DrawNode> table(u);
    int32_t n = 0;
    while (in.vbLoc() < end) {
        // Indexes up to kNodeLimit are allowed, so the refusal comes only when a node beyond that
        // index would be read.
        if (n > kNodeLimit)
            damaged();   // more nodes than a drawing can hold
        // Grows by 11 slots at a time: when node 11 finds an upper index of 10, the new one is 21.
        // The surplus is cut off after the loop.
        if (table.ubound() < n)
            table.redimPreserve(n + 10);
        readNode(in, table[n]);
        ++n;
    }
    // The last record must end where the next section starts.
    if (end <= in.size() && in.vbLoc() != end)
        damaged();
    table.redimPreserve(n - 1);
    if (n == 0)
        table.redim(0);   // keep one slot, as a reset table has
    gDrawNode = std::move(table);
    gDrawNodeMax = int16_t(std::max(n - 1, 0));
}

void WriteDrawLinks(BinaryWriter& out)
{
    // Upper index 15 announces 16 records, so kDrawListCount has to be 16 for the reader to stay
    // in step.
    out.writeInteger(15);
    for (int i = 0; i < kDrawListCount; ++i) {
        const DrawLink* l = Drawlinks.find(i);
        // A list the table lacks is written with First -1, an empty chain, because 0 would name a
        // real node.
        out.writeInteger(l ? l->First : int16_t(-1));
        out.writeInteger(l ? l->Count : int16_t(0));
    }
}

void ReadDrawLinks(BinaryReader& in)
{
    const int16_t n = readUpper(in);
    in.requireCount(int64_t(n) + 1, 4);
    vb::Array<DrawLink> links(n);
    for (DrawLink& l : links) {
        l.First = in.readInteger();
        l.Count = in.readInteger();
    }
    // Brings the table to lists 0 to 15, whatever upper index the file gave, so a longer one loses
    // its end.
    links.redimPreserve(15);
    for (int32_t i = n; i <= 15; ++i)
        links[i] = DrawLink{};
    Drawlinks = std::move(links);
}

void WriteStoreyLayers(BinaryWriter& out)
{
    // No number of layers is stored. The reader takes four, so the size of gKaiLayers is part of
    // the format.
    for (const KaiLayerRec& k : gKaiLayers) {
        out.writeInteger(k.Count);
        writeList(out, k.Values, wrLong);
        writeList(out, k.Names, wrText);
    }
}

void ReadStoreyLayers(BinaryReader& in)
{
    std::array<KaiLayerRec, 4> layers;
    for (KaiLayerRec& k : layers) {
        k.Count = in.readInteger();
        readList(in, k.Values, 4, rdLong);
        readList(in, k.Names, 2, rdText);
    }
    // Layers 1 to 3 get a fresh slot 0 when they have no entries, so Values[0] exists even if the
    // file held an unsized list. Layer 0 stays as it was read.
    for (int s = 1; s <= 3; ++s)
        if (layers[std::size_t(s)].Count == 0)
            layers[std::size_t(s)].Values.redim(0);
    gKaiLayers = std::move(layers);
}

bool WriteTableSection(BinaryWriter& out, int16_t tag)
{
    // A tag has to name the same table here and in ReadTableSection. For an unknown tag nothing is
    // written, so the caller can offer it to WriteSettingsSection.
    switch (tag) {
    case 2: writeKindTable(out, gRoomRec); break;
    case 3: writeKindTable(out, gYaneRec); break;
    case 5: writeKindTable(out, gYaneLineRec); break;
    case 9: writeKindTable(out, gDoumaRec); break;
    case 10: writeKindTable(out, gEntotuRec); break;
    case 11: writeKindTable(out, gRoofWindRec); break;
    case 25: writeKindTable(out, gKaidanRec); break;
    case 29: writeKindTable(out, gBihinRec); break;
    case 32: writeKindTable(out, gNokiRec); break;
    case 34: writeKindTable(out, gBuhinRec); break;
    case 35: writeKindTable(out, gTateguRec); break;
    case 43: writeKindTable(out, gSiteRec); break;
    case 58: writeKindTable(out, gSunpouRec); break;
    case 73: writeKindTable(out, gKabeRec); break;
    case 68: writeParallel(out, gBihinSub); break;
    case 69: writeParallel(out, gNodeLayer); break;
    case 71: writeParallel(out, gYaneAttrB); break;
    case 72: writeParallel(out, gYaneAttr); break;
    case 75: writeParallel(out, gRoofWindText); break;
    case 76: writeParallel(out, gSiteSub); break;
    default: return false;
    }
    return true;
}

bool ReadTableSection(BinaryReader& in, int16_t tag)
{
    // The number beside each table is a lower bound for one record in the file, counting 2 bytes
    // for a text or an unsized list. It has to be revised when a record's layout changes: too high
    // a figure would refuse good files, and too low a one would let through a count the file
    // cannot hold.
    switch (tag) {
    case 2: readKindTable(in, gRoomRec, 90); break;
    case 3: readKindTable(in, gYaneRec, 82); break;
    case 5: readKindTable(in, gYaneLineRec, 20); break;
    case 9: readKindTable(in, gDoumaRec, 26); break;
    case 10: readKindTable(in, gEntotuRec, 14); break;
    case 11: readKindTable(in, gRoofWindRec, 20); break;
    case 25: readKindTable(in, gKaidanRec, 24); break;
    case 29: readKindTable(in, gBihinRec, 14); break;
    case 32: readKindTable(in, gNokiRec, 16); break;
    case 34: readKindTable(in, gBuhinRec, 62); break;
    case 35: readKindTable(in, gTateguRec, 48); break;
    case 43: readKindTable(in, gSiteRec, 102); break;
    case 58: readKindTable(in, gSunpouRec, 8); break;
    case 73: readKindTable(in, gKabeRec, 24); break;
    case 68: readParallel(in, gBihinSub, 2); break;
    case 69: readParallel(in, gNodeLayer, 2); break;
    case 71: readParallel(in, gYaneAttrB, 14); break;
    case 72: readParallel(in, gYaneAttr, 14); break;
    case 75: readParallel(in, gRoofWindText, 8); break;
    case 76: readParallel(in, gSiteSub, 22); break;
    default: return false;
    }
    return true;
}

// ---- design outline and initial settings -----------------------------------------
void ReadGaiyouShort(BinaryReader& in)
{
    // The short form has 14 of the 16 texts, so Text 14 and 15 keep what they held. It has no
    // Gaiheki values either: section 8 sets them to 0 afterwards, and ReadGaiyouOld reads them
    // from behind this part.
    for (int i = 0; i < 14; ++i)
        gGaiyou.Text[std::size_t(i)] = in.readText();
    readGaiyouNumbers(in);
    for (QString& s : gGaiyou.Gaibu)
        s = in.readText();
    for (int16_t& v : gGaiyou.Tategu)
        v = in.readInteger();
}

void ReadGaiyouOld(BinaryReader& in)
{
    ReadGaiyouShort(in);
    for (int16_t& v : gGaiyou.Gaiheki)
        v = in.readInteger();
}

void ReadGaiyouFull(BinaryReader& in)
{
    // Read into a new record and moved in when complete, so an error leaves the outline untouched.
    // The short form above writes into gGaiyou as it goes.
    GaiyouRec g;
    for (QString& s : g.Text)
        s = in.readText();
    for (float& v : g.Siyou)
        v = in.readSingle();
    for (QString& s : g.Gaibu)
        s = in.readText();
    for (int16_t& v : g.Tategu)
        v = in.readInteger();
    for (int16_t& v : g.Gaiheki)
        v = in.readInteger();
    gGaiyou = std::move(g);
}

void ReadInitSetting(BinaryReader& in)
{
    // Files written before the lists were sized give -1 and unsized lists;
    // the lists carry their own counts either way.
    const int16_t a = in.readInteger();
    const int16_t b = in.readInteger();
    if (a < -1 || b < -1)
        damaged();
    InitSettingRec r;
    r.FileName = in.readText();
    r.Kouhou = in.readInteger();
    r.UpperA = in.readInteger();
    readList(in, r.ListA, 2, rdInt);
    for (int16_t& v : r.Values)
        v = in.readInteger();
    // An entry takes at least 10 bytes: three Integers and two texts of 2 bytes or more.
    readList(in, r.Entries, 10, [](BinaryReader& i) {
        InitSettingEntry e;
        e.V1 = i.readInteger();
        e.V2 = i.readInteger();
        e.V3 = i.readInteger();
        e.Text1 = i.readText();
        e.Text2 = i.readText();
        return e;
    });
    gInitSettingRec = std::move(r);
}

// Finds the length of the name lists by trial. Each try assumes an upper index from n to n + 99,
// reads the lists and looks at what follows; the first length that fits is read again for good. If
// none fits, the directory's position for section 47 is used to step over the rest.
void ReadInteriorTexturesOld(BinaryReader& in, const SectionTables& t)
{
    const int16_t n = readUpper(in);
    if (n > 0)
        readTexTable(in);
    const qint64 p = in.pos();
    // The caller's error mode is remembered, because the tries run with errors switched off and
    // the mode has to be put back before the final read.
    const bool throwing = in.throwOnError();
    int k = 0;
    bool found = false;
    // The lengths of the two name lists are not in the file: try them.
    in.setThrowOnError(false);
    for (; k < 100 && !found; ++k) {
        // Each try starts again at the same position with the failure mark cleared, or a failed
        // read in the last try would count against this one.
        in.seek(p);
        in.clearFailed();
        const int32_t upper = int32_t(n) + k;
        // A longer guess needs more bytes, so once one does not fit, the following ones cannot fit
        // either.
        if (!in.canHold(int64_t(upper) + 1, 4))
            break;
        readTexNames(in, upper);
        const int16_t m = in.readInteger();
        // A guess counts as right when the next upper index is 0 to 9 and the Integer after its
        // texts is -5. With n = 2 and k = 1, for example, four names and four Integers are read
        // before this test.
        if (m >= 0 && m < 10) {
            gNaikanEtcTex.redim(m);
            gNaikanEtcTexCount = m;
            if (m > 0)
                for (QString& s : gNaikanEtcTex)
                    s = in.readText();
            if (in.readInteger() == -5 && !in.failed())
                found = true;
        }
        // Leaves before the loop's ++k runs, so k still belongs to the length that matched.
        // Without it the final read would take one name too many.
        if (found)
            break;
    }
    in.seek(p);
    in.clearFailed();
    in.setThrowOnError(throwing);
    // The tries changed the tables as they went, so the lists are read once more with the matched
    // length. The reader is left just before the -5.
    if (found) {
        readTexNames(in, int32_t(n) + k);
        readEtcTex(in, in.readInteger());
        return;
    }
    // Directory positions count from 1 and in.pos() from 0, hence the - 1. An entry that lies
    // behind the present position or past the end of the file is not used.
    const int32_t* at = t.Directory.find(47);
    if (at && *at >= 1 && *at - 1 >= in.pos() && *at - 1 <= in.size()) {
        in.vbSeek(*at);
        return;
    }
    damaged();
}

// ---- settings sections ----------------------------------------------------------
bool WriteSettingsSection(BinaryWriter& out, int16_t tag)
{
    switch (tag) {
    case 8:
        // Section 8 is the short outline: 14 texts and no Gaiheki. Section 27 holds all the
        // fields, and each form has its matching reader.
        for (int i = 0; i < 14; ++i)
            out.writeText(gGaiyou.Text[std::size_t(i)]);
        writeGaiyouNumbers(out);
        for (const QString& s : gGaiyou.Gaibu)
            out.writeText(s);
        for (int16_t v : gGaiyou.Tategu)
            out.writeInteger(v);
        break;
    case 27:
        for (const QString& s : gGaiyou.Text)
            out.writeText(s);
        writeGaiyouNumbers(out);
        for (const QString& s : gGaiyou.Gaibu)
            out.writeText(s);
        for (int16_t v : gGaiyou.Tategu)
            out.writeInteger(v);
        for (int16_t v : gGaiyou.Gaiheki)
            out.writeInteger(v);
        break;
    case 13: writeGrid(out); break;
    case 15: writeSheetRows(out); break;
    case 22: out.writeSingle(gNorthAngle); break;
    case 24: writeTextureTable(out); break;
    case 36: writeAreaTexts(out); break;
    case 38: out.writeInteger(gGaiyouFlag); break;
    case 39: writeInitSetting(out); break;
    case 53: writeInteriorRooms(out); break;
    case 54: writeInteriorFixtures(out); break;
    // This text fills a field with a set size of 80, and the reader must ask for the same 80.
    case 59: out.writeFixedText(gWallPartsFile, 80); break;
    case 60: writeInteriorTextures(out); break;
    case 67: TDMarkModule::WriteMarks(out); break;
    case 74: FileIOModule::WriteExtraSettings(out); break;
    default: return false;
    }
    return true;
}

bool ReadSettingsSection(BinaryReader& in, int16_t tag, ReadState& st)
{
    // Tags 53 and 67 are written above but answer false here. The interior rooms are read by
    // ReadInteriorRooms, which can take the section's extent.
    switch (tag) {
    case 8:
        ReadGaiyouShort(in);
        // The short form carries no Gaiheki, so values from the drawing open before are cleared
        // here.
        gGaiyou.Gaiheki = {0, 0, 0};
        break;
    case 27: ReadGaiyouFull(in); break;
    case 13: readGrid(in); break;
    case 15: readSheetRows(in); break;
    case 22: gNorthAngle = in.readSingle(); break;
    // The count is read here and passed on, so ReadTextureTable starts at the first text.
    case 24: CommonETCModule::ReadTextureTable(in, readUpper(in)); break;
    case 36: readAreaTexts(in); break;
    case 38: gGaiyouFlag = in.readInteger(); break;
    case 39: ReadInitSetting(in); break;
    // The upper index is handed back through the state, so the caller can use it after the section
    // has been read.
    case 54: st.InteriorFixtureCount = readInteriorFixtures(in); break;
    case 59: gWallPartsFile = in.readFixedText(80); break;
    case 60: readInteriorTextures(in); break;
    case 74: FileIOModule::ReadExtraSettings(in); break;
    default: return false;
    }
    return true;
}

} // namespace DrawingFileSections

namespace CommonETCModule {

void ReadTextureTable(BinaryReader& in, int16_t n)
{
    if (n < 0)
        throw vb::RuntimeError(vb::ErrInputPastEnd);
    // The table has at least upper index 31, which guarantees the slots 27 and 30 used at the end.
    // A section with n = 12 gives 31 and one with n = 40 gives 40.
    const int16_t count = n <= 30 ? int16_t(31) : n;
    if (n != 0)
        in.requireCount(int64_t(n) + 1, 2);
    gTextureCount = count;
    // Slots above n keep the texts they had, since the resize preserves them and the loop stops at
    // n.
    gTextureTable.redimPreserve(count);
    if (n != 0) {
        // Every text of the section is kept, the one at index n included, so
        // a table survives a round trip slot for slot.
        for (int32_t i = 0; i <= n; ++i)
            gTextureTable[i] = in.readText();
    }
    // An empty slot 30 takes over the text of slot 27. This has to come after the loop, which may
    // fill either of them.
    if (gTextureTable[30].isEmpty())
        gTextureTable[30] = gTextureTable[27];
}

} // namespace CommonETCModule
