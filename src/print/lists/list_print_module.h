#pragma once
// The fitting list (建具表) and fixture list (備品表) of the print preview as
// ruled, paginated tables: columns, a font fitted to 95 % of the printable
// width, pages cut by the printable height, and one page drawn with its
// caption on the preview canvas or the printer. Lengths are twips of paper,
// font sizes points.
//
// The rows are groups (one fitting or fixture) with sub-rows (its parts);
// within a group a value equal to the one drawn above it is left blank.
#include <cstdint>
#include <vector>

#include <QString>

namespace platform {
class Canvas;
}
class PreviewVozurForm;

struct ListColumn {
    QString title;
    int16_t alignment = 0;   // 0 left, 1 right, 2 centre
    int32_t xOffset = 0;
    int32_t width = 0;
    int16_t widthChars = 0;
    QString lastText;
};

struct ListSubRow {
    int16_t kind = 0;
    QString memberName;
    QString remarks;
    QString quantity;   // a number, or empty
    QString unit;
};

struct TateguListGroup {
    QString symbol;
    QString name;
    int16_t width = 0;
    int16_t height = 0;
    int16_t mountingHeight = 0;
    std::vector<ListSubRow> subRows;
};

struct BihinListGroup {
    QString number;
    QString name;
    std::vector<ListSubRow> subRows;
};

// Where a list page starts: a group, and the sub-row inside it (a group
// longer than a page goes on over the next pages).
struct ListPageStart {
    int32_t group = 0;
    int32_t subRow = 0;
    bool operator==(const ListPageStart&) const = default;
};

extern std::vector<ListColumn> gListColumns;
extern std::vector<TateguListGroup> gTateguListGroups;
extern std::vector<BihinListGroup> gBihinListGroups;
extern std::vector<ListPageStart> gListPageStarts;

namespace ListPrintModule {

// Module state of the last set-up and fitting.
struct ListLayout {
    int16_t headerLines = 2;
    float fontSize = 10;
    float lineHeight = 200;
    float charUnit = 100;
    float margin = 50;
    float magnification = 1;
    int16_t pageCount = 0;
};
const ListLayout& Layout();

void InitListColumns(PreviewVozurForm& window, int16_t n, float magnification);
void DefineListColumn(int16_t index, const QString& title, const QString& key, int16_t widthChars, int16_t alignment);
int16_t CountTextLines(const QString& text);
void SetupTateguListColumns(PreviewVozurForm& window);
void SetupBihinListColumns(PreviewVozurForm& window);
void FitColumnsToWidth(PreviewVozurForm& window, int32_t pageWidth);
int16_t PaginateTateguList(int32_t pageHeight);
int16_t PaginateBihinList(int32_t pageHeight);
void DrawTateguListPage(platform::Canvas& target, int32_t pageWidth, int32_t pageHeight, int16_t listPage,
                        const QString& caption);
void DrawBihinListPage(platform::Canvas& target, int32_t pageWidth, int32_t pageHeight, int16_t listPage,
                       const QString& caption);
void ResetRepeatTexts();
void DrawListRow(platform::Canvas& target, int32_t tableTop, int32_t tableLeft, int32_t tableWidth, int32_t rowHeight,
                 int16_t rowIndex, const std::vector<QString>& cells);
void ClearTateguList();
void ClearBihinList();

// The rows of the lists: the program supplies them before the pages are
// made, and they stay as they are while their pages are shown or printed.
void SetTateguListRows(std::vector<TateguListGroup> groups);
void SetBihinListRows(std::vector<BihinListGroup> groups);

// The 部位 text of a sub-row kind.
QString TateguKindText(int16_t kind);
QString BihinKindText(int16_t kind);

} // namespace ListPrintModule
