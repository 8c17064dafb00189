#pragma once
// "初期設定選択": one initial-settings file out of a list the caller gives,
// with a preview of its items kind by kind.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

class QTableWidget;
namespace platform {
class CheckBox;
class CommandButton;
class Label;
class ListBox;
class PictureBox;
class TabStrip;
} // namespace platform

class SheetSetViewDlg : public platform::DefaultForm<SheetSetViewDlg> {
public:
    SheetSetViewDlg();

    platform::PictureBox* Etched = nullptr;
    platform::Label* Label1 = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::TabStrip* TabStrip1 = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    platform::CheckBox* Check1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 1 ＯＫ, 2 キャンセル

    bool Cancel() const { return cancel_; }
    // Every element but the last is listed.
    void setListData(const QStringList& data);
    // The data-relative folder of the listed sets; each is read from the
    // user's copy when there is one.
    void setPath(const QString& path) { path_ = path; }
    int16_t SelIndex() const;
    void setSelIndex(int16_t index);

    // Item and sheet names of kinds 1, 2, 4, 5 (tabs 0-3) of the file; an
    // unreadable file leaves them empty.
    void LoadPreview(const QString& file);
    void ClearLists();
    using Rows = std::vector<std::pair<QString, QString>>;
    const Rows& Preview(int tab) const { return lists_[size_t(tab)]; }

protected:
    void OnFormLoad() override;

private:
    void OnTabStrip1Click();
    void OnList1Click();
    void bindGrid();

    bool cancel_ = true;
    int16_t tab_ = 1;
    QString path_;
    std::array<Rows, 4> lists_;
};
