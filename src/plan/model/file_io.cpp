#include "plan/model/file_io.h"
#include "plan/model/undo.h"

#include <algorithm>
#include <optional>
#include <new>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "plan/polygons/edge_list.h"
#include "plan/model/gaiyo.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/hojyo_lines.h"
#include "plan/model/design_outline.h"
#include "plan/model/naikan_tables.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/td_mark_module.h"
#include "model3d/store/model_access.h"
#include "model3d/store/texture_maps.h"
#include "sheets/document/cad_module.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "program/settings_files.h"
#include "plan/model/storey_levels.h"
#include "platform/draw/fonts.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

using platform::BinaryReader;
using platform::BinaryWriter;
using DrawingFileSections::ReadState;

int16_t gFileFlags = -1;
int16_t gOmitSheetSection = 0;

namespace {

[[noreturn]] void damaged() { throw vb::RuntimeError(vb::ErrInputPastEnd); }

// The sections in the order the writer puts them; markers are negative.
constexpr int16_t kWriteOrder[] = {
    0,  8,  2,  3,  5,  9,  10, 11, 13, 6,  15, 17, 20, 22, 73, 25, 27, 24, 35, 28,
    29, 32, 34, 33, 31, 36, 40, 38, 39, 42, 59, 43, -1, -2, 37, -3, 53, 54, 52, 58,
    55, -4, 60, -5, 67, -6, -7, -8, 68, -9, 69, 70, 71, 72, -10, 74, 75, 76, -11,
};

// The version from which a reader continues past marker -k.
constexpr int16_t kMarkerVersion[11] = {0, 18, 19, 22, 23, 25, 26, 27, 29, 30, 33};

// ---- property-sheet rows ------------------------------------------------------
// The drawing's rows live in the estimate database while it is open. When it
// is closed, or they could not be put there, they stay in gBukkenSheet and
// the next save writes them as they are, so they are not lost.
bool sheetRowsInMemory = false;

// True when the save takes the rows from the database (and must empty the
// array afterwards). Throws when the database cannot be read.
bool loadSheetRowsFromDatabase()
{
    if (!gSheetDB.isOpen() || sheetRowsInMemory)
        return false;
    SheetModule::LoadBukkenSheet();
    return true;
}

// The rows of gBukkenSheet into the database, replacing its rows.
void storeSheetRowsToDatabase()
{
    sheetRowsInMemory = true;
    if (!gSheetDB.isOpen())
        return;
    try {
        SheetModule::StoreBukkenSheet();
        TextModule::ClearSheetArray();
        sheetRowsInMemory = false;
    } catch (const vb::RuntimeError&) {
    }
}

// Old drawings: kind 5 rows of no wall-family element that has sheet data
// on the wall lists go.
void deleteUnusedOtherSheets()
{
    const vb::Array<int16_t> numbers = SheetModule::GetSheetNoList(5);
    for (int32_t i = 0; i < numbers.ubound(); ++i) {
        const int16_t number = numbers[i];
        bool held = false;
        for (int16_t list = 7; list <= 9 && !held; ++list)
            ForEachOnList(list, [&](int16_t n) {
                const DrawNode& d = gDrawNode[n];
                const int16_t kind = d.Kind & KindFlag::TestMask;
                if (n != number || (kind != ObjKind::Kabe && kind != 11))
                    return;
                if (const KabeRec* r = gKabeRec.find(d.RecIndex); r && r->EstimateFlag != 0)
                    held = true;
            });
        if (!held)
            SheetModule::DeleteOtherSheet(number);
    }
}

// After a drawing was read from its file: its rows replace the database's,
// then old drawings' rows are brought up to date.
void afterPlainRead()
{
    storeSheetRowsToDatabase();
    if (sheetRowsInMemory)
        return;
    try {
        if (gFileVersion <= 3)
            deleteUnusedOtherSheets();
        if (gFileVersion <= 13)
            SheetModule::ConvertOldBuiID();
    } catch (const vb::RuntimeError&) {
    }
}

// ---- walking the draw lists ------------------------------------------------------
template <typename F>
void forEachOnList(int16_t list, F&& fn)
{
    ForEachOnList(list, [&](int16_t n) { fn(n, gDrawNode[n]); });
}

// Links of the lists must stay inside the table, without cycles or a node
// standing on two lists; a node's point count must fit its point list.
void validateStore()
{
    if (gDrawNode.ubound() != gDrawNodeMax || Drawlinks.ubound() != 15)
        damaged();
    std::vector<uint8_t> seen(gDrawNode.size(), 0);
    for (int16_t list = 0; list < kDrawListCount; ++list) {
        int32_t n = Drawlinks[list].First;
        while (n != -1) {
            if (!IsNodeIndex(n) || seen[std::size_t(n)])
                damaged();
            seen[std::size_t(n)] = 1;
            const DrawNode& d = gDrawNode[n];
            if (list != 0 && (d.List != list || d.PointCount < 0 || d.PointCount > int32_t(d.Points.size())))
                damaged();
            n = d.Next;
        }
    }
}

// ---- the texture-map list ----------------------------------------------------------
// Read over the section's own bytes, so that a lying count or name never reads
// into the next section.
// The bytes from the reader's position to the next recorded section; nothing
// (and the position kept) when the tables record no end.
std::optional<QByteArray> sectionBytes(BinaryReader& in, const SectionTables& t)
{
    const qint64 start = in.pos();
    const int32_t tagPos = int32_t(std::min<qint64>(start - 1, INT32_MAX));
    const int32_t next = FileIOModule::FindNextSectionStart(tagPos, t);
    if (next == INT32_MAX || qint64(next) - 1 > in.size() || qint64(next) - 1 < start)
        return std::nullopt;
    return in.readBytes(qint64(next) - 1 - start);
}

void readTextureMapList(BinaryReader& in, const SectionTables& t)
{
    const std::optional<QByteArray> bytes = sectionBytes(in, t);
    if (!bytes)
        damaged();
    BinaryReader section = BinaryReader::fromBytes(*bytes);
    TDModule::ReadTextureMapList(section);
}

void skipDamagedSection(BinaryReader& in, int16_t tag, qint64 start, const QByteArray& bytes);

// ---- face marks -----------------------------------------------------------------------
// Parsed over the section's own bytes: a damaged table is emptied and the read
// goes on, leaving the markers the writer puts after the section to the loop.
void readFaceMarkSection(BinaryReader& in, int16_t tag, const SectionTables& t)
{
    const qint64 start = in.pos();
    const std::optional<QByteArray> bytes = sectionBytes(in, t);
    if (!bytes) {
        if (!TDMarkModule::ReadMarks(in, tag))
            damaged();
        return;
    }
    BinaryReader section = BinaryReader::fromBytes(*bytes);
    if (TDMarkModule::ReadMarks(section, tag)) {
        in.seek(start + section.pos());
        return;
    }
    TDMarkModule::ClearMarks();
    skipDamagedSection(in, tag, start, *bytes);
}

// Goes past a damaged section but leaves the markers a written file carries
// after it to the loop.
void skipDamagedSection(BinaryReader& in, int16_t tag, qint64 start, const QByteArray& bytes)
{
    const int16_t* at = std::find(std::begin(kWriteOrder), std::end(kWriteOrder), tag);
    int n = 0;
    if (at != std::end(kWriteOrder))
        for (const int16_t* m = at + 1; m != std::end(kWriteOrder) && *m < 0; ++m)
            ++n;
    qint64 end = start + bytes.size();
    for (int k = n; k > 0; --k) {
        const int16_t marker = at[k];
        if (end - 2 < start)
            break;
        const auto lo = uint8_t(bytes.at(end - 2 - start)), hi = uint8_t(bytes.at(end - 1 - start));
        if (int16_t(uint16_t(lo) | uint16_t(hi) << 8) != marker)
            break;
        end -= 2;
    }
    in.seek(end);
}

// ---- the rooms' interior records ---------------------------------------------------
// Read over the section's own bytes when the tables record its end, so that
// the record size follows from it; a table of another size counts as absent.
void readInteriorRoomSection(BinaryReader& in, const SectionTables& t, ReadState& st)
{
    const qint64 start = in.pos();
    const std::optional<QByteArray> bytes = sectionBytes(in, t);
    if (!bytes) {
        st.InteriorRoomCount = DrawingFileSections::ReadInteriorRooms(in, std::nullopt);
        return;
    }
    BinaryReader section = BinaryReader::fromBytes(*bytes);
    st.InteriorRoomCount = DrawingFileSections::ReadInteriorRooms(section, bytes->size());
    // A table that was read fills its extent exactly.
    if (section.pos() == bytes->size())
        in.seek(start + section.pos());
    else
        skipDamagedSection(in, 53, start, *bytes);
}

// ---- the sheet document --------------------------------------------------------------
// The sheet reader works on the section's own bytes, so it never reads into
// the next section; a damaged sheet section empties the sheet document and
// the read goes on with the next section.
void readSheetSection(BinaryReader& in, const SectionTables& t)
{
    const qint64 start = in.pos();
    const int32_t tagPos = int32_t(std::min<qint64>(start - 1, INT32_MAX));
    const int32_t next = FileIOModule::FindNextSectionStart(tagPos, t);
    const bool bounded = next != INT32_MAX && qint64(next) - 1 <= in.size() && qint64(next) - 1 >= start;
    const qint64 end = bounded ? qint64(next) - 1 : in.size();
    BinaryReader section = BinaryReader::fromBytes(in.readBytes(end - start));
    try {
        CADModule::ReadSheetDataOrDefaults(section, gFileVersion);
        in.seek(start + section.pos());
    } catch (const vb::RuntimeError&) {
        CADModule::ClearSheetData();
        // Without a recorded end the read goes on right behind the tag.
        in.seek(bounded ? end : start);
    }
}

// ---- older record forms ---------------------------------------------------------------
struct Frame {
    int16_t Count = 0;
    int16_t Upper = 0;
    int16_t Free = -1;
};

Frame readFrame(BinaryReader& in, qint64 bytesEach)
{
    Frame f;
    f.Count = in.readInteger();
    f.Upper = in.readInteger();
    f.Free = in.readInteger();
    if (f.Count < 0 || f.Upper < 0 || f.Free < -1)
        damaged();
    if (f.Upper != 0)
        in.requireCount(int64_t(f.Upper) + 1, bytesEach);
    return f;
}

template <typename T>
void takeFrame(KindTable<T>& t, const Frame& f)
{
    t.Count = f.Count;
    t.Max = f.Upper;
    t.Free = f.Free;
    t.Rec.redim(f.Upper);
}

// Records 0 to count - 1 are converted; the table must hold them.
int32_t convertedCount(const Frame& f)
{
    if (f.Upper == 0)
        return 0;
    if (f.Count > int32_t(f.Upper) + 1)
        damaged();
    return f.Count;
}

void readOldTategu(BinaryReader& in)
{
    const Frame f = readFrame(in, 32);
    takeFrame(gTateguRec, f);
    const int32_t take = convertedCount(f);
    for (int32_t i = 0; f.Upper != 0 && i <= f.Upper; ++i) {
        TateguRec old;
        old.Owner = in.readInteger();
        old.TypeCode = in.readInteger();
        old.PanelCount = in.readInteger();
        old.Width = in.readInteger();
        old.MetalFlag = in.readInteger();
        old.Options = in.readInteger();
        old.Name = in.readText();
        old.Value1 = in.readInteger();
        old.TopHeight = in.readLong();
        in.skip(4);
        old.SheetId = in.readInteger();
        old.Height = in.readInteger();
        old.EstimateFlag = in.readInteger();
        in.skip(2);
        if (i < take) {
            TateguRec& r = gTateguRec[i];
            r.Owner = old.Owner;
            r.TypeCode = old.TypeCode;
            r.PanelCount = old.PanelCount;
            r.Width = old.Width;
            r.MetalFlag = old.MetalFlag;
            r.Options = old.Options;
            r.Name = old.Name;
            r.Value1 = old.Value1;
            r.TopHeight = old.TopHeight;
            r.SheetId = old.SheetId;
            r.Height = old.Height;
            r.EstimateFlag = old.EstimateFlag;
        }
    }
}

void readOldBihin(BinaryReader& in)
{
    const Frame f = readFrame(in, 6);
    takeFrame(gBihinRec, f);
    const int32_t take = convertedCount(f);
    for (int32_t i = 0; f.Upper != 0 && i <= f.Upper; ++i) {
        const int16_t a = in.readInteger(), b = in.readInteger(), c = in.readInteger();
        if (i < take) {
            gBihinRec[i].Owner = a;
            gBihinRec[i].SheetId = b;
            gBihinRec[i].EstimateFlag = c;
        }
    }
}

// Walls of tags 14, 23 and 50: owner, line type, one or two heights, sheet id
// and estimate flag; the value lists become (c, c, 0).
void readOldKabe(BinaryReader& in, int16_t tag)
{
    const qint64 size = tag == 14 ? 12 : tag == 23 ? 24 : 28;
    const Frame f = readFrame(in, size);
    takeFrame(gKabeRec, f);
    const int32_t take = convertedCount(f);
    for (int32_t i = 0; f.Upper != 0 && i <= f.Upper; ++i) {
        const int16_t a = in.readInteger(), b = in.readInteger();
        const int32_t c = in.readLong();
        const int32_t c2 = tag == 50 ? in.readLong() : c;
        if (tag != 14)
            in.skip(12);
        const int16_t d = in.readInteger(), e = in.readInteger();
        if (i < take) {
            KabeRec& r = gKabeRec[i];
            r.Owner = a;
            r.LineType = b;
            r.Heights1.redim(2);
            r.Heights1[0] = c;
            r.Heights1[1] = c;
            r.Heights2.redim(2);
            r.Heights2[0] = c2;
            r.Heights2[1] = c2;
            r.SheetId = d;
            r.EstimateFlag = e;
        }
    }
}

void readOldNoki(BinaryReader& in)
{
    const Frame f = readFrame(in, 14);
    takeFrame(gNokiRec, f);
    // Records 0 to count, the count included.
    const int32_t last = f.Upper == 0 ? -1 : std::min<int32_t>(f.Count, f.Upper);
    for (int32_t i = 0; f.Upper != 0 && i <= f.Upper; ++i) {
        NokiRec old;
        old.Owner = in.readInteger();
        old.NokiHeight = in.readLong();
        old.Pitch = in.readSingle();
        old.Overhang = in.readLong();
        if (i <= last) {
            old.PassValue = 0;
            gNokiRec[i] = old;
        }
    }
}

void readOldInitSetting(BinaryReader& in)
{
    const int16_t a = in.readInteger();
    const int16_t b = in.readInteger();
    if (a < -1 || b < -1)
        damaged();
    OldBukkenSetteiRec old;
    old.SettingsName = in.readText();
    old.MethodNo = in.readInteger();
    old.CommonCount = in.readInteger();
    const int32_t na = DrawingFileSections::ReadListCount(in, 2);
    old.CommonSheetIds.redim(na - 1);
    for (int16_t& v : old.CommonSheetIds)
        v = in.readInteger();
    std::array<int16_t, 10> values{};
    for (int16_t& v : values)
        v = in.readInteger();
    std::copy_n(values.begin(), 8, old.PartSheetIds.begin());
    // Older entries: room id, item name, sheet id and 2 unused bytes, sheet
    // name, then 14 unused bytes and a text.
    const int32_t nb = DrawingFileSections::ReadListCount(in, 26);
    old.Items.redim(nb - 1);
    for (OldBukkenSetteiItem& e : old.Items) {
        e.RoomId = in.readInteger();
        e.ItemName = in.readText();
        e.SheetId = in.readInteger();
        in.skip(2);
        e.SheetName = in.readText();
        in.skip(14);
        in.readText();
    }
    // The count in the record may exceed what the list holds.
    old.ItemCount = int16_t(std::clamp<int32_t>(values[9], 0, nb));
    old.CommonCount = int16_t(std::clamp<int32_t>(old.CommonCount, 0, na));
    InitSettingRec r;
    try {
        Gaiyo::UpgradeBukkenSettei(old, r);
    } catch (const vb::RuntimeError&) {
        // Without the estimate masters the exterior names stay empty; the
        // drawing itself is still read.
    }
    gInitSettingRec = std::move(r);
}

// ---- saved perspective views -------------------------------------------------------
// A damaged list is reset and the read goes on. Without a recorded end only
// an empty list can be measured.
void readPersViewSection(BinaryReader& in, const SectionTables& t)
{
    const qint64 start = in.pos();
    const std::optional<QByteArray> bytes = sectionBytes(in, t);
    if (!bytes) {
        const int16_t count = in.readInteger(), max = in.readInteger();
        in.readInteger();
        if (max > 0 || count < 0)
            damaged();
        PersViewModule::InitPersViews();
        return;
    }
    BinaryReader section = BinaryReader::fromBytes(*bytes);
    bool ok = false;
    try {
        ok = PersViewModule::ReadPersViews(section);
    } catch (const vb::RuntimeError&) {
        ok = false;
    }
    if (ok) {
        in.seek(start + section.pos());
        return;
    }
    PersViewModule::InitPersViews();
    skipDamagedSection(in, 55, start, *bytes);
}

// Seeks forward to a 1-based position taken from the tables; never back, so
// every read ends.
void seekForward(BinaryReader& in, int32_t pos1)
{
    if (pos1 < 1 || qint64(pos1) - 1 < in.pos() || qint64(pos1) - 1 > in.size())
        damaged();
    in.vbSeek(pos1);
}

// ---- the section stream -----------------------------------------------------------------
void readHeader(BinaryReader& in, SectionTables& t)
{
    for (int32_t& v : t.Header)
        v = in.readLong();
    // An unfinished write leaves bit 0 of the state word set.
    if (t.Header[20] & 1)
        damaged();
    for (int i = 0; i < 20; ++i)
        if (t.Header[std::size_t(i)] < 0 || t.Header[std::size_t(i)] > in.size())
            damaged();   // a section the file no longer holds: cut short
}

void readDirectory(BinaryReader& in, SectionTables& t)
{
    const int16_t u = in.readInteger();
    if (u < 0)
        damaged();
    in.requireCount(int64_t(u) + 1, 4);
    vb::Array<int32_t> dir(u);
    for (int32_t& v : dir) {
        v = in.readLong();
        if (v < 0 || v > in.size())
            damaged();
    }
    t.Directory = std::move(dir);
    t.DirectoryUpper = u;
    t.DirectoryRead = true;
}

// Reads one section whose tag was just read. False when the tag carries no
// section of its own (a marker, the end tag or a tag that ends older files);
// throws on a damaged file.
bool readSection(BinaryReader& in, int16_t tag, SectionTables& t, ReadState& st)
{
    if (DrawingFileSections::ReadTableSection(in, tag))
        return true;
    if (tag == 60 && gFileVersion < 32) {
        DrawingFileSections::ReadInteriorTexturesOld(in, t);
        return true;
    }
    if (tag == 53) {
        readInteriorRoomSection(in, t, st);
        return true;
    }
    if (DrawingFileSections::ReadSettingsSection(in, tag, st)) {
        if (tag == 54 && gFileVersion >= 34)
            FileIOModule::SkipObsoleteSection(in, 54, t);
        return true;
    }
    if (tag == 55) {
        readPersViewSection(in, t);
        return true;
    }
    if (tag == 31) {
        readTextureMapList(in, t);
        return true;
    }
    if (tag == 67 || tag == 61 || tag == 30) {
        readFaceMarkSection(in, tag, t);
        return true;
    }
    if (tag == 37) {
        readSheetSection(in, t);
        return true;
    }
    switch (tag) {
    case 0: readHeader(in, t); return true;
    case 6: DrawingFileSections::ReadNodeTable(in, t); return true;
    case 17: gFileVersion = in.readInteger(); return true;
    case 20: readDirectory(in, t); return true;
    case 28: gFileFlags = in.readInteger(); return true;
    case 33: DrawingFileSections::ReadDrawLinks(in); return true;
    case 42: HojyoModule::LoadHojyoLines(in); return true;
    case 70: DrawingFileSections::ReadStoreyLayers(in); return true;
    case 40: BihinModule::ReadBihinKindTable(in); return true;
    case 52: BihinModule::ReadBihinCatalog(in, true); return true;
    // older forms
    case 1: {
        in.requireCount(16, 4);
        for (int i = 0; i < 16; ++i) {
            const int16_t first = in.readInteger(), count = in.readInteger();
            if (i < 15)
                Drawlinks[i] = DrawLink{first, count};
        }
        Drawlinks[15] = DrawLink{};
        return true;
    }
    case 4: readOldTategu(in); return true;
    case 7: readOldBihin(in); return true;
    case 14:
    case 23:
    case 50: readOldKabe(in, tag); return true;
    case 16: readOldInitSetting(in); return true;
    case 18: readOldNoki(in); return true;
    case 26: DrawingFileSections::ReadGaiyouOld(in); return true;
    case 41: {
        const int32_t* at = t.Directory.find(23);
        if (!at || *at == 0)
            damaged();
        seekForward(in, *at);
        return true;
    }
    case 44: return true;
    case 46: case 47: case 48: case 56:
    case 62: case 63: case 64: case 65: case 66:
        FileIOModule::SkipObsoleteSection(in, tag, t);
        return true;
    default: return false;
    }
}

// Sections that hold part of the drawing itself, as opposed to the file's
// bookkeeping (positions, version, flags) and the tags without a payload.
bool holdsDrawing(int16_t tag)
{
    switch (tag) {
    case 0: case 17: case 20: case 28: case 41: case 44:
    case 46: case 47: case 48: case 56:
    case 62: case 63: case 64: case 65: case 66:
        return false;
    default:
        return tag > 0;
    }
}

// Reads sections up to the end of the stream; throws on a damaged file. A
// file of every version begins with its header table, and a stream that ends
// before any section of the drawing was read is not a drawing at all (an
// empty, zero-filled or foreign file must not open as an empty drawing that
// the next save would write over it).
void readSections(BinaryReader& in, SectionTables& t, ReadState& st)
{
    if (in.atEnd() || in.readInteger() != 0)
        damaged();
    readHeader(in, t);
    st.HadSection[0] = true;
    bool seenLow[20] = {true};
    bool drawingRead = false;
    for (;;) {
        if (in.atEnd()) {
            if (gFileVersion >= kDrawingFileVersion)
                damaged();   // a current file always ends with tag -11
            break;
        }
        const int16_t tag = in.readInteger();
        if (gFileVersion < 18) {
            if (tag < 0)
                break;
            if (tag < 20) {
                if (seenLow[tag])
                    break;
                seenLow[tag] = true;
            }
        }
        if (tag >= 0 && tag <= 82)
            st.HadSection[tag] = true;

        if (readSection(in, tag, t, st)) {
            drawingRead = drawingRead || holdsDrawing(tag);
            continue;
        }
        if (tag == -11)
            break;
        if (tag <= -1 && tag >= -10) {
            if (gFileVersion >= kMarkerVersion[-tag])
                continue;
        }
        // A tag that ends older files; in a current file it means damage.
        if (gFileVersion >= kDrawingFileVersion)
            damaged();
        break;
    }
    if (!drawingRead)
        damaged();
}

// ---- completion and conversions -----------------------------------------------------
void setOwners(std::initializer_list<int16_t> lists, int16_t kind)
{
    for (int16_t list : lists)
        forEachOnList(list, [kind](int16_t n, DrawNode& d) {
            if (!IsKindOf(d, kind) || d.RecIndex == -1)
                return;
            int16_t* owner = nullptr;
            switch (kind) {
            case ObjKind::Bihin: if (auto* r = gBihinRec.find(d.RecIndex)) owner = &r->Owner; break;
            case ObjKind::Kabe: if (auto* r = gKabeRec.find(d.RecIndex)) owner = &r->Owner; break;
            case ObjKind::YanePlane: if (auto* r = gYaneRec.find(d.RecIndex)) owner = &r->Owner; break;
            default: break;
            }
            if (owner)
                *owner = n;
        });
}

void convertBefore4()
{
    // The estimate rows of walls that no longer exist are left to the
    // estimate sheets, which are not reachable from here yet.
    setOwners({7, 8, 9}, ObjKind::Kabe);
    for (int16_t list = 7; list <= 9; ++list) {
        forEachOnList(list, [](int16_t n, DrawNode& d) {
            if (IsKindOf(d, ObjKind::Kabe) && d.PointCount >= 2 && d.Points.size() >= 2 &&
                CommonModule::Distance(d.Points[0], d.Points[1]) == 0)
                CommonETCModule::AddToSelection(n);
        });
        CommonETCModule::DeleteSelectedObjects(list);
    }
}

void convertTextureNames()
{
    QStringList folders;
    CommonModule::ReadTextureFolders(folders);
    for (int32_t i = 0; i <= 30; ++i) {
        QString* slot = gTextureTable.find(i);
        if (!slot)
            continue;
        for (const QString& f : folders) {
            if (f.isEmpty())
                continue;
            const qsizetype at = slot->indexOf(f);
            if (at >= 0) {
                *slot = slot->mid(at);
                break;
            }
        }
    }
}

void convertBefore9()
{
    GaisyuModule::InitEdgeList();
    forEachOnList(14, [](int16_t, DrawNode& d) {
        if (IsKindOf(d, ObjKind::Kiso) && !(d.Kind & KindFlag::Hidden))
            GaisyuModule::AddPolygonEdges(d.Points.vector(), d.PointCount, 0);
        d.Source = 0;
    });
    forEachOnList(14, [](int16_t n, DrawNode& d) {
        if ((d.Kind & KindFlag::Hidden) && d.PointCount >= 2 && d.Points.size() >= 2 &&
            GaisyuModule::FindEdge(d.Points[0], d.Points[1]) >= 0)
            CommonETCModule::AddToSelection(n);
        d.Source = 0;
    });
    CommonETCModule::DeleteSelectedObjects(14);
    GaisyuModule::FreeEdgeList();

    for (int16_t list = 1; list <= 3; ++list)
        forEachOnList(list, [](int16_t, DrawNode& d) {
            if (!IsKindOf(d, ObjKind::Room))
                return;
            if (RoomRec* r = gRoomRec.find(d.RecIndex))
                r->Perimeter = CommonETCModule::PolygonPerimeter(d.Points, d.PointCount);
        });

    if (gFileFlags == -1 || (gFileFlags & 0x7FFF) != 1) {
        for (int16_t list = 4; list <= 6; ++list)
            forEachOnList(list, [](int16_t, DrawNode& d) {
                if (!IsKindOf(d, ObjKind::Tategu) || d.PointCount < 2 || d.Points.size() < 2)
                    return;
                if (TateguRec* r = gTateguRec.find(d.RecIndex))
                    r->Width = vb::CInt(CommonModule::DistanceD(d.Points[0], d.Points[1]) - gKabeAtu[0]);
            });
    }
}

// Draw list 13 holds derived lines only; its nodes go back to the free chain
// (their records, if any, belong to the roof planes they were copied from).
void emptyList13()
{
    std::vector<int16_t> nodes;
    forEachOnList(13, [&nodes](int16_t n, DrawNode&) { nodes.push_back(n); });
    for (int16_t n : nodes) {
        DrawNode& d = gDrawNode[n];
        d.Next = Drawlinks[0].First;
        d.Prev = -1;
        Drawlinks[0].First = n;
    }
    Drawlinks[13] = DrawLink{};
}

void convertWallHeights()
{
    for (int32_t i = 0; i < gKabeRec.Count; ++i) {
        KabeRec* r = gKabeRec.find(i);
        if (!r || r->Heights1.empty() || r->Heights2.empty())
            continue;
        if (r->Heights2[0] == 0)
            r->Heights2[0] = r->Heights1[0];
        if (r->Heights2.size() > 1 && r->Heights1.size() > 1 && r->Heights2[1] == 0)
            r->Heights2[1] = r->Heights1[1];
    }
}

void completeRead(const ReadState& st)
{
    if (gDebug)
        FileIOModule::CheckDrawLinks();
    const int16_t v = gFileVersion;

    // A: version 1 fixtures own their records.
    if (v == 1)
        setOwners({1, 2, 3}, ObjKind::Bihin);
    if (v < 4)
        convertBefore4();
    if (v < 5)
        for (int16_t list = 1; list <= 3; ++list) {
            std::vector<int16_t> stairs;
            forEachOnList(list, [&stairs](int16_t n, DrawNode& d) {
                if (IsKindOf(d, ObjKind::Kaidan))
                    stairs.push_back(n);
            });
            for (int16_t n : stairs)
                CommonModule::CreateKaidanRecord(n);
        }
    if (v < 8) {
        convertTextureNames();
        for (int16_t list = 4; list <= 6; ++list)
            forEachOnList(list, [](int16_t, DrawNode& d) {
                if (!IsKindOf(d, ObjKind::Tategu))
                    return;
                TateguRec* r = gTateguRec.find(d.RecIndex);
                if (!r || r->TypeCode != 9)
                    return;
                if (r->PanelCount == 2)
                    r->PanelCount = 1;
                else if (r->PanelCount == 4)
                    r->PanelCount = 2;
            });
    }
    if (v < 9)
        convertBefore9();

    emptyList13();

    if (v <= 11)
        setOwners({10}, ObjKind::YanePlane);
    if (v <= 12)
        for (int16_t list = 1; list <= 3; ++list)
            forEachOnList(list, [](int16_t, DrawNode& d) {
                if (IsKindOf(d, ObjKind::Room) && (d.Code & 0x80))
                    if (RoomRec* r = gRoomRec.find(d.RecIndex))
                        r->FloorHeight = 200;
            });
    // Versions 3 and 13 and below: the estimate rows are brought up to date
    // once they are in the database (afterPlainRead).
    if (v < 16 || v < 25)
        forEachOnList(11, [v](int16_t, DrawNode& d) {
            if (!IsKindOf(d, ObjKind::Buhin))
                return;
            BuhinRec* r = gBuhinRec.find(d.RecIndex);
            if (!r)
                return;
            if (v < 16) {
                r->SheetPart = -1;
                const qsizetype at = r->PartName.indexOf(QStringLiteral("外構部品\\"));
                if (at >= 0)
                    r->PartName = r->PartName.mid(at);
            }
            if (v < 25)
                r->Value5 = 0;
        });

    // Parallel tables.
    if (gNodeLayer.ubound() <= gDrawNodeMax)
        gNodeLayer.redimPreserve(gDrawNodeMax);
    if (st.InteriorRoomCount == 0)
        NaikanModule::ResizeRoomInteriorTables(gRoomRec.Max);
    if (st.InteriorFixtureCount == 0)
        NaikanModule::ResizeFixtureInteriorTable(gBihinRec.Max);
    if (gYaneAttr.ubound() != gNokiRec.Max)
        YaneModule::InitYaneAttrTable(gNokiRec.Max);
    if (gYaneAttrB.ubound() != gYaneRec.Max)
        YaneModule::InitYaneAttrTableB(gYaneRec.Max);
    if (gBihinSub.ubound() != gBihinRec.Max)
        FileIOModule::RebuildBihinSub();
    if (gBuhinSub.ubound() < gBuhinRec.Max)
        gBuhinSub.redim(gBuhinRec.Max);
    if (gRoofWindText.ubound() < gRoofWindRec.Max)
        gRoofWindText.redim(gRoofWindRec.Max);
    if (gSiteSub.ubound() < gSiteRec.Max)
        gSiteSub.redim(gSiteRec.Max);
    if (gTenjyouPolys.ubound() < gRoomRec.Max)
        NaikanModule::ResetCeilingTable(gRoomRec.Max);
    // A drawing with fewer than three further interior textures takes the
    // current set's.
    if (gNaikanEtcTexCount < 3)
        NaikanModule::LoadInteriorEtcTextures();

    if (!st.HadSection[18] && !st.HadSection[32] && Drawlinks[10].Count != 0)
        forEachOnList(10, [](int16_t, DrawNode& d) {
            if (IsKindOf(d, ObjKind::YanePlane))
                d.Source = -1;
        });

    // Drawings before version 22 carry only the kind table.
    if (v < 22)
        BihinModule::RebuildBihinCatalog();
    BihinModule::RecountBihinUse();
    if (v < 30)
        convertWallHeights();

    gLegacyFaceMarks = v < 37 ? 1 : 0;
    if (!st.HadSection[31]) {
        TDModule::ClearTextureMaps();
        TDMarkModule::ClearMarks();
    } else if (gFaceMarkCapacity > 0) {
        TDMarkModule::RebuildMarkHash();
    }
    FileIOModule::ReleaseStalePartSymbols();
    CommonModule::ResetChangeStamps();
    FileIOModule::SubstituteMissingLabelFonts();
}

// Everything a read may have touched, back to an empty drawing.
void resetToEmpty()
{
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
}

void showCritical(const QString& text) { vb::MsgBox(text, vb::vbCritical); }

// What went wrong in a read, for the user: the system's text for a file
// error, else the file's content is at fault.
QString readFailureReason(const std::exception& e)
{
    const auto* rt = dynamic_cast<const vb::RuntimeError*>(&e);
    if (rt && vb::isFileError(rt->number()))
        return vb::errorDescription(rt->number());
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return vb::errorDescription(vb::ErrOutOfMemory);
    return QStringLiteral("図面ファイルではないか、内容が壊れています。");
}

// "読み込みに失敗しました", why, and the file when there is one.
QString readFailedText(const QString& path, const std::exception& e)
{
    QString text = QStringLiteral("読み込みに失敗しました") + QLatin1Char('\n') + readFailureReason(e);
    if (!path.isEmpty())
        text += QLatin1Char('\n') + QStringLiteral("「") + path + QStringLiteral("」");
    return text;
}

// The read of an opened drawing: reset, sections, checks, completion.
int16_t readDrawing(BinaryReader& in, int16_t showMessages, const QString& path, int* errorNumber = nullptr)
{
    try {
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        gGaiyouFlag = -1;
        gFileVersion = 1;
        SectionTables tables;
        ReadState st;
        readSections(in, tables, st);
        in = BinaryReader();   // close the file
        validateStore();
        completeRead(st);
        return -1;
    } catch (const std::exception& e) {
        if (errorNumber) {
            const auto* rt = dynamic_cast<const vb::RuntimeError*>(&e);
            *errorNumber = rt ? rt->number() : int(vb::ErrOutOfMemory);
        }
        in = BinaryReader();
        resetToEmpty();
        gFileFlags = -1;
        if (showMessages)
            showCritical(readFailedText(path, e));
        return 0;
    }
}

} // namespace

