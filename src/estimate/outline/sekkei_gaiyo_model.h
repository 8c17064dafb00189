#pragma once
// The state and rules of the design-outline window ("設計概要") without a
// widget: the window pulls its control texts into this model before each
// operation and shows the model afterwards, and the silent runs of a new or
// defaulted drawing use the model alone.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "estimate/outline/field_checks.h"
#include "plan/model/design_outline.h"

class SekkeiGaiyoModel {
public:
    // A drop-down list: entries, their item data, the selection (-1 none)
    // and the tag that guards its click reaction.
    struct ListState {
        QStringList text;
        std::vector<int32_t> data;
        int index = -1;
        QString tag;
        int count() const { return int(text.size()); }
        void clear() { text.clear(); data.clear(); index = -1; }
        void add(const QString& t, int32_t d) { text << t; data.push_back(d); }
        QString current() const { return index >= 0 && index < count() ? text[index] : QString(); }
    };

    SekkeiGaiyoModel();

    // ---- the window's life ----
    // What loading the window does besides its layout: the key and sheet
    // lists and the second method's caption.
    void Load();
    // Drops the backup of the exterior rows; throws vb::RuntimeError.
    void Unload();
    // The defaults of a new drawing into the globals.
    void DataClear();
    // The globals into the fields, and the Cancel snapshot.
    bool DataLoad();
    // 0 OK, 1 Cancel, 2 Update. False when a step on the database failed
    // (shown already): the window then stays open.
    bool Command1_Click(int16_t index);
    // The default outline of a drawing without one, accepted silently.
    static void RunSilentDefaults();
    // The defaults of a new drawing, not accepted (no rows made).
    static void RunNewDrawing();
    // Stores the outline's texts as the window shows them (areas to two
    // decimals, the method's caption where none was typed), which OK
    // without an edit stores as well.
    static void StoreShownTexts();

    // The method option n becomes selected (by the user or by code); its
    // click reaction runs only when it was not selected before.
    void selectKouhou(int n);
    void OnKouhouOptClick(int n);

    // ---- the window's fields ----
    std::array<QString, 15> gaiyoText;
    std::array<QString, 6> TextSiyou;
    std::array<QString, 11> Textgaibu;      // 3-10 used
    std::array<QString, 2> TextGaiheki;
    std::array<QString, 2> Text1;
    int kouhouIndex = -1;                   // the selected method option, -1 none
    std::array<QString, 3> kouhouCaption;
    QString kouhouLockTag;                  // the tag of KouhouOpt(0)
    std::array<bool, 2> tateguOption{false, true};
    ListState BukkenCmb;
    std::array<ListState, 11> SheetSelectCmb;   // 3-10 used
    ListState KeyCombo;
    bool OK = false;
    int16_t chosenKey = -1;
    bool updateEnabled = false;             // 更新(&A)
    bool command2Enabled = true;            // 図面参照(&S)
    QString preferencePath;
    struct Snapshot {
        int16_t sheetPrepared = 0;
        InitSettingRec set;
        GaiyouRec gaiyou;
        // 図面参照 rewrites the area summary texts too (and marks the
        // outline changed): Cancel puts both back.
        vb::Array<QString> areaSummary;
        int32_t outlineStamp = 0, areaTextsStamp = 0;
    } snapshot;

    // ---- preferences and twins ----
    // 1 reads the defaults into the globals, 2 writes the accepted values;
    // other modes do nothing.
    void ReadWritePreferences(int16_t mode);
    // The caption of the second method from the preferences.
    void LoadMethod2Name();
    // Heights and fitting key of an initial-settings file's ".ini" twin.
    void ApplyInitSettings(const QString& iniPath);
    // The first "*.bsd" of the framing method's folder; "" when none.
    static QString FirstDefaultSheetSetFile();

    // ---- fields and globals ----
    void StoreDialogValues();
    static void ClearSheetSettings();
    // Areas from the drawing (図面参照(&S)).
    void OnCommand2Click();
    // Pick label n (0-18) with its caption.
    void OnMeisyoSelectBtnClick(int n);
    static QString MeisyoCaption(int n);

    // ---- exterior sheets and fitting key ----
    void FillExteriorSheetCombos();
    void ResetExteriorSheetCombos();
    void SelectExteriorSheets();
    void OnSheetSelectCmbClick(int n);
    // A code selection of list n (3-10), raising its click as the control does.
    void selectSheetCombo(int n, int index);
    static int16_t FindExteriorSheetID(const QString& name, int16_t category);
    // An exterior finish list (lines of a category word, a tab and a sheet
    // name) becomes the property's exterior choices and rows. False, with
    // nothing changed, when the file cannot be read.
    bool ReadGaibuDat(const QString& path);
    void FillKeyCombo();
    void OnKeyComboClick();
    // A code selection of the key list, raising its click.
    void selectKey(int index);
    void OnTateguOptionClick();

    // ---- the property's rows in 物件シート ----
    // Each runs in one transaction on gSheetDB. A failure is rolled back and
    // shown with the database's text; the globals, the records and the
    // snapshot are then as before and the result is false. With the
    // database closed the rows are left alone.
    bool TakeSheetSnapshot();
    bool ApplyExteriorSheets();
    bool RestoreSheetSnapshot();
    bool ReloadRoomSheets();
    bool ReloadFittingFrameSheets();
    bool RefreshBukkenSheet();
    // Drops the backup table of the exterior rows.
    void DropSheetBackup();

    // ---- initial-settings files ----
    // The data-relative folder of method option 0-2.
    static QString MethodFolder(int option);
    // "未設定", then the method's "*.bsd" names sorted without letter case.
    void FillSheetSetList(int option);
    // The choice of BukkenCmb: reads the file (or "未設定" clears the
    // settings) and shows the exterior sheets it names.
    void OnBukkenCmbClick();
    // A code selection of BukkenCmb, raising its click.
    void selectBukken(int index);   // raises the click only on a change
    // Read the whole file into set (a copy of the settings); true when it
    // read completely. The text form fails silently, the older binary form
    // gives the reason in error.
    static bool ReadSheetSetFile(const QString& path, InitSettingRec& set);
    static bool ReadOldSheetSetFile(const QString& path, InitSettingRec& set, QString& error);
    // "参照...": browse the method's files with a preview.
    void OnCommand4Click();

private:
    bool backupTaken_ = false;   // "Temp物件シート" holds this snapshot's rows
};
