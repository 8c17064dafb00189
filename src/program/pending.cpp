/*
 * Reports unavailable features: commands by a message box at each call, services on standard
 * error, with a process-long set suppressing repeated names.
 */
#include "program/pending.h"

#include <cstdio>
#include <set>
#include <string>

#include "platform/sys/uihooks.h"

void ReportPendingCommand(const QString& name)
{
    vb::MsgBox(QStringLiteral("「") + name + QStringLiteral("」はこの版ではまだ使えません。"), vb::vbInformation);
}

void NotePendingService(const char* name)
{
    static std::set<std::string> told;
    if (told.insert(name).second)
        std::fprintf(stderr, "vozur: %s is not built yet\n", name);
}
