#pragma once
// The sheet text dialog "文字": the string of a text element with its font,
// colour and alignment. The caller presets it, shows it modally, asks OK and
// reads the results back. In the print-form editor the insert list offers
// company and project fields, whose choice puts a field code into the text.
#include <cstdint>
#include <memory>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"
#include "sheets/document/cad_module.h"

namespace platform {
class CheckBox;
class ComboBox;
class CommandButton;
class Database;
class Frame;
class ImageList;
class Label;
class ListBox;
class OptionButton;
class SSPanel;
class TextBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class TextEditForm : public platform::DefaultForm<TextEditForm> {
public:
    TextEditForm();
    ~TextEditForm() override;

    bool OK() const { return Confirmed; }
    QString GetString() const;
    // The text, all of it selected so that typing replaces it.
    void SetString(const QString& s);
    // The font of text record textIndex (size times scale) and the colour.
    void SetFont(int32_t textIndex, int32_t colour, float scale);
    void SetAlign(int16_t align) { EditAlign = align; }
    void SetFontObj(const CADModule::CadFont& font, int32_t colour);
    void GetFontObj(CADModule::CadFont& font, int32_t& colour) const;
    int16_t GetAlign() const { return EditAlign; }
    // Font, colour and alignment into text record textIndex.
    void GetFontInfo(int32_t textIndex) const;
    // The field panel's list from the checked category.
    void SetupList();
    // The lines of a text file added to the field panel's list.
    void SetupListFromFile(const QString& path);
    // Opens the database SetupListFromDatabase reads; a database that cannot
    // be opened raises vb::RuntimeError.
    void SetupDatabase(const QString& path);
    // The insert list from the column "値" of a table of that database.
    void SetupListFromDatabase(const QString& table);
    // The company and project fields in the insert list.
    void SetupListForMente();
    void SetHeimen() {}
    bool IsBackWhite() const;

    platform::ImageList* ImageList1 = nullptr;
    platform::Toolbar* Toolbar1 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::CheckBox* Check1 = nullptr;
    platform::TextBox* Text1 = nullptr;
    platform::SSPanel* SSPanel1 = nullptr;
    platform::Frame* Frame1 = nullptr;
    platform::ControlArray<platform::OptionButton> Option1;
    platform::ListBox* List1 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::SSPanel* SSPanel2 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 0 ＯＫ, 1 ｷｬﾝｾﾙ

protected:
    void OnFormLoad() override;
    void OnFormActivate() override;
    void OnFormResize() override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnCommand1Click(int index);
    void OnCombo1Click();
    void OpenTextFile();
    void ChooseFont();
    void ApplyFont();
    void LayoutControls();

    bool Confirmed = false;
    CADModule::CadFont EditFont;
    int32_t EditColor = 0;
    int16_t EditAlign = 0;
    bool PanelShown = false;
    bool ValueMode = false;
    QString DbName;
    std::unique_ptr<platform::Database> Db;
};
