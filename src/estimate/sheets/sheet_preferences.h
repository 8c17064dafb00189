#pragma once
// The user's "Preference.ini": the design outline's remembered heights and
// the default construction method and initial-settings file. The installed
// data folder's file holds the defaults; what the user changes goes to the
// user's own copy, which is read first.
#include <cstdint>

#include <utility>

#include <QList>
#include <QString>

// The "Preference.ini" to read: the user's copy, else the data folder's.
QString PreferenceIniPath();
// Writes keys of section "Gaiyou" into the user's copy (made from the
// installed file the first time); a failure is shown to the user, naming the
// file. False when not everything was kept.
bool WritePreferences(const QList<std::pair<QString, QString>>& keys);

// "DefKouhou" (the method 1-3) and "DefBukkenSheet" (the file name) of
// section "Gaiyou": the initial-settings file a new drawing starts with.
void WriteDefaultSheetPreference(int16_t method, const QString& file);
