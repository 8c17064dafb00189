#pragma once
// The user's "Preference.ini" in the data folder: the design outline's
// remembered heights and the default construction method and
// initial-settings file.
#include <cstdint>

#include <QString>

// The data folder's "Preference.ini" (found without regard to letter case).
QString PreferenceIniPath();

// "DefKouhou" (the method 1-3) and "DefBukkenSheet" (the file name) of
// section "Gaiyou": the initial-settings file a new drawing starts with.
void WriteDefaultSheetPreference(int16_t method, const QString& file);
