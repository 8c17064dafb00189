#pragma once
// The fixture settings dialog "備品設定": the catalogue's folders and
// definitions as a tree. The user adds, renames and deletes catalogue
// fixtures, draws a fixture's plan pattern in the sheet window or picks a
// pattern or model file; every change goes straight into the catalogue
// tables, and "閉じる" writes them to the data folder's bihin.ini.
#include <cstdint>
#include <memory>

#include <QString>

#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class ImageList;
class Label;
class MenuItem;
class Node;
class PictureBox;
class TextBox;
class TreeView;
} // namespace platform

class BihinSetteiForm : public platform::DefaultForm<BihinSetteiForm> {
public:
    BihinSetteiForm();
    ~BihinSetteiForm() override;

    // Shows the definition of a fixture node's key ("k" + index).
    void ShowBihin(const QString& key);
    // The symbol of a code centred in the preview, its size in the labels.
    void DrawBihinPattern(int16_t code);
    // Multiplies the coordinates of the part's lines, polylines and images
    // by factor (nearest whole number); a value that would leave 32 bits
    // keeps its element as it was.
    static void ScalePart(int16_t part, float factor);

    platform::ImageList* ImageList1 = nullptr;
    platform::TreeView* TreeView1 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::Label* Label1 = nullptr;   // "ファイル"
    platform::Label* Label2 = nullptr;   // the pattern file
    platform::Label* Label3 = nullptr;   // "横"
    platform::Label* Label4 = nullptr;   // width in mm
    platform::Label* Label5 = nullptr;   // "縦"
    platform::Label* Label6 = nullptr;   // depth in mm
    platform::TextBox* Text1 = nullptr;
    platform::CommandButton* Command1 = nullptr;   // 新規登録
    platform::CommandButton* Command2 = nullptr;   // 削除
    platform::CommandButton* Command3 = nullptr;   // パターン変更
    platform::CommandButton* Command4 = nullptr;   // 閉じる
    platform::CommandButton* Command5 = nullptr;   // 参照
    std::unique_ptr<platform::MenuItem> mnuFileKind;
    platform::MenuItem* mnuHeimenBihin = nullptr;
    platform::MenuItem* mnu3DBihin = nullptr;

    void OnTreeView1NodeClick(platform::Node& node);
    void OnTreeView1BeforeLabelEdit(int& cancel);
    void OnTreeView1AfterLabelEdit(int& cancel, QString& newString);
    void OnCommand1Click();
    void OnCommand2Click();
    void OnCommand3Click();
    void OnCommand4Click();
    void OnCommand5Click();
    void OnMnuHeimenBihinClick();
    void OnMnu3DBihinClick();

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void FillTree();
    void ClearPreview();
    // The definition index of a fixture node, or -1 for a folder node.
    static int16_t defIndex(const platform::Node* node);
    // The picker's choice applied to the selected fixture.
    void PickFile(int16_t mode);
};
