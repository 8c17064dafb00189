#pragma once
// The sheet document: element tables, parts (named entry lists), books of
// pages and the group stack, one global document for the whole process.
// Also the block text writer the plan labels use.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "plan/geometry/placement.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/plan_types.h"
#include "platform/draw/canvas.h"
#include "platform/vb/array.h"
#include "sheets/document/page_renderer.h"
#include "sheets/document/paper_sizes.h"

class QImage;
class QWidget;

namespace platform {
class Canvas;
class BinaryReader;
class BinaryWriter;
class ComboBox;
class PictureBox;
} // namespace platform

namespace CADModule {
// Prints the lines (ended by CR, the character after it skipped) in the box
// from p1 to p2 in the canvas's font and colour: horizontally by the code's
// low two bits from p1.x (0 left, 1 right on p2.x, 2 centred, 3 nothing),
// vertically by (code / 8 rounded) And 3 (0 centred, 1 top, 2 bottom, 3 from
// the current position). out receives the position after the last line.
void DrawTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                double& outX, double& outY);
// Where the plan labels put their lines (corners taken in either order,
// lines split at line feeds), appended to out in the colour given.
void PlaceTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                 platform::COLORREF colour, std::vector<platform::Canvas::TextPiece>& out);
// The same in two steps, for a text placed several times in one font:
// its lines measured once, then placed in each box.
struct MeasuredText {
    QStringList lines;
    std::vector<double> widths, heights;
    double total = 0;
};
void MeasureText(platform::Canvas& canvas, const QString& text, MeasuredText& out);
void PlaceMeasuredText(const MeasuredText& text, PlanPoint p1, PlanPoint p2, int16_t align, platform::COLORREF colour,
                       std::vector<platform::Canvas::TextPiece>& out);

// ---- entry types and bits ------------------------------------------------------
constexpr int16_t kCadEntryLine = 1;
constexpr int16_t kCadEntryText = 2;
constexpr int16_t kCadEntryPolyline = 5;
constexpr int16_t kCadEntryGroup = 6;
constexpr int16_t kCadEntryRect = 7;
constexpr int16_t kCadEntryImage = 8;
constexpr int16_t kCadEntryDim = 9;
constexpr int16_t kCadEntryObject = 10;
constexpr int16_t kCadDeleted = 0x4000;       // in the type word

constexpr int16_t kCadSelected = 0x2;         // entry flag bits
constexpr int16_t kCadInGroup = 0x8;
constexpr int16_t kCadLockMark = 0x20;
constexpr int16_t kCadFixed = 0x40;
constexpr int16_t kCadChained = 0x80;

constexpr int16_t kCadPartHold = 0x1;         // part flag bits
constexpr int16_t kCadPartSheet = 0x4;

// ---- records --------------------------------------------------------------------
struct CadElemRef {
    int16_t Type = 0;      // element type; &H4000 deleted
    int32_t Record = 0;    // record index; a group entry's member count
    int16_t Flags = 0;
    int16_t Group = 0;     // view code, label code or group identifier
    bool operator==(const CadElemRef&) const = default;
};

struct CadLineRec {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // x1 links a free record
    int16_t Width = 0;                       // points
    int16_t Style = 0;                       // draw-style code
    int32_t Color = 0;
    bool operator==(const CadLineRec&) const = default;
};

struct CadTextRec {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // frame corners; x1 links a free record
    QString Text;                            // lines separated by CR
    int16_t Font = 0;                        // index into gCadFont
    float Size = 0;                          // points
    int32_t Color = 0;
    float Angle = 0;                         // degrees
    int16_t Bold = 0, Italic = 0, Strikethrough = 0, Underline = 0;
    int16_t Align = 0;
    bool operator==(const CadTextRec&) const = default;
};

struct CadPolyRec {
    int16_t PointCount = 0;
    vb::Array<PlanPoint> Points;
    int16_t Width = 0;                       // links a free record
    int32_t LineColor = 0;
    int32_t FillColor = 0;
    int16_t Flags = 0;                       // &H1 closed, &H2 filled
    bool operator==(const CadPolyRec&) const = default;
};

