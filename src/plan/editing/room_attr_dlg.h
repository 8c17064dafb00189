#pragma once
// The room attribute settings dialog: edits the room list and the room types
// of the estimate database on working copies in the same file, and creates
// and deletes the room estimate sheets of the entries it adds and deletes.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <QStringList>
#include <QVariant>

#include "plan/draw/room_style_sample.h"
#include "platform/sys/database.h"
#include "platform/ui/form.h"

class QTableWidget;
namespace platform {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class ImageBox;
class Label;
class ListBox;
class OptionButton;
class PictureBox;
class TabStrip;
class TextBox;
} // namespace platform

class HeyaZokuseiDlg : public platform::DefaultForm<HeyaZokuseiDlg> {
public:
    // The rows of one record set as last read, and its current row.
    struct RecordSet {
        QStringList columns;
        std::vector<QVariantList> rows;
        int current = -1;
        bool hasCurrent() const { return current >= 0 && current < int(rows.size()); }
        QVariant value(const QString& column) const;
        QVariant value(int row, const QString& column) const;
        int find(const QString& column, const QVariant& v) const;   // row index or -1
    };

    HeyaZokuseiDlg();
    ~HeyaZokuseiDlg() override;

    // ---- window ----
    platform::TabStrip* TabStrip1 = nullptr;
    std::array<platform::Frame*, 4> Frame1{};   // page i+1 of tab i+1
    platform::CommandButton* cmdOK = nullptr;
    platform::CommandButton* cmdCancel = nullptr;
    platform::CommandButton* cmdApply = nullptr;   // "更新(&A)"
    platform::PictureBox* Etched = nullptr;

    // ---- room list page ----
    QTableWidget* DBGrid2 = nullptr;
    platform::CommandButton* cmdAdd = nullptr;
    platform::CommandButton* cmdDelete = nullptr;

    // ---- attribute page ----
    platform::ListBox* List1 = nullptr;
    RoomStyleSample* roomImage = nullptr;
    platform::Label* roomJyohoMei = nullptr;
    std::array<platform::OptionButton*, 4> roomMeiDsp{};
    std::array<platform::Label*, 33> colorPalet{};
    std::array<RoomStyleSample*, 7> roomDrawStyle{};
    std::array<platform::Label*, 7> roomStyleSelectLbl{};
    platform::ImageBox* Image1 = nullptr;
    platform::ComboBox* TypeCmb = nullptr;

    // ---- type page ----
    platform::ListBox* DBList1 = nullptr;
    platform::TextBox* TypeName = nullptr;
    std::array<platform::CheckBox*, 9> CheckFlag{};   // 3 to 8 used

    // ---- fixture page ----
    QTableWidget* DBGrid1 = nullptr;
    platform::ListBox* List2 = nullptr;

    // ---- steps of opening and closing ----
    void SetupTabs();
    bool MakeWorkingCopies();
    void OpenRecordsets();
    bool DeleteSheetsOfDeletedRooms();
    bool CommitWorkingCopies();
    bool DeleteNewSheets();

    // ---- room list page ----
    void AddRoomListEntry();
    void DeleteRoomListEntry();
    std::pair<int16_t, int16_t> GetNextRoomIds();
    int16_t GetNextSheetId();
    int16_t GetDefaultTypeFlag();
    void ShowInputError(int code);

    // ---- attribute page ----
    void FillRoomListEntries();
    void ShowRoomListEntry();
    void FillTypeCombo();
    void LoadPalette();
    bool SavePalette();
    uint32_t PaletteColor(int i) const { return palette_[size_t(i)]; }

    // ---- fixture page ----
    void FillFixtureList();

    // Record sets as the pages see them.
    const RecordSet& Data1() const { return data1_; }
    const RecordSet& Data2() const { return data2_; }
    const RecordSet& Data3() const { return data3_; }
    int16_t RowBound() const { return rowBound_; }
    // The text the attribute page's sample label shows for a label content.
    static QString SampleText(const QString& name, int sizeDisplay);

protected:
    void OnFormLoad() override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;

private:
    friend class RoomAttrGridDelegate;
    void buildListPage();
    void buildAttributePage();
    void buildTypePage();
    void buildFixturePage();
    // Record sets
    void requeryData1();
    void requeryData2();
    void requeryData3();
    bool setField1(const QString& column, const QVariant& v);
    bool setField2(const QString& column, const QVariant& v);
    bool setField3(const QString& column, const QVariant& v);
    void showGrid2();
    void showGrid1();
    void makeCurrent1(int16_t roomId);
    void enableApply();
    bool reportFailure();
    // Buttons
    void onOK();
    void onApply();
    void onCancel();
    bool commitAll();
    // Tabs
    void onTabClick();
    // Room list page
    bool checkCell(int row, int column, const QString& text, QVariant& value);
    void takeCell(int row, int column, const QVariant& value);
    void moveByNumber(int16_t roomId, int16_t old, int16_t d);
    void updateDeleteButton();
    bool grid2Event(QEvent* e);
    void dropRow(int targetRow);
    // Attribute page
    void onList1Click();
    void chooseStyle(int i);
    void showStyle(int s);
    void chooseSizeDisplay(int i);
    void onSwatchClick(int i);
    void onSwatchDblClick(int i);
    void onTypeCmbClick();
    // Type page
    void onDBList1Click();
    void showType();
    void onTypeNameLostFocus();
    void onCheckFlag(int i);
    void fillTypeList();
    // Fixture page
    void onList2MouseMove(int button);
    void grid1DragOver(double x, double y);
    void grid1Drop(QWidget* source);
    bool grid1Key(int key);

    platform::Database db_;
    RecordSet data1_, data2_, data3_;
    std::vector<int16_t> newSheets_;
    std::vector<int16_t> deletedRooms_;
    int16_t rowBound_ = 1;
    int lastTab_ = 0;
    bool closing_ = false;

    std::array<uint32_t, 33> palette_{};
    std::array<QString, 33> stored_{};
    int shownStyle_ = 0;
    int shownSizeDisplay_ = -1;
    bool typeMark_ = false;
    bool showingType_ = false;

    bool rowDrag_ = false;
    int dragRow_ = -1;
    QPoint lastDragPos_;
};
