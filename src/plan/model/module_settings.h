#pragma once
// Module length, roof thickness, sill, verge and automatic-roof settings kept
// in the section "INIT" of settings files.
#include <QString>

namespace FileIOModule {
// Reads MODULE (selects the grid), yaneatumi, dodai, keraba and autoyane. A
// value that is not a number leaves that setting as it was.
void ReadModuleSettings(const QString& path);
// Writes MODULE, TateguKey, noki1-3, kiso, dousasi and douHeight. False when
// the file cannot be written.
bool WriteModuleSettings(const QString& path);
} // namespace FileIOModule
