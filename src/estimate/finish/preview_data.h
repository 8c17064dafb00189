#pragma once
// The document of the finish-schedule window without the window: the finish
// schedule (mode 1, A3 landscape) and the per-room estimate (mode 2, A4
// portrait) gathered from the plan and the property's estimate rows, their
// page layouts on any canvas, and the schedule's data and text files.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/vb/array.h"

namespace platform {
class Canvas;
class Database;
} // namespace platform

// The finish entries of a room: 9 rows by 0..upper entries, stored row
// fastest (the order the data file writes them).
struct FinishTable {
    int32_t upper = -1;
    std::vector<QString> cells;
    void redim(int32_t entries);           // 0 To entries, emptied
    void redimPreserve(int32_t entries);   // 0 To entries, kept
    int32_t entrySlots() const { return upper + 1; }
    QString& at(int row, int32_t entry) { return cells[size_t(row) + 9 * size_t(entry)]; }
    const QString* find(int row, int32_t entry) const
    {
        return row >= 0 && row < 9 && entry >= 0 && entry <= upper ? &cells[size_t(row) + 9 * size_t(entry)] : nullptr;
    }
};

struct ScheduleRoom {
    int16_t Storey = 0;
    int16_t SheetNo = 0;
    QString RoomName;
    FinishTable Finishes;
    std::array<int16_t, 9> FinishCounts{};
    std::array<QString, 10> FittingCounts;
    vb::Array<QString> Accessories;
    int16_t AccessoryCount = 0;
    int16_t LineCount = 0;
    int16_t UpperLines = 0;
    int16_t LowerLines = 0;
};

struct SchedulePage {
    int16_t RoomCount = 0;
    vb::Array<ScheduleRoom> Rooms{0};
};

struct EstimateRow {
    int32_t SekisanID = 0;
    int32_t BuzaiID = 0;
    std::array<QString, 7> Cells;
};

struct EstimateRoom {
    int16_t Storey = 0;
    int16_t SheetNo = 0;
    QString RoomName;
    int16_t RowCount = 0;
    std::array<int16_t, 9> PartCounts{};
    std::array<vb::Array<EstimateRow>, 8> Rows;   // part p in Rows[p - 1]
};

struct EstimatePage {
    int16_t RoomCount = 0;
    vb::Array<EstimateRoom> Rooms{0};
};

// One room of a storey as the lists give it.
struct StoreyRoom {
    int16_t Node = 0;
    int16_t RoomId = 0;
    int16_t DispCode = 0;
};

class PreviewHeyaData {
public:
    PreviewHeyaData();
    virtual ~PreviewHeyaData() = default;

    // ---- mode 1: the finish schedule ----
    void InitScheduleHeadings();
    void LoadOutlineValues();
    // Gathers the pages; a database failure is shown once and leaves one
    // empty page. False then.
    bool LoadScheduleData();
    // Rooms of storey s + 1 (kind room on list s + 1) in display order; the
    // codes come from `dispCodes` (部屋ID -> DispCode), 32766 when missing.
    static std::vector<StoreyRoom> GetStoreyRooms(const std::unordered_map<int, int16_t>& dispCodes, int16_t storey);
    // Insertion sort by display code: equal codes end in reverse list order.
    static void SortRoomsByDispCode(std::vector<StoreyRoom>& list);
    // 部屋リスト's display codes by room id (Null reads 0).
    static std::unordered_map<int, int16_t> ReadDispCodes(platform::Database& db);

    // ---- mode 2: the per-room estimate ----
    void InitEstimateHeadings();
    bool LoadEstimateData();

    // ---- layout and drawing (mode by PreviewMode) ----
    // The layout values the window sets at its load, per document.
    void InitFinishLayout();
    void InitEstimateLayout();
    void SetupFinishColumns(platform::Canvas& c);
    void SetupEstimateColumns(platform::Canvas& c);
    void DrawPage(platform::Canvas& c, int16_t page);
    // Occurrences of `what` in `text`; -1 when the text is longer than 32000.
    static int32_t CharCount(const QString& text, const QString& what);

    // ---- files ----
    QByteArray SiageDataBytes() const;
    QByteArray SiageTextBytes() const;
    // Written to a temporary file beside the target, then renamed over it;
    // a failure is shown and leaves the target as it was. False then.
    bool SaveSiageData(const QString& path);
    bool SaveSiageText(const QString& path);

    int16_t PreviewMode = 1;
    int16_t PageCount = 1;
    vb::Array<SchedulePage> SchedulePages{1};
    std::array<QString, 4> DocumentTitles;
    std::array<QString, 17> OutlineLabels;
    std::array<QString, 9> OutlineValues;
    std::array<QString, 9> AreaLabels;
    std::array<QString, 9> AreaValues;
    std::array<std::array<QString, 3>, 8> ExteriorValues;
    QString Remarks;
    std::array<std::array<QString, 3>, 15> ScheduleHeadings;

    vb::Array<EstimatePage> EstimatePages{1};
    int16_t LinesPerPage = 42;
    std::array<QString, 9> EstimateHeadings;
    QString EstimateTitle;
    std::array<QString, 2> TotalTexts;

    // The page of the document on a paper of that size (twips): 1 when the
    // table fits with a centimetre to spare, else the factor that shrinks the
    // whole page, in both directions, until it fits. The layout keeps its own
    // twips; the target's scale and the fonts take the factor.
    float FitFactor(double paperWidth, double paperHeight) const;
    // Sets the target's scale for a paper of that size (twips) and PaperFit.
    void ScaleToPaper(platform::Canvas& c, double paperWidth, double paperHeight);
    // Font sizes relative to their points: the display zoom on the paper's fit.
    float DrawZoom() const { return ZoomFactor * PaperFit; }

    // Layout (twips of the page unless said).
    float ZoomFactor = 1.0f;
    float PaperFit = 1.0f;
    float TableTop = 0;
    float TableBottom = 0;
    float LineHeight = 0;
    float HeadLineHeight = 0;
    float BaseFontSize = 0;
    float TwipsPerCm = 567.0f;
    std::array<float, 20> ColumnX{};

protected:
    // A database failure while gathering: shown once (exclamation).
    virtual void ReportDatabaseError(const QString& text);

private:
    void clearSchedule();
    void clearEstimate();
    void DrawFinishTable(platform::Canvas& c, int16_t page);
    void DrawFinishRows(platform::Canvas& c, int16_t page);
    void DrawOutlineFrame(platform::Canvas& c);
    void DrawOutlineValues(platform::Canvas& c);
    void DrawEstimateFrame(platform::Canvas& c);
    void DrawEstimateRooms(platform::Canvas& c, int16_t page);
    void DrawEstimateRow(platform::Canvas& c, float y, const EstimateRow& row);
};