namespace FileIOModule {

int32_t FindNextSectionStart(int32_t pos, const SectionTables& t)
{
    int32_t best = INT32_MAX;
    const int32_t upper = std::min<int32_t>(t.DirectoryUpper, t.Directory.ubound() + 1);
    for (int32_t k = 0; k < upper; ++k) {
        const int32_t v = t.Directory[k];
        if (v > pos && v < best)
            best = v;
    }
    for (int k = 0; k <= 19; ++k) {
        const int32_t v = t.Header[std::size_t(k)];
        if (v > pos && v < best)
            best = v;
    }
    return best;
}

void SkipToNextSection(BinaryReader& in, int32_t pos, const SectionTables& t)
{
    const int32_t next = FindNextSectionStart(pos, t);
    if (next != INT32_MAX && qint64(next) - 1 >= in.pos() && qint64(next) - 1 <= in.size())
        in.vbSeek(next);
}

void SkipObsoleteSection(BinaryReader& in, int16_t tag, const SectionTables& t)
{
    if (tag < 20)
        return;
    const int32_t* own = t.Directory.find(tag - 20);
    if (!own)
        damaged();
    int32_t best = INT32_MAX;
    const int32_t upper = std::min<int32_t>(t.DirectoryUpper, t.Directory.ubound() + 1);
    for (int32_t k = 0; k < upper; ++k) {
        const int32_t v = t.Directory[k];
        if (v > *own && v < best)
            best = v;
    }
    if (best != INT32_MAX)
        seekForward(in, best);
}

} // namespace FileIOModule

