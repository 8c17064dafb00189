#pragma once
// The settings of the data folder's "heimen.ini" that a user changes through
// the program (room label font, tatami formula, room colour palette, wall
// part cursor step): the data folder is shared by every user and may be
// read-only, so a change goes to "heimen.ini" in the user's settings folder
// ($XDG_CONFIG_HOME/vozur), and a value found there is read before the data
// folder's.
#include <QString>

// The user's "heimen.ini" (the folder is not created).
QString UserHeimenIniPath();

// The user's value of the key, else the data folder's, else defaultValue.
QString GetHeimenSetting(const QString& section, const QString& key, const QString& defaultValue);

// Writes the key into the user's "heimen.ini"; false when it cannot be kept.
bool SaveHeimenSetting(const QString& section, const QString& key, const QString& value);