// Point attributes and end marks of the polyline at the same index. The
// letter fields carry values no operation here interprets.
struct CadPolyPtsRec {
    int32_t A = 0;
    int16_t B = 0;
    vb::Array<int16_t> Codes;
    int32_t StartType = 0, StartRatio = 0, C = 0, D = 0, E = 0;
    int32_t EndType = 0, EndRatio = 0, F = 0, G = 0, H = 0;
    int16_t I = 0, PenStyle = 0, J = 0;
    int32_t K = 0, L = 0, M = 0;
    int16_t N = 0;
    int16_t StringCount = 0;
    vb::Array<QString> Strings;
    bool operator==(const CadPolyPtsRec&) const = default;
};

struct CadRectRec {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;   // Left links a free record
    bool operator==(const CadRectRec&) const = default;
};

struct CadImageRec {
    int32_t x = 0, y = 0;                    // x links a free record
    int32_t Width = 0, Height = 0;           // part units
    float Reserved1 = 0;
    QString FileName;                        // relative to the data folder, or empty
    int16_t Reserved2 = 0;
    int32_t PixelWidth = 0, PixelHeight = 0;
    int32_t Reserved3 = 0;
    vb::Array<uint32_t> Pixels;              // 0x00RRGGBB, rows from the top
    bool operator==(const CadImageRec&) const = default;
};

struct CadDimSeg {
    int32_t A = 0;
    QString Text;
    int32_t B = 0;
    bool operator==(const CadDimSeg&) const = default;
};

struct CadDimRec {
    int32_t x = 0, y = 0;                    // x links a free record
    int16_t SegCount = 0;
    vb::Array<CadDimSeg> Segs;
    int32_t FrameWidth = 0, FrameHeight = 0;
    float Direction = 0;
    int32_t V1 = 0, V2 = 0;
    int32_t x2 = 0, y2 = 0;
    int16_t Value = 0;
    bool operator==(const CadDimRec&) const = default;
};

// The factor by which a dimension's drawing multiplies its segment positions
// (on top of the part's scale), kept as the bit pattern of a float in V1:
// bits 0, as every record read from a file has, mean 1.
inline float DimLengthFactor(const CadDimRec& r)
{
    return r.V1 == 0 ? 1.0f : std::bit_cast<float>(r.V1);
}
inline void SetDimLengthFactor(CadDimRec& r, float factor)
{
    r.V1 = factor == 1.0f ? 0 : std::bit_cast<int32_t>(factor);
}

struct CadObjectRec {
    int32_t x = 0, y = 0;                    // x links a free record
    int32_t Width = 0, Height = 0;
    QString Kind;                            // the form tool's key
    QString Setting1, Setting2, Setting3;
    bool operator==(const CadObjectRec&) const = default;
};

struct CadPartRec {
    QString Name;
    int16_t Flags = 0;
    float Scale = 1.0f;
    int16_t Count = 0;                       // entries in use
    int16_t SavedCount = 0;
    int16_t Max = 0;                         // upper bound of the entry list
    vb::Array<CadElemRef> Elems;
    int16_t UseCount = 0;                    // 0: a free slot
    bool operator==(const CadPartRec&) const = default;
};

struct CadPageRec {
    QString PartName;
    int16_t Style = 0;                       // the book's style code when added
    vb::Array<int16_t> Values;
    int16_t Value = 0;
    bool operator==(const CadPageRec&) const = default;
};

struct CadBookRec {
    vb::Array<CadPageRec> Pages;
    int16_t PageCount = 0;
    QString Paper;                           // "" or code "000" & orientation digit
    int16_t Id = 0;
    int16_t Style = 0;
    QString Name;                            // empty: a free slot
    bool operator==(const CadBookRec&) const = default;
};

// Count, capacity (upper bound) and free-list head of an element table.
struct CadTableHead {
    int32_t Count = 0;
    int32_t Max = 0;
    int32_t Free = -1;
    bool operator==(const CadTableHead&) const = default;
};