namespace {

// Every section of the drawing, then the two position tables filled in.
void writeSections(BinaryWriter& out, bool isBackup)
{
    std::array<int32_t, 21> header{};
    header[20] = isBackup ? 3 : 1;
    std::array<int32_t, 63> dir{};
    const auto writeHeader = [&] {
        out.writeInteger(0);
        for (int32_t v : header)
            out.writeLong(v);
    };
    const auto writeDirectory = [&] {
        out.writeInteger(20);
        out.writeInteger(62);
        for (int32_t v : dir)
            out.writeLong(v);
    };
    for (const int16_t tag : kWriteOrder) {
        if (tag < 0) {
            out.writeInteger(tag);
            continue;
        }
        if (tag == 37 && gOmitSheetSection != 0)
            continue;
        const int32_t pos = int32_t(out.pos() + 1);
        if (tag <= 19)
            header[std::size_t(tag)] = pos;
        else if (tag >= 21)
            dir[std::size_t(tag - 20)] = pos;
        switch (tag) {
        case 0:
            header[0] = 1;
            writeHeader();
            break;
        case 20:
            header[19] = pos;
            writeDirectory();
            break;
        case 6:
            out.writeInteger(6);
            DrawingFileSections::WriteNodeTable(out);
            break;
        case 17:
            gFileVersion = kDrawingFileVersion;
            out.writeInteger(17);
            out.writeInteger(gFileVersion);
            break;
        case 28:
            out.writeInteger(28);
            out.writeInteger(gFileFlags);
            break;
        case 33:
            out.writeInteger(33);
            DrawingFileSections::WriteDrawLinks(out);
            break;
        case 42:
            out.writeInteger(42);
            HojyoModule::SaveHojyoLines(out);
            break;
        case 70:
            out.writeInteger(70);
            DrawingFileSections::WriteStoreyLayers(out);
            break;
        case 37:
            out.writeInteger(37);
            CADModule::WriteSheetData(out, isBackup);
            break;
        case 40:
            out.writeInteger(40);
            BihinModule::WriteBihinKindTable(out);
            break;
        case 52:
            out.writeInteger(52);
            BihinModule::WriteBihinCatalog(out);
            break;
        case 31:
            out.writeInteger(31);
            TDModule::WriteTextureMapList(out);
            break;
        default:
            out.writeInteger(tag);
            if (tag == 55)
                PersViewModule::WritePersViews(out);
            else if (!DrawingFileSections::WriteTableSection(out, tag))
                DrawingFileSections::WriteSettingsSection(out, tag);
            break;
        }
    }
    dir[0] = 1;
    out.vbSeek(header[19]);
    writeDirectory();
    header[20] &= ~1;
    out.seek(0);
    writeHeader();
}

// The drawing in memory as the bytes of its file, with what the file does
// not hold of it (its change state), to put it back after a failed open.
struct DrawingSnapshot {
    QByteArray bytes;
    // What the file does not hold is kept as it is in memory.
    vb::Array<TenjyouList> ceilings;
    int16_t roomsMax = -1;
    vb::Array<int32_t> stamps, saved, backedUp;
    int16_t fileVersion = 0;
    int16_t fileFlags = -1;
};

bool takeSnapshot(DrawingSnapshot& snap)
{
    snap.ceilings = gTenjyouPolys;
    snap.roomsMax = gNaikanRoomsMax;
    snap.stamps = gChangeStamp;
    snap.saved = gChangeStampSaved;
    snap.backedUp = gChangeStampBackup;
    snap.fileVersion = gFileVersion;
    snap.fileFlags = gFileFlags;
    const int16_t omit = gOmitSheetSection;
    gOmitSheetSection = 0;
    // Elements hidden by the undo record are no part of the drawing, as in a save.
    UndoModule::CommitUndo();
    gFileFlags = int16_t(0x4000 | (gRemodelMode != 0 ? 0x2000 : 0));
    bool ok = true;
    try {
        BinaryWriter out = BinaryWriter::toMemory();
        writeSections(out, true);
        out.commit();
        snap.bytes = out.data();
    } catch (const std::exception&) {
        ok = false;
    }
    gOmitSheetSection = omit;
    gFileVersion = snap.fileVersion;
    gFileFlags = snap.fileFlags;
    return ok;
}

void restoreSnapshot(const DrawingSnapshot& snap)
{
    BinaryReader in = BinaryReader::fromBytes(snap.bytes);
    readDrawing(in, 0, QString());
    // The ceilings go back by room record: the records read back are the ones written.
    if (gNaikanRoomsMax == snap.roomsMax)
        gTenjyouPolys = snap.ceilings;
    gChangeStamp = snap.stamps;
    gChangeStampSaved = snap.saved;
    gChangeStampBackup = snap.backedUp;
    gFileVersion = snap.fileVersion;
    gFileFlags = snap.fileFlags;
}

// Files written whole, so a drawing compared across some work knows whether
// the copy it was saved (or backed up) as is still the one it was.
uint32_t savesWritten = 0;
uint32_t backupsWritten = 0;

// The drawing as its file would hold it, for comparing, without anything of
// it changing (the undo record stays, the estimate rows stay where they
// are). The sheet document is written by what it holds, not by how its
// tables are laid out: the sheet window reloads its paper frame and repacks
// its tables on every opening.
bool drawingFileBytes(QByteArray& bytes)
{
    const int16_t version = gFileVersion;
    const int16_t omit = gOmitSheetSection;
    const vb::Array<BukkenSheetRow> rows = gBukkenSheet;
    const int16_t rowCount = gBukkenSheetCount;
    // The backup form drops the pixels of pictures read from files: they stay.
    const vb::Array<CADModule::CadImageRec> images = CADModule::gCadImage;
    const int32_t imageGeneration = CADModule::gCadImageGeneration;
    gOmitSheetSection = 1;
    bool ok = true;
    try {
        loadSheetRowsFromDatabase();
        BinaryWriter out = BinaryWriter::toMemory();
        writeSections(out, true);
        CADModule::WriteSheetContent(out);
        out.commit();
        bytes = out.data();
    } catch (const std::exception&) {
        ok = false;
    }
    gBukkenSheet = rows;
    gBukkenSheetCount = rowCount;
    CADModule::gCadImage = images;
    CADModule::gCadImageGeneration = imageGeneration;
    gOmitSheetSection = omit;
    gFileVersion = version;
    return ok;
}

// Why bytes that were read whole do not make a drawing, for the message.
QString readFailureReason(const QByteArray& bytes, int number)
{
    if (bytes.isEmpty())
        return QStringLiteral("ファイルが空です。");
    if (number != vb::ErrInputPastEnd)
        return vb::errorDescription(number);
    // A drawing begins with the tag of its header table, 0.
    if (bytes.size() < 2 || bytes[0] != 0 || bytes[1] != 0)
        return QStringLiteral("図面ファイルではありません。");
    return QStringLiteral("ファイルが壊れているか、途中で切れています。");
}

} // namespace

