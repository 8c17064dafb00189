#pragma once
// Notes on services of subsystems that are not built yet.
#include <QString>

// Tells the user once that a command of a subsystem that is not built yet was
// asked for (message box), or notes a start-up service that is not built
// (standard error, once per name).
void ReportPendingCommand(const QString& name);
void NotePendingService(const char* name);