// ---- the document ---------------------------------------------------------------
extern vb::Array<CadLineRec> gCadLine;
extern vb::Array<CadTextRec> gCadText;
extern vb::Array<CadPolyRec> gCadPoly;
extern vb::Array<CadPolyPtsRec> gCadPolyPts;
extern vb::Array<CadRectRec> gCadRect;
extern vb::Array<CadImageRec> gCadImage;
extern vb::Array<CadDimRec> gCadDim;
extern vb::Array<CadObjectRec> gCadObject;
extern CadTableHead gCadLineHead, gCadTextHead, gCadPolyHead, gCadRectHead, gCadImageHead, gCadDimHead,
    gCadObjectHead;

extern vb::Array<QString> gCadFont;
extern int16_t gCadFontCount, gCadFontMax, gCadFontThird;
extern vb::Array<CadElemRef> gCadLoose;
extern int16_t gCadLooseCount, gCadLooseMax;
extern vb::Array<CadPartRec> gCadPart;
extern int16_t gCadPartCount, gCadPartMax;
extern vb::Array<CadBookRec> gCadBook;
extern int16_t gCadBookCount, gCadBookMax;

extern int16_t gCadCurPart;
// Group state while elements are added.
extern int16_t gCadGroupOpen, gCadGroupMembers, gCadGroupEntry;
struct CadGroupStack {
    vb::Array<int16_t> Entry;
    vb::Array<int16_t> Members;
    int16_t Depth = 0;
    int16_t Max = 5;
};
extern CadGroupStack gCadGroupStack;
extern int16_t gCadBasePoint, gCadKabeFlag;
extern int16_t gRoomStoreyMask;

// ---- document, parts ------------------------------------------------------------
void ClearSheetData();
void ResetSheetDocument();
void ResetSheetDocumentGlobals();
int16_t AllocPart(const QString& name);
void ReleasePart(int16_t part);
int16_t CreateTempPart();

// ---- record allocation and adders ------------------------------------------------
int32_t AllocLineRecord();
int16_t AllocTextRecord();
int32_t AllocPolyRecord();
int32_t AllocRectRecord();
int32_t AllocImageRecord();
int32_t AllocObjectRecord();
int32_t AllocDimRecord();

// Font settings a text element takes over.
struct CadFont {
    QString Name;
    double Size = 9;
    bool Bold = false, Italic = false, Strikethrough = false, Underline = false;
};

// The text record's font (its size times scale) into font, and back: the
// name is found or added in the font-name table. A record index outside the
// text table leaves the font, or the table, as it was.
void GetTextElementFont(int32_t record, CadFont& font, float scale);
void SetTextElementFont(const CadFont& font, int32_t record);
// The same font as a drawing surface's font object, and back.
inline CadFont ToCadFont(const platform::StdFont& f)
{
    return {f.Name, f.Size, f.Bold, f.Italic, f.Strikethrough, f.Underline};
}
inline platform::StdFont ToStdFont(const CadFont& f)
{
    platform::StdFont out;
    out.Name = f.Name;
    out.Size = f.Size;
    out.Bold = f.Bold;
    out.Italic = f.Italic;
    out.Underline = f.Underline;
    out.Strikethrough = f.Strikethrough;
    return out;
}

int16_t AddElementRef(int16_t type, int32_t record, int16_t& part);
int16_t AddLineElement(PlanPoint p1, PlanPoint p2, int16_t width, int32_t colour, int16_t style);
int16_t AddTextElement(PlanPoint p1, PlanPoint p2, const QString& text, const CadFont& font, int32_t colour,
                       int16_t align, float angle);
int16_t AddPolylineElement(const vb::Array<PlanPoint>& points, int16_t count, int32_t lineColour,
                           int32_t fillColour, int16_t width, int16_t flags);
int16_t AddSegmentElement(PlanPoint p1, PlanPoint p2, int16_t width, int32_t colour, int16_t penStyle);
int16_t AddRectElement(PlanPoint p1, PlanPoint p2);
int16_t AddImageElement(PlanPoint pos, int32_t width, int32_t height, const QString& fileName,
                        const QImage* picture);
