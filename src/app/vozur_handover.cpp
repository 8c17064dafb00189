// The lumber take-off: the drawing is saved and handed on to the take-off
// program through the hand-over file, and the program ends.
#include <algorithm>

#include "app/app_globals.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "plan/derived/rebuild.h"
#include "print/printer_module.h"
#include "platform/sys/uihooks.h"

void VozurForm::CmdKibiroi()
{
    PrinterModule::CalcStoreyExtents();
    if (gStoreyRoomMask == 0)
        return;
    if (vb::MsgBox(QStringLiteral("「木拾い」を行うためにために図面を保存する必要があります。") + QStringLiteral("\r\n")
                       + QStringLiteral("保存しますか?"),
                   vb::vbQuestion | vb::vbOKCancel, gAppTitle)
        != vb::vbOK)
        return;
    CommonVozurModule::RebuildDerivedObjects();
    CancelCommand(curCmd);
    DrawVozur();
    gDispChangeFlag = -1;
    if (!CmdFileSave())
        return;
    // D is the saved name without its extension (its last four characters).
    const QString d = fileName.left(std::max<qsizetype>(fileName.size() - 4, 0));
    const QString line = QStringLiteral("\\Fenlox.exe ") + StartModule::QuoteChainPath(d + QStringLiteral(".qsx"));
    // A file that cannot be made ends the program without a hand-over; a name
    // the take-off program could not read keeps the window open.
    if (StartModule::WriteChainFile(line) == StartModule::ChainResult::Refused)
        return;
    hide();
    unloadForm(platform::vbFormCode);
}
