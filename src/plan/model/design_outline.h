#pragma once
// The drawing's design outline, its computed area texts, the estimate
// database path and the initial-settings record: the values of the estimate
// side that the plan model reads, resets and keeps in the drawing file.
#include <array>
#include <cstdint>

#include <QString>

#include "platform/vb/array.h"

struct GaiyouRec {
    std::array<QString, 16> Text;
    // 0 roof pitch, 1 eaves projection, 2/3/4 eaves heights of storeys 3/2/1, 5 base height
    std::array<float, 7> Siyou{4.0f, 600.0f, 9000.0f, 6200.0f, 3400.0f, 400.0f, 0.0f};
    std::array<QString, 9> Gaibu;
    std::array<int16_t, 3> Tategu{0, -1, 0};
    std::array<int16_t, 3> Gaiheki{};
    bool operator==(const GaiyouRec&) const = default;
};
extern GaiyouRec gGaiyou;
// The band on the outer wall skins: its height above the storey-2 skin's
// foot and its width ("douHeight", "dousasi" of the design outline).
inline int16_t& gDouHeight = gGaiyou.Gaiheki[0];
inline int16_t& gDouWidth = gGaiyou.Gaiheki[1];
extern int16_t gGaiyouFlag;                 // fitting series key ("TateguKey")
extern vb::Array<QString> gAreaTexts;       // 0-10, "0.00" after a reset
extern QString gMasterDBPath;               // estimate database "qs_Engine3.mfl"

// The storey levels 0..3 (foundation top, eaves of storeys 1-3) are elements
// 5, 4, 3, 2 of the design outline's Siyou. Error 9 outside 0..3.
float& gFloorLevel(int k);

struct InitSettingEntry {
    int16_t V1 = 0, V2 = 0, V3 = 0;
    QString Text1, Text2;
    bool operator==(const InitSettingEntry&) const = default;
};
struct InitSettingRec {
    QString FileName;            // the drawing's initial-settings file (".bsd")
    int16_t Kouhou = 0;          // construction method: 0/1 framing, 2 two-by-four
    int16_t UpperA = 0;
    vb::Array<int16_t> ListA;
    std::array<int16_t, 10> Values{};   // the last is upper index b
    vb::Array<InitSettingEntry> Entries;
    bool operator==(const InitSettingRec&) const = default;
};
extern InitSettingRec gInitSettingRec;
// Set when a drawing was opened: the design-outline dialog then refreshes
// only the property sheets that changed.
extern int16_t gBukkenSheetLoaded;

// The names the design outline uses for the property's sheet settings.
// gBukkenSheetSet's Name, Kouhou, IdCount, Ids, GaibuIds(0-8), RecCount and
// Recs are FileName, Kouhou, UpperA, ListA, Values[0..8], Values[9] and
// Entries; a row's 種別ID, リストID, シートID, リスト名 and シート名 are V1, V2,
// V3, Text1 and Text2. gSheetPrepared: the property's exterior rows are made.
inline InitSettingRec& gBukkenSheetSet = gInitSettingRec;
inline int16_t& gSheetPrepared = gBukkenSheetLoaded;

namespace CommonETCModule {
// The path of the drawing's initial-settings file: data folder,
// "初期設定/在来工法" (methods 0, 1) or "初期設定/2X4工法" (method 2), and the
// file name; "" for any other method.
QString GetInitialSettingsFolder();
} // namespace CommonETCModule