int16_t AddFormObjectElement(PlanPoint pos, int32_t width, int32_t height, const QString& kind);
int16_t CopyElementRef(int16_t entry, int16_t duplicate);
int32_t DuplicateElementRecord(const CadElemRef& entry, int32_t record);
int16_t PushElementGroup();
void PopElementGroup();
int16_t InternFontName(const QString& name);
// The picture as 32-bit pixels 0x00RRGGBB, rows from the top.
int16_t GetPictureBits(const QImage* picture, vb::Array<uint32_t>& pixels, int32_t& width, int32_t& height);
void LoadImageElementBitmap(int32_t record);
// The picture file a stored image name stands for: a name relative to the
// data folder, or a whole name inside the texture folder (the pictures of
// expanded fittings). nullopt for a field image, a name that would leave
// those folders, or no such file.
std::optional<QString> ImageElementFile(const QString& name);

// ---- part and element access ----------------------------------------------------
void SetPartHoldFlag(int16_t part);
void ClearPartHoldFlag(int16_t part);
void SetPartFlag4(int16_t part, int16_t on);
int16_t SelectPart(int16_t part);              // returns the part current before
int16_t GetCurrentPart();
int16_t FindPart(const QString& name);
int16_t FindOrAddPart(const QString& name, float scale);
// Fills type, record index and flags of entry `entry` of the part (-1: the
// current part, written back); returns the entry's group word.
int16_t GetElementEntry(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t& part);
int16_t GetElementEntry(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t&& part);
void SetElementGroup(int16_t entry, int16_t group);
int16_t GetElementGroup(int16_t entry);
int32_t GetElementRecord(int16_t entry);
int16_t GetElementFlags(int16_t entry);
void SetElementMark(int16_t entry, int16_t on);
bool IsElementMarked(int32_t entry);
bool GetSelectableElement(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t& group);
bool IsElementSelected(int16_t entry);
int16_t GetPartElementCount(int16_t part);
float GetCurrentPartScale();
void CopyPartElements(int16_t source, int16_t dest, int16_t duplicate);
void CopyPart(int16_t source, int16_t dest, int16_t duplicate);
// Drops every entry of the part; unshared records go at the next compaction.
void ClearPartElements(int16_t part);

// ---- groups and chained runs ---------------------------------------------------
// A live group entry or a live entry with the in-group bit. part -1 is the
// current part (written back); false for indexes outside the part.
bool IsGroupStart(int16_t entry, int16_t& part);
bool IsGroupStart(int16_t entry);
// The outermost group holding the entry, or (entry, 1).
void GetGroupRange(int16_t entry, int16_t& first, int16_t& size, int16_t& part);
void GetGroupRange(int16_t entry, int16_t& first, int16_t& size);
// The innermost group holding the entry within `levels` group entries.
void GetGroupRangeInPart(int16_t entry, int16_t& first, int16_t& size, int16_t& levels, int16_t& part);
void UngroupElement(int16_t entry);
void UngroupSelected();
void GroupSelected();
int16_t SelectionHasGroups();
int16_t FindGroupById(int16_t id, int16_t mask, int16_t value, int16_t start, int16_t& part);
int16_t FindSelectedGroupById(int16_t id);
int16_t GetGroupMemberInfo(int16_t entry, int16_t id);
void GetGroupLinePoints(int16_t entry, vb::Array<PlanPoint>& points, int16_t& count);
void SetElementChained(int16_t entry);
bool IsChainMember(int16_t entry);
void FindChainOfElement(int16_t entry, int16_t& first, int16_t& size);
void CountChainLinesAndTexts(int16_t entry, int32_t& lines, int32_t& texts);

