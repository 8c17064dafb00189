#pragma once
// "内観テクスチャ初期設定": the textures the interior views are built with,
// per room type (ceiling, wall, floor, cornice, skirting), the room type of
// every room name, and four further parts. Edits the interior texture tables
// live, saves and loads them as named set files; Cancel puts them back.
#include <array>
#include <cstdint>

#include <QString>

#include "platform/ui/form.h"
#include "platform/vb/array.h"

class QWidget;
namespace platform {
class ComboBox;
class CommandButton;
class Frame;
class ImageBox;
class Label;
class ListBox;
class TabStrip;
} // namespace platform

class InTextureForm : public platform::DefaultForm<InTextureForm> {
public:
    InTextureForm();

    void SetOnly() { setOnly_ = true; }
    bool OK() const { return result_; }
    // Index of the name in the room-name table, or its count when absent.
    static int16_t SearchRoomName(const QString& name);
    // Adds the database's room names the table lacks, as type 0.
    static void GetAllRoomName();
    void SetTextures();
    void SetControl(int type);
    void RefreshAll();

    // Tag of the selected tab: 0-5 a room type, -1 the further parts.
    int selectedTag() const;
    // The set names of the set folder, as the combo lists them.
    static QStringList setNames();

    platform::ComboBox* Combo1 = nullptr;
    platform::CommandButton* SSCommand2 = nullptr;   // "<< 追加"
    platform::CommandButton* SSCommand3 = nullptr;   // "<< 上書き"
    platform::TabStrip* TabStrip1 = nullptr;
    platform::Frame* roomPage = nullptr;
    platform::Label* Image1 = nullptr;
    std::array<platform::ImageBox*, 5> Image2{};
    std::array<platform::Label*, 5> Label1{};
    std::array<platform::Label*, 5> SlotName{};   // what each slot dresses
    platform::ListBox* List1 = nullptr;
    std::array<platform::CommandButton*, 2> Command1{};
    platform::Frame* Frame1 = nullptr;               // "その他の部屋"
    platform::ListBox* List2 = nullptr;
    platform::Frame* etcPage = nullptr;
    std::array<platform::Label*, 4> Label2{};
    std::array<platform::ImageBox*, 4> Image3{};
    std::array<platform::Label*, 4> Label3{};
    std::array<platform::CommandButton*, 2> SSCommand1{};   // "OK", "ｷｬﾝｾﾙ"

protected:
    void OnFormLoad() override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;

private:
    void fillSetList(const QString& select);
    void writeBackLabels(int tag);
    void OnTabClick();
    void pickRoomTexture(int slot);
    void pickEtcTexture(int slot);
    void moveIn();
    void moveOut();
    void updateArrows();
    void OnCombo1Click();
    void OnAddClick();
    void OnOverwriteClick();
    void OnOkClick();
    void OnCancelClick();
    void ShowRoomTexturePreview(int slot);
    void ShowEtcTexturePreview(int slot);

    bool setOnly_ = false;
    bool result_ = false;
    bool filling_ = false;
    int shownTag_ = 1;

    // What Cancel puts back.
    std::array<std::array<QString, 6>, 7> backupSets_;
    vb::Array<QString> backupNames_;
    vb::Array<int16_t> backupIndexes_;
    int16_t backupCount_ = 0;
    QString backupSetName_;
    vb::Array<QString> backupEtc_;
    int16_t backupEtcCount_ = 0;
};