namespace FileIOModule {

int32_t WriteDrawingFile(const QString& path, bool isBackup)
{
    // Elements hidden by the undo record never reach a file.
    UndoModule::CommitUndo();
    gFileFlags = int16_t(0x4000 | (gRemodelMode != 0 ? 0x2000 : 0));
    bool rowsFromDatabase = false;
    BinaryWriter out;
    try {
        rowsFromDatabase = loadSheetRowsFromDatabase();
        // A read-only drawing is not replaced, also for a user whom the
        // file system would let write it anyway.
        const QFileInfo target(path);
        const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (target.exists() &&
            (!target.isFile() || !target.isWritable() || !(target.permissions() & writeBits)))
            throw vb::RuntimeError(vb::ErrPathFileAccess);
        out = BinaryWriter::createFile(path);
        writeSections(out, isBackup);
        out.commit();
    } catch (const std::exception& e) {
        out.cancel();
        const auto* rt = dynamic_cast<const vb::RuntimeError*>(&e);
        const int number = rt ? rt->number() : int(vb::ErrOutOfMemory);
        const QString description = rt && !rt->description().isEmpty() ? rt->description()
                                                                         : vb::errorDescription(number);
        showCritical(QStringLiteral("書き込みに失敗しました。") + QLatin1Char('\n') + description + QLatin1Char('\n')
                     + QStringLiteral("「") + path + QStringLiteral("」"));
        if (rowsFromDatabase)
            TextModule::ClearSheetArray();
        gOmitSheetSection = 0;
        return number;
    }
    if (!isBackup) {
        if (rowsFromDatabase)
            TextModule::ClearSheetArray();
        CommonModule::MarkSaved();
        ++savesWritten;
    } else {
        ++backupsWritten;
    }
    gOmitSheetSection = 0;
    return 0;
}

namespace {
std::vector<SameDrawingStaysSaved*>& liveGuards()
{
    static std::vector<SameDrawingStaysSaved*> guards;
    return guards;
}
} // namespace

void RemakeDerived(const std::function<void()>& make)
{
    const bool saved = CommonModule::IsModifiedSinceSave() == 0;
    const bool backedUp = CommonModule::IsModifiedSinceBackup() == 0;
    const uint32_t resets = CommonModule::gStampResets;
    make();
    // Made from the plan alone: no change of the user's.
    if (resets != CommonModule::gStampResets)
        return;
    if (saved)
        CommonModule::MarkSaved();
    if (backedUp)
        CommonModule::MarkBackedUp();
}

SameDrawingStaysSaved::SameDrawingStaysSaved(const std::function<void()>& bringUpToDate)
{
    saved_ = CommonModule::IsModifiedSinceSave() == 0;
    backedUp_ = CommonModule::IsModifiedSinceBackup() == 0;
    if (bringUpToDate && (saved_ || backedUp_))
        RemakeDerived(bringUpToDate);
    takeDrawingAsItStands();
    liveGuards().push_back(this);
}

void SameDrawingStaysSaved::takeDrawingAsItStands()
{
    resets_ = CommonModule::gStampResets;
    saves_ = savesWritten;
    backups_ = backupsWritten;
    if ((saved_ || backedUp_) && !drawingFileBytes(before_))
        saved_ = backedUp_ = false;
}

void SameDrawingStaysSaved::WindowOpened()
{
    for (SameDrawingStaysSaved* g : liveGuards())
        g->settle();
}

void SameDrawingStaysSaved::settle()
{
    // Another drawing or a file written while the window set itself up:
    // nothing to keep.
    if (resets_ != CommonModule::gStampResets || saves_ != savesWritten || backups_ != backupsWritten) {
        saved_ = backedUp_ = false;
        return;
    }
    takeDrawingAsItStands();
}

SameDrawingStaysSaved::~SameDrawingStaysSaved()
{
    std::erase(liveGuards(), this);
    // Another drawing, or a file written meanwhile: the copies say nothing
    // about the drawing as it was.
    const bool saved = saved_ && saves_ == savesWritten && CommonModule::IsModifiedSinceSave() != 0;
    const bool backedUp = backedUp_ && backups_ == backupsWritten && CommonModule::IsModifiedSinceBackup() != 0;
    if (resets_ != CommonModule::gStampResets || !(saved || backedUp))
        return;
    QByteArray after;
    if (!drawingFileBytes(after) || after != before_)
        return;
    if (saved)
        CommonModule::MarkSaved();
    if (backedUp)
        CommonModule::MarkBackedUp();
}

int16_t ReadDrawingFile(const QString& path, int16_t showMessages, const QString& shownName)
{
    const QString shown = shownName.isEmpty() ? path : shownName;
    gFileFlags = -1;
    BinaryReader in;
    try {
        in = BinaryReader::openFile(path);
    } catch (const vb::RuntimeError& e) {
        if (showMessages)
            showCritical(QStringLiteral("「") + shown + QStringLiteral("」を開くことができません") + QLatin1Char('\n')
                         + vb::errorDescription(e.number()));
        return 0;
    }
    if (!readDrawing(in, showMessages, shown))
        return 0;
    afterPlainRead();
    return -1;
}

namespace {
// Set by ReadDrawingFileOrKeep when a failed read kept the drawing.
bool lastReadKept = false;
} // namespace

bool LastReadKeptDrawing() { return lastReadKept; }

int16_t ReadDrawingFileOrKeep(const QString& path, int16_t showMessages)
{
    lastReadKept = false;
    // The whole file first: one that cannot be read changes nothing.
    QByteArray bytes;
    try {
        BinaryReader whole = BinaryReader::openFile(path);
        bytes = whole.readBytes(whole.size());
    } catch (const std::exception& e) {
        const auto* rt = dynamic_cast<const vb::RuntimeError*>(&e);
        if (showMessages)
            showCritical(QStringLiteral("「") + path + QStringLiteral("」を開くことができません") + QLatin1Char('\n')
                         + vb::errorDescription(rt ? rt->number() : int(vb::ErrOutOfMemory)));
        lastReadKept = true;
        return 0;
    }
    DrawingSnapshot snap;
    const bool kept = takeSnapshot(snap);
    const bool rowsInMemory = sheetRowsInMemory;
    gFileFlags = -1;
    BinaryReader in = BinaryReader::fromBytes(bytes);
    int number = 0;
    if (readDrawing(in, 0, path, &number)) {
        afterPlainRead();
        return -1;
    }
    // A drawing that could not be kept is lost as before: the reader has
    // left an empty one.
    if (kept) {
        restoreSnapshot(snap);
        sheetRowsInMemory = rowsInMemory;
        lastReadKept = true;
    }
    if (showMessages)
        showCritical(QStringLiteral("読み込みに失敗しました") + QLatin1Char('\n') + readFailureReason(bytes, number)
                     + QLatin1Char('\n') + QStringLiteral("「") + path + QStringLiteral("」"));
    return 0;
}

int16_t ReadDrawingData(const QByteArray& bytes, int16_t showMessages)
{
    gFileFlags = -1;
    BinaryReader in = BinaryReader::fromBytes(bytes);
    return readDrawing(in, showMessages, QString());
}

void WriteSettingPair(BinaryWriter& out, int32_t key, const QString& text)
{
    out.writeLong(key);
    out.writeText(text);
}

void WriteExtraSettings(BinaryWriter& out)
{
    for (int i = 0; i < 4; ++i)
        WriteSettingPair(out, i, vb::CStr(gExtraSingles[std::size_t(i)]));
    WriteSettingPair(out, 4, gHafuSetting);
    WriteSettingPair(out, 5, gToiSetting);
    WriteSettingPair(out, 6, gNoDrawMune ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSettingPair(out, 8, QString::number(gExtraLongA));
    WriteSettingPair(out, 11, QString::number(gExtraLongB));
    WriteSettingPair(out, 15, gNaikanExtraTex[0]);
    WriteSettingPair(out, 16, gNaikanExtraTex[1]);
    WriteSettingPair(out, 18, gNaikanExtraTex[2]);
    WriteSettingPair(out, 17, gExtraTextA);
    WriteSettingPair(out, 19, gExtraTextB);
    WriteSettingPair(out, 20, QString::number(gKabeColor));
    WriteSettingPair(out, -1, QString());
}

void ReadExtraSettings(BinaryReader& in)
{
    // A value that is not a number leaves the variable at its reset value.
    const auto toLong = [](const QString& s, int32_t& v) {
        try {
            v = vb::CLng(s);
        } catch (const vb::RuntimeError&) {
        }
    };
    for (;;) {
        const int32_t key = in.readLong();
        QString text = in.readText();
        if (key == -1)
            return;
        switch (key) {
        case 0: case 1: case 2: case 3:
            try {
                gExtraSingles[std::size_t(key)] = vb::CSng(text);
            } catch (const vb::RuntimeError&) {
            }
            break;
        case 4: gHafuSetting = text; break;
        case 5: gToiSetting = text; break;
        case 6: {
            int32_t v = gNoDrawMune ? 1 : 0;
            toLong(text, v);
            gNoDrawMune = truth(v != 0);
            break;
        }
        case 8: toLong(text, gExtraLongA); break;
        case 11: toLong(text, gExtraLongB); break;
        case 15: gNaikanExtraTex[0] = text; break;
        case 16: gNaikanExtraTex[1] = text; break;
        case 18: gNaikanExtraTex[2] = text; break;
        case 17: gExtraTextA = text; break;
        case 19: gExtraTextB = text; break;
        case 20: toLong(text, gKabeColor); break;
        default: break;
        }
    }
}

void RebuildBihinSub()
{
    gBihinSub.redim(std::max<int16_t>(gBihinRec.Max, 0));
    for (int32_t r = 0; r < gBihinRec.Count; ++r) {
        const BihinRec* rec = gBihinRec.find(r);
        if (!rec || rec->Owner < 0 || !IsNodeIndex(rec->Owner) || !gBihinSub.inRange(r))
            continue;
        const int16_t code = gDrawNode[rec->Owner].Code;
        if (code < 200) {
            gBihinSub[r] = -32768;
        } else {
            const int16_t def = BihinModule::FindBihinDef(code);
            if (const BihinDef* d = gBihinDef.find(def))
                gBihinSub[r] = d->RefSide;
        }
    }
}

void ReleaseStalePartSymbols()
{
    // The fixture catalogue reconciliation and the sheet parts belong to the
    // fixture and sheet subsystems. Their payloads are still kept as bytes,
    // so there is no definition or part to compare with: deleting fixtures
    // here would lose them, so nothing is released yet.
}

int16_t HashFontName(const QString& name)
{
    int32_t h = 0;
    for (const QChar ch : name) {
        const QByteArray b = vb::toCp932(QString(ch));
        int32_t code = 0;
        if (b.size() >= 2)
            code = int16_t(uint16_t((uint8_t(b[0]) << 8) | uint8_t(b[1])));
        else if (b.size() == 1)
            code = uint8_t(b[0]);
        const int64_t next = int64_t(h) * 3 + code;
        if (next >= INT32_MIN && next <= INT32_MAX)
            h = int32_t(next);
    }
    return int16_t((h < 0 ? -int64_t(h) : int64_t(h)) % 1023);
}

void SubstituteMissingLabelFonts()
{
    const QChar mark(1);
    QHash<QString, QString> substitute;
    for (int32_t r = 0; r < gRoomRec.Count; ++r) {
        RoomRec* rec = gRoomRec.find(r);
        if (!rec)
            continue;
        const qsizetype at = rec->LabelText.indexOf(mark);
        if (at < 0)
            continue;
        QStringList fields = rec->LabelText.mid(at + 1).split(QLatin1Char(','));
        const QString face = fields[0];
        auto it = substitute.find(face);
        if (it == substitute.end())
            it = substitute.insert(face, platform::IsFontInstalled(face) ? face
                                                                         : QStringLiteral("ＭＳ Ｐゴシック"));
        fields[0] = *it;
        rec->LabelText = rec->LabelText.left(at + 1) + fields.join(QLatin1Char(','));
    }
}

void ResetFileSections()
{
    gGaiyou = GaiyouRec{};
    for (int i : {5, 6, 7, 8, 9, 10, 13, 14})
        gGaiyou.Text[std::size_t(i)] = QStringLiteral("0.00");
    // Upper indexes a and b of a new record are 0: one entry each.
    gInitSettingRec = InitSettingRec{};
    gInitSettingRec.ListA.redim(0);
    gInitSettingRec.Entries.redim(0);
    gGaiyouFlag = -1;

    gGridTable.erase();
    gGridCount = 0;
    gCurGrid = 0;
    CommonVozurModule::LoadGridTable();

    gTextureTable.redim(31);
    gTextureCount = 31;
    CommonETCModule::LoadExteriorTextureSet(QString());
    CommonETCModule::LoadDefaultExteriorTextures();

    gWallPartsFile.clear();
    for (auto& group : gNaikanTexSets)
        for (QString& s : group)
            s.clear();
    gNaikanTexName.redim(0);
    gNaikanTexIndex.redim(0);
    gNaikanTexCount = 0;
    gNaikanEtcTex.redim(0);
    gNaikanEtcTexCount = 0;
    TextModule::ClearSheetArray();
    sheetRowsInMemory = false;

    gExtraSingles = {};
    gHafuSetting.clear();
    gToiSetting.clear();
    gNoDrawMune = 0;
    gExtraLongA = 0;
    gExtraLongB = 0;
    gNaikanExtraTex = {};
    gExtraTextA.clear();
    gExtraTextB.clear();
    // The selected interior set comes back, as the exterior one does: a
    // drawing that carries no sets uses it rather than empty names.
    NaikanModule::LoadInteriorTextureSettings();

    ClearKeptSections();
}

void ClearSheetRowsForNewDrawing()
{
    TextModule::ClearSheetArray();
    sheetRowsInMemory = false;
    if (gSheetDB.isOpen())
        storeSheetRowsToDatabase();
}

void ClearKeptSections()
{
    gLegacyFaceMarks = 0;
    for (int16_t tag : {40, 52})
        KeptSectionOf(tag) = KeptSection{};
}

} // namespace FileIOModule

namespace CommonETCModule {

void ReadDrawingSettings(const QString& path)
{
    struct Saved {
        GaiyouRec gaiyou = gGaiyou;
        int16_t flag = gGaiyouFlag;
        InitSettingRec init = gInitSettingRec;
        std::array<float, 4> singles = gExtraSingles;
        QString specA = gHafuSetting, specB = gToiSetting;
        int16_t mune = gNoDrawMune;
        int32_t longA = gExtraLongA, longB = gExtraLongB;
        std::array<QString, 3> naikan = gNaikanExtraTex;
        QString textA = gExtraTextA, textB = gExtraTextB;
        int32_t kabeColor = gKabeColor;
    } saved;
    try {
        {
            BinaryReader in = BinaryReader::openFile(path);
            while (!in.atEnd()) {
                const int16_t tag = in.readInteger();
                switch (tag) {
                case 0:
                    in.requireCount(21, 4);
                    in.skip(84);
                    break;
                case 8: DrawingFileSections::ReadGaiyouShort(in); break;
                case 20: {
                    const int16_t u = in.readInteger();
                    if (u < 0)
                        damaged();
                    in.requireCount(int64_t(u) + 1, 4);
                    in.skip((int64_t(u) + 1) * 4);
                    break;
                }
                case 26: DrawingFileSections::ReadGaiyouOld(in); break;
                case 27: DrawingFileSections::ReadGaiyouFull(in); break;
                case 38: gGaiyouFlag = in.readInteger(); break;
                case 39: DrawingFileSections::ReadInitSetting(in); break;
                case 74: FileIOModule::ReadExtraSettings(in); break;
                default: break;   // a section this reader does not know: its tag only
                }
            }
        }
        if (!gDebug)
            QFile::remove(path);
        if (gBukkenSheetCount != 0)
            storeSheetRowsToDatabase();
    } catch (const std::exception& e) {
        // The settings stay as they were before the read.
        gGaiyou = saved.gaiyou;
        gGaiyouFlag = saved.flag;
        gInitSettingRec = saved.init;
        gExtraSingles = saved.singles;
        gHafuSetting = saved.specA;
        gToiSetting = saved.specB;
        gNoDrawMune = saved.mune;
        gExtraLongA = saved.longA;
        gExtraLongB = saved.longB;
        gNaikanExtraTex = saved.naikan;
        gExtraTextA = saved.textA;
        gExtraTextB = saved.textB;
        gKabeColor = saved.kabeColor;
        showCritical(readFailedText(path, e));
    }
}

} // namespace CommonETCModule