// ---- selection and hit tests ------------------------------------------------------
// Topmost entry of the current part under (x, y) below `start` (-1: from the
// top); start is lowered by one. A line or polyline hit sets tol to its
// distance.
int16_t HitTestElement(float x, float y, int16_t& start, float& tol, float unused = 1.0f);
int16_t HitTestNextElement(int16_t type, float x, float y, int16_t& start, float& tol);
// (kind 0 none / 1 vertex / 2 edge, entry, vertex or edge index, 0).
std::array<int32_t, 4> PickPolylineVertex(float x, float y, float tol);
void SetElementSelected(int16_t entry, int16_t on);
void ToggleElementSelected(int16_t entry);
void ClearCurrentSelection();
void ClearPartSelection(int16_t part);
void SelectAllElements(int16_t part);
int16_t FindFirstSelectedElement();
int16_t CountSelectedElements();
int16_t FindNextSelectedOfType(int16_t type, int16_t& start);
void SelectElementsInRect(PlanPoint p1, PlanPoint p2);
bool IsGroupInsideRect(const PlanRect& r, int16_t entry);
bool IsChainInsideRect(const PlanRect& r, int16_t entry);
// True when the entry's record index lies inside its table's count.
bool IsRecordInTable(int16_t type, int32_t record);

// ---- deletion, undo and draw order --------------------------------------------------
void MarkElementDeleted(int16_t entry, int16_t& part);
void DeleteSelectedElements(int16_t& part);
void SaveUndo();
void RestoreUndo();
bool HasUndoPart();
void ResetUndoPart();
// The undo snapshot kept aside under another name while an edit that may
// fail takes a new one: put back (the new one released) when the edit
// failed, released when it succeeded. -1 when there was no snapshot.
int16_t SetUndoPartAside();
void PutUndoPartBack(int16_t held);
void ReleaseHeldUndoPart(int16_t held);
void BringSelectionToFront();
void SendSelectionToBack();

// ---- affine edits --------------------------------------------------------------
// A matrix maps (x, y) to (M00 x + M10 y + M20, M01 x + M11 y + M21), each
// rounded halves to even; a result outside 32 bits is error 6.
void TransformPoint(const Matrix3& m, PlanPoint& p);
void MakeScaleMatrix(Matrix3& m, int32_t px, int32_t py, float sx, float sy);
// The appliers divide the 2x2 block of M by its weight (M02 + M12 + M22; 0 is
// error 11) in place, then compute every touched record before writing any:
// an error (6 outside 32 bits, 11 for a dimension whose direction collapses)
// leaves every record as it was. part -1 is the current part.
void ScaleSelection(int32_t px, int32_t py, float sx, float sy, int16_t part);
void MoveSelection(float dx, float dy, int16_t part);
void RotateSelection(int32_t px, int32_t py, double angle, int16_t part);
void TransformSelection(Matrix3& m, int16_t part);
// The outermost group holding the entry of the current part (fixed members
// skipped); an entry in no group changes nothing. Texts scale their size and
// dimensions their length factor.
void ScaleGroupOfElement(int16_t entry, int32_t px, int32_t py, float sx, float sy);
void TransformGroup(int16_t entry, Matrix3& m);
// The same for the chained run holding the entry.
void ScaleChainOfElement(int16_t entry, int32_t px, int32_t py, float sx, float sy);
void TransformGroupOfElement(int16_t entry, Matrix3& m);
// Appends mirrored copies of the current part's selection, selected, and
// unselects the sources: 0 about the top edge of the selection box, 1 the
// right, 2 the bottom, 3 the left (the box's max edge lies one beyond).
// Other modes change nothing.
void MirrorSelection(int16_t mode);
void GetTwoPointBounds(PlanPoint a, PlanPoint b, PlanPoint& mn, PlanPoint& mx);

// ---- element helpers --------------------------------------------------------------
// The text's frame (first corner, width and height from the second corner's
// x and y) turned by its angle about the first corner.
std::array<PlanPoint, 4> GetRotatedTextCorners(int32_t record);
void GetTextFrameBounds(int32_t record, PlanPoint& mn, PlanPoint& mx);
// Mean of the selected lines', texts' and rectangles' corners, the polylines'
// centroids and the images' centres (single precision); (0, 0) for none.
void GetSelectionCenter(float& cx, float& cy);
// Moves p to its foot on the line through a and b.
void ProjectPointOnLine(PlanPoint& p, PlanPoint a, PlanPoint b);
// (x1, y1), (x2, y1), (x2, y2), (x1, y2) into out[0..3].
void RectToPolygon(const PlanRect& r, vb::Array<PlanPoint>& out);
// Box of the first count points; empty (min above max) for none.
void GetPointArrayBounds(const vb::Array<PlanPoint>& pts, int16_t count, PlanPoint& mn, PlanPoint& mx);
void NoOp(QWidget* window, int16_t& flag);

