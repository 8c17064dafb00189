#pragma once
// The module Gaiyo: the property settings record (its upgrade from the older
// form and the default sheets it writes into the estimate lists) and small
// utilities shared across the program.
#include <cstdint>

#include <QString>
#include <QVariant>

#include "plan/model/design_outline.h"
#include "platform/vb/array.h"

class QWidget;
namespace platform {
class PictureBox;
class Toolbar;
class ImageList;
} // namespace platform

// The property settings record is the drawing's initial-settings record:
// SettingsName/MethodNo = FileName/Kouhou, CommonCount/CommonSheetIds =
// UpperA/ListA, PartSheetIds = Values 0-7, ItemCount = Values 9, Items =
// Entries (Kind, ListId, SheetId, ItemName, SheetName = V1, V2, V3, Text1, Text2).
using BukkenSetteiRec = InitSettingRec;
using BukkenSetteiItem = InitSettingEntry;
inline InitSettingRec& gBukkenSettei = gInitSettingRec;

// An item of the older record: all are room items.
struct OldBukkenSetteiItem {
    int16_t RoomId = 0;
    QString ItemName;
    int16_t SheetId = 0;
    QString SheetName;
};
struct OldBukkenSetteiRec {
    QString SettingsName;
    int16_t MethodNo = 0;
    int16_t CommonCount = 0;
    vb::Array<int16_t> CommonSheetIds;
    std::array<int16_t, 8> PartSheetIds{};
    int16_t ItemCount = 0;
    vb::Array<OldBukkenSetteiItem> Items;
};

namespace Gaiyo {

// The older record into the current form; the names of the exterior items
// come from the master database. Always 0; a database or table that cannot
// be read raises a run-time error with what was built so far kept.
int16_t UpgradeBukkenSettei(const OldBukkenSetteiRec& source, BukkenSetteiRec& target);
// Writes the record's preferences as the default sheets of the rooms,
// fixtures and other items of the master lists, in one transaction.
void SaveDefaultSheets();

// ---- shared utilities ----
void DrawEtchedLine(platform::PictureBox& window);
inline void Nop(const QVariant&) {}
QString NzStr(const QVariant& v);
int32_t NzLong(const QVariant& v);
float NzSingle(const QVariant& v);
void BindToolbarImages(platform::Toolbar& toolbar, platform::ImageList& images);
// True when the text takes at most `maximum` bytes in CP932.
bool FitsByteLength(const QString& text, int16_t maximum);
// Paths with "/" or "\" separators, of any length.
QString PathRemoveFileName(const QString& path);
bool PathExists(const QString& path);
QString PathRemoveExt(const QString& path);
QString PathChangeExt(const QString& path, const QString& ext);

} // namespace Gaiyo
