#pragma once
// "ｵﾌﾟｼｮﾝ" of the plan print preview: titles, fonts, scales, roof lines,
// dimensions, the north direction, paper frame and grid (preset by the
// preview and read back after "設定"), and the area rows, tsubo factor and
// company data of the estimate database, which this dialog saves itself on
// "設定"; "ｷｬﾝｾﾙ" leaves them as they were.
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/threed.h"

class QTableWidget;

class PreviewOptionForm : public platform::DefaultForm<PreviewOptionForm> {
public:
    PreviewOptionForm();

    void InitFontList(platform::ComboBox& list);
    bool GetOK() const { return ok_; }

    void SetHeimenFlag(int16_t flag);
    int16_t GetHeimenFlag() const;
    void SetYanesenFlag(int16_t flag);
    int16_t GetYanesenFlag() const;
    void SetSunpouFlag(int16_t flag);
    int16_t GetSunpouFlag() const;
    void SetRitumenFlag(int16_t flag);
    int16_t GetRitumenFlag() const;
    void SetYousiwakuFlag(int16_t flag);
    int16_t GetYousiwakuFlag() const;
    void SetGridDisp(int16_t flag);
    int16_t GetGridDisp() const;

    void SetHeimenFontStyle(const QString& name, int16_t size);
    void GetHeimenFontStyle(QString& name, int16_t& size) const;
    void SetRitumenFontStyle(const QString& name, int16_t size);
    void GetRitumenFontStyle(QString& name, int16_t& size) const;
    void SetMensekiFontStyle(const QString& name, int16_t size);
    void GetMensekiFontStyle(QString& name, int16_t& size) const;

    void SetHeiSyukusyaku(int16_t scale);
    int16_t GetHeiSyukusyaku() const;
    void SetRitSyukusyaku(int16_t scale);
    int16_t GetRitSyukusyaku() const;

    void SetDir(float angle);
    float GetDir() const { return dir_; }

    void ModifySekkeigaiyouMenseki();

    void ShowMenseki();
    void ShowHeimen();
    void ShowRitumen();
    void ShowGaiyou();

    // ---- controls ----
    platform::SSTab* SSTab1;
    platform::SSFrame* SSFrame1;
    platform::SSCheck* SSCheck2;
    platform::ComboBox* Combo1;
    platform::ComboBox* Combo2;
    platform::SSFrame* SSFrame6;
    platform::ControlArray<platform::SSOption> SSOption1;
    platform::SSCheck* SSCheck4;
    platform::SSCheck* SSCheck1;
    platform::SSFrame* SSFrame2;
    platform::SSCheck* SSCheck3;
    platform::ComboBox* Combo3;
    platform::ComboBox* Combo4;
    platform::SSFrame* SSFrame5;
    platform::SSFrame* SSFrame4;
    platform::ControlArray<platform::SSRibbon> SSRibbon1;
    platform::ImageBox* Compass = nullptr;   // the circle with a cross the ribbons stand round
    platform::ComboBox* Combo5;
    platform::ComboBox* Combo6;
    QTableWidget* TDBGrid1;
    platform::SSCommand* SSCommand2;
    platform::TextBox* Text2;
    platform::CheckBox* Check1;
    platform::CheckBox* Check2;
    platform::ControlArray<platform::TextBox> Text1;
    platform::ControlArray<platform::SSCommand> SSCommand1;

    // The grid's rows (ID, 表示, 項目, 面積) as shown.
    struct AreaGridRow {
        int id = 0;
        bool shown = false;
        QString caption;
        QString area;
    };
    std::vector<AreaGridRow> AreaRows() const;

protected:
    void OnFormLoad() override;

private:
    void OnSSCommand1Click(int index);
    void OnSSCommand2Click();
    void OnSSRibbon1Click(int index, int value);
    void OnText2KeyPress(int& keyAscii);
    void LoadAreaGrid();
    void LoadCompany();
    void SaveAreaGrid();
    void SaveCompany();
    static void setFontStyle(platform::ComboBox& fonts, platform::ComboBox& sizes, const QString& name, int16_t size);
    static void getFontStyle(const platform::ComboBox& fonts, const platform::ComboBox& sizes, QString& name,
                             int16_t& size);

    bool ok_ = false;
    float dir_ = 0;
    bool settingDir_ = false;
    qint64 companyRow_ = -1;   // rowid of the company record shown
};