// ---- data check -------------------------------------------------------------------
// Walks the part's entry list and shows the first anomaly (unknown type, a
// record outside its table, groups nested deeper than 11) in a message with
// the part's name; an in-group entry outside any group beeps. A released part
// is not checked.
void CheckPartData(int16_t part);

// ---- part files -------------------------------------------------------------------
// Reads a .qsp (or, by extension, LZ-packed .qsc) part file and appends its
// elements to the part. False leaves every table count and the part's count
// as they were; LastPartFileError() then says why.
bool LoadPartFile(const QString& path, int16_t part, int16_t& fileNo);
// The same reader on the bytes of a file (compressed when `compressed`).
bool LoadPartFileBytes(const QByteArray& bytes, bool compressed, int16_t part, const QString& name = QString());
// Writes the part (.qsc: packed with its pixels). The old file is replaced
// only after a complete write.
bool SavePartFile(const QString& path, int16_t part);
// A library part with base point and wall flag: 0 or a run-time error number.
int32_t SaveLibraryPartFile(const QString& path, int16_t part, int16_t basePoint, int16_t wallFlag);
// The reason of the last failed load or save: "file, line n: what".
QString LastPartFileError();
// Draws the part file fitted into the box with a 5 % margin, centred; a file
// that does not load, or a part of no size, leaves the box untouched.
void DrawTateguPartPreview(platform::PictureBox& box, const QString& file);

// ---- page renderer (page_renderer.h) and its primitives --------------------------
// Polyline i through M (sheet units to device pixels): fill, end marks,
// outline. scale multiplies the width in points; a non-zero hairline draws
// the thinnest pen; a non-zero colour overrides the outline and marks and
// leaves out the fill; figure (only -1) applies the sheet colour settings
// of fixture figures; open polylines get at least minWidth pixels.
void FillPathPolygon(platform::Canvas& canvas, int32_t i, const Matrix3& m, float scale, int16_t hairline,
                     int32_t colour, int16_t figure, int32_t minWidth);
// One end mark (-1 dot, -2 filled arrow, -3 open arrow) at e, pointing from
// e into the line along (ux, uy); a filled arrow moves e to the middle of
// its head, so the line ends inside it.
void DrawEndMark(platform::Dc& dc, int16_t type, platform::GdiPoint& e, int32_t colour, float length, float spread,
                 int32_t penWidth, double ux, double uy);
// The image stretched into its frame, or a red dotted box with both
// diagonals when its picture cannot be had.
void DrawImageElement(platform::Canvas& canvas, int32_t i);
// A field image: the name starts with the character of code 1 and holds
// comma-separated parameters (at least 7 entries come back).
bool IsFieldImage(int32_t i);
QStringList SplitFieldImageName(int32_t i);
// The same test and split under the names the edit menu uses.
inline bool IsFieldCodeText(int32_t i) { return IsFieldImage(i); }
inline QStringList SplitFieldCodeText(int32_t i) { return SplitFieldImageName(i); }
// Moves whenever image records or their pixels may have changed: pictures
// kept for redraws are valid for one generation.
extern int32_t gCadImageGeneration;

// The fixture code's names of the base point and wall flag a part file carries.
inline int16_t& gPartBaseCode = gCadBasePoint;
inline int16_t& gPartWallFlag = gCadKabeFlag;

