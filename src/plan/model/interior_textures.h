#pragma once
// The interior texture set: which texture goes on the ceiling, walls, floor,
// moulding and skirting of each kind of room, which room names take which
// kind, and the textures of frames, stairs and sliding-door pockets. The
// current set lives in these tables; a set is one INI file in the data
// folder's "テクスチャ設定/内観", and the selector "テクスチャ設定/内観.ini"
// (the user's copy first) names the one to load. The drawing keeps a copy of the tables.
#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/vb/array.h"

// Sets 0..6 by slot 0..5; sets 0..5 and slots 0..4 travel through the INI.
extern std::array<std::array<QString, 6>, 7> gNaikanTexSets;
// The room-name map: entries 0..gNaikanTexCount-1, one spare entry.
extern vb::Array<QString> gNaikanTexName;
extern vb::Array<int16_t> gNaikanTexIndex;
extern int16_t gNaikanTexCount;
// Frames of openings, stairs, pockets, frames of fittings (slots 0..3).
extern vb::Array<QString> gNaikanEtcTex;
extern int16_t gNaikanEtcTexCount;
extern QString gNaikanTexSetName;
// The drawing's three interior strings (settings keys 15, 16, 18).
extern std::array<QString, 3> gNaikanExtraTex;
inline QString& gNaikan3DHabaki = gNaikanExtraTex[0];
inline QString& gNaikan3DMawari = gNaikanExtraTex[1];
inline QString& gNaikan3DKaidanRail = gNaikanExtraTex[2];

inline constexpr int kNaikanSetCount = 6, kNaikanSlotCount = 5, kNaikanEtcCount = 4;
inline constexpr const char* kNaikanSetSections[kNaikanSetCount] = {"SONOTA", "WASITU", "YOUSITU",
                                                                    "YOKUSITU", "TUURO", "GENKAN"};
inline constexpr const char* kNaikanSlotKeys[kNaikanSlotCount] = {"tenjyou", "kabe", "yuka", "mawaributi",
                                                                  "habaki"};
inline constexpr const char* kNaikanEtcKeys[kNaikanEtcCount] = {"kaikouwaku", "kaidan", "hikikomi",
                                                                "tateguwaku"};

namespace NaikanModule {

// Loads the set the selector names; nothing when it names none.
void LoadInteriorTextureSettings();
// Makes the named set current and loads all of it. A name that would leave
// the set folder loads nothing.
void LoadInteriorRoomTextures(const QString& name);
// Reloads the further textures of the current set.
void LoadInteriorEtcTextures();
// Writes the tables into the named set's file (a temporary file renamed into
// place). False, after saying so, when it could not be written or the name
// is refused.
bool SaveInteriorTextureIni(const QString& name);
// The selector file to read: the user's copy, else the installed one.
QString InteriorSelectorPath();
// Records the set new rooms start with in the user's copy of the selector;
// false, after saying so, when it cannot be kept.
bool SaveInteriorSelector(const QString& name);
// The set file of a name to read (the user's own first); nullopt for a name
// that would leave the folder.
std::optional<QString> InteriorSetPath(const QString& name);

} // namespace NaikanModule
