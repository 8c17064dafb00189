#pragma once
// The sheet options dialog "ｵﾌﾟｼｮﾝ": the display switches of plan views on
// sheets, the storey caption font, the tsubo factor and the area table
// 面積表 with the design-outline texts it feeds. It reads the settings of
// "TAMRIX2", section "Vozur", when it loads and writes them back on 設定;
// settings it shows no control for pass through unchanged.
#include <array>
#include <cstdint>
#include <memory>

#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

class QTableWidget;

namespace platform {
class CheckBox;
class ComboBox;
class Database;
class Frame;
class Label;
class SSCheck;
class SSCommand;
class SSFrame;
class SSRibbon;
class TabStrip;
class TextBox;
} // namespace platform

class CADOptionForm : public platform::DefaultForm<CADOptionForm> {
public:
    CADOptionForm();
    ~CADOptionForm() override;

    bool GetOK() const { return OKFlag != 0; }
    bool IsRitumenModified() const;
    bool GetGaikou3D() const;
    bool IsDirModified() const { return DirModified != 0; }
    float GetDir() const { return DirAngle; }
    void SetDir(float angle);
    void SetHeimenFontStyle(const QString& name, int16_t size);
    void GetHeimenFontStyle(QString& name, int16_t& size) const;
    void SetRitumenFontStyle(const QString& name, int16_t size);
    void GetRitumenFontStyle(QString& name, int16_t& size) const;
    void SetHeimenFlag(int16_t v);
    int16_t GetHeimenFlag() const;
    void SetYanesenFlag(int16_t v);
    int16_t GetYanesenFlag() const;
    void SetSunpouFlag(int16_t v);
    int16_t GetSunpouFlag() const;
    int16_t GetToorisin() const;
    void SetRitumenFlag(int16_t v);
    int16_t GetRitumenFlag() const;
    void SetYousiwakuFlag(int16_t v);
    int16_t GetYousiwakuFlag() const;
    void SetGridDisp(int16_t v);
    int16_t GetGridDisp() const;
    void SetupControls();
    // Copies the areas of rows 1-10 of 面積表 into their texts.
    void ModifySekkeigaiyouMenseki();
    // The screen fonts, without the vertical ("@") faces.
    static void InitFontList(platform::ComboBox& list);
    // The design-outline area texts from an area table (m²) and a site
    // area, each cut to two decimals: what 面積を計算する puts in.
    static void PutCalculatedAreaTexts(const std::array<double, 263>& table, double siteArea);

    platform::TabStrip* TabStrip1 = nullptr;
    platform::ControlArray<platform::Frame> Frame2;   // the pages, 0-4
    platform::ControlArray<platform::SSCommand> SSCommand1;   // 0 設定, 1 ｷｬﾝｾﾙ
    // Page 平面図.
    platform::SSFrame* SSFrame1 = nullptr;
    platform::SSCheck* SSCheck2 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::ComboBox* Combo2 = nullptr;
    platform::ControlArray<platform::SSCheck> SSCheck5;
    platform::SSCheck* SSCheck1 = nullptr;
    platform::SSCheck* SSCheck4 = nullptr;
    platform::SSCheck* SSCheck7 = nullptr;
    platform::SSCheck* SSCheck6 = nullptr;
    platform::CheckBox* Check2 = nullptr;
    platform::CheckBox* Check4 = nullptr;
    // Page 面積表.
    QTableWidget* TDBGrid1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;
    platform::TextBox* Text2 = nullptr;
    // Held but not shown.
    platform::SSCheck* SSCheck3 = nullptr;
    platform::ComboBox* Combo3 = nullptr;
    platform::ComboBox* Combo4 = nullptr;
    platform::CheckBox* Check3 = nullptr;
    platform::ControlArray<platform::SSRibbon> SSRibbon1;
    platform::CheckBox* Check1 = nullptr;
    platform::CheckBox* Check5 = nullptr;
    platform::ControlArray<platform::TextBox> CompanyText;

protected:
    void OnFormLoad() override;

private:
    void BuildPlanPage();
    void BuildAreaPage();
    void BuildHiddenPages();
    void OpenTables();
    void ShowAreaRows();
    bool StoreAreaCell(int row, const QString& text);
    void OnTabStrip1Click();
    void OnSSCommand1Click(int index);
    void OnSSCommand2Click();
    void OnText2KeyPress(int& keyAscii);
    void OnSSRibbon1Click(int index, int value);
    void WriteSettings();

    friend class CADOptionAreaDelegate;

    int16_t OKFlag = 0;
    float DirAngle = 0;
    int16_t DirModified = 0;
    QString HeimenFontName, RitumenFontName;
    int16_t HeimenFontSize = 12, RitumenFontSize = 12;
    int16_t Gaikou3DAtLoad = 0;
    std::unique_ptr<platform::Database> db_;
    // ID of each grid row.
    std::vector<int> rowIds_;
};