// ---- element boxes ----------------------------------------------------------------
// Boxes are not reset here: the caller resets (min above max) or passes a box
// to widen. A part without live elements leaves the box as it was.
void GetPolylineBounds(const vb::Array<PlanPoint>& pts, int16_t count, PlanPoint& mn, PlanPoint& mx);
// The turned frame of a dimension: four corners, empty without segments.
std::vector<PlanPoint> GetDimFrameCorners(int32_t record);
// Widens the box by the entry's element box (group and deleted entries add
// nothing). part -1 is the current part, written back.
void ExtendBoundsByElement(int16_t entry, PlanPoint& mn, PlanPoint& mx, int16_t& part);
void GetPartExtent(int16_t part, PlanPoint& mn, PlanPoint& mx);
// Box of the element or its outermost group / its chained run (reset first).
void GetElementBounds(int16_t entry, PlanPoint& mn, PlanPoint& mx);
void GetChainBounds(int16_t entry, PlanPoint& mn, PlanPoint& mx);
// Box of the selected entries of the current part, max raised by 1.
void GetSelectionBounds(PlanPoint& mn, PlanPoint& mx);
// Only the points of the part's live polylines.
void GetPartOutlineExtent(int16_t part, PlanPoint& mn, PlanPoint& mx);


// ---- packing and compaction -----------------------------------------------------
void PackPartEntries(int16_t part, bool compactTables);
void CompactElementArrays();
void MarkUsedRecords(int16_t type, vb::Array<int16_t>& map);
void CompactLineTable();
void CompactTextTable();
void CompactRectTable();
void CompactPolyTable();
void CompactImageTable();
void CompactObjectTable();
void CompactDimTable();
void RenumberAllParts();

// ---- books and pages ------------------------------------------------------------
int16_t AllocBook();
int16_t FindBook(const QString& name);
int16_t FindOrAddBook(const QString& name);
int16_t MakeBookFromPart(int16_t part);
int16_t FindPageOfPart(int16_t book, int16_t part);
int16_t FindOrAddBookPage(int16_t book, int16_t part);
bool IsBookPage(int16_t book, int16_t part);
int16_t FindPageIndex(int16_t book, int16_t part);
int16_t GetBookPageCount(int16_t book);
int16_t FindBookOfPart(int16_t part);
int16_t GetPageIndex();
int16_t GetPageCount();
void RemovePageFromBook(int16_t book, int16_t part);
QString GetPageTitle(int16_t book, int16_t page);

// ---- the sheet section of the drawing file ---------------------------------------
constexpr int kSheetDataDamaged = 31037;
void WriteSheetData(platform::BinaryWriter& out, bool backup);
// The sheet document by what it holds, for comparing two states of it: the
// same parts, entries, records and books give the same bytes however the
// tables happen to be laid out (free records, capacities, record numbers,
// the editor's undo snapshot).
void WriteSheetContent(platform::BinaryWriter& out);
// fileVersion is the version of the drawing file that holds the section: an
// older "V2DT" chunk carries the image table from version 19 on.
bool ReadSheetData(platform::BinaryReader& in, int16_t fileVersion);
// Throws vb::RuntimeError(31037) when the stream was damaged.
void ReadSheetDataOrDefaults(platform::BinaryReader& in, int16_t fileVersion);
// Replaces the point by its foot on the line a*x + b*y + c = 0, each
// coordinate rounded; a degenerate line (a = b = 0) leaves it as it is.
void ProjectPointOnLineEq(PlanPoint& p, double a, double b, double c);
} // namespace CADModule

namespace CADSubModule {
void ClearBookPages(int16_t book);
// Drops page `page` of the book with all its fields.
void RemoveBookPageAt(int16_t book, int16_t page);
void DeleteBook(int16_t book);
void RenamePageInBooks(int16_t part, const QString& newName);
// Lists the books by name, each item's data its style code.
void FillBookCombo(platform::ComboBox& combo);
// The selected lines (and open two-point polylines) of the current part that
// enclose an area, as one closed outline walked from its upper-left corner:
// points 0..ubound-1, the last equal to the first. Unallocated (ubound -1)
// when they close no outline.
vb::Array<PlanPoint> BuildOutlineFromSelection();
} // namespace CADSubModule

extern int16_t gSheetViewFlag;
