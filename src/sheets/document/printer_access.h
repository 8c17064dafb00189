#pragma once
// The current printer as the sheets and the plan print see it: whether it
// can be reached, its printable area and paper size in twips, and the print
// and page set-up dialogs that carry the user's choices into it.
#include <cstdint>

#include <QString>

class QWidget;

namespace PrinterModule {

// True while the printable-area warning has been shown and no call has
// succeeded since: one warning per spell of failures.
extern int16_t gPrinterAccessWarned;

// The printable rectangle on the paper, in twips from the paper's top-left
// corner; four zeros (and the warning, once) when the printer cannot be
// reached.
void GetPrintableArea(float& left, float& top, float& right, float& bottom);
// False after an error message when the printer cannot be reached.
bool CheckPrinterReady();
// The paper's size in twips in the current orientation: the printer's own
// (result false), else from the paper table (true; false and nothing set
// for papers without a fixed size or without a row).
bool GetPaperSize(float& width, float& height);

} // namespace PrinterModule

namespace NTPrintModule {

constexpr uint32_t PD_PAGENUMS = 0x2;
constexpr uint32_t PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;

// The print dialog on the current printer: pages from..to may be chosen,
// current -1 shows them all, another value that page alone. On OK the
// printer takes the chosen device and settings and a chosen range is
// written back. False on cancel or when the printer cannot be opened;
// nothing is changed then.
bool ShowPrintDialog(QWidget* owner, uint32_t flags, int16_t& fromPage, int16_t& toPage, int16_t currentPage);
// The page set-up dialog on the current printer; true on OK.
bool ShowPageSetupDialog(QWidget* owner);
QString DuplexText(int32_t value);

} // namespace NTPrintModule
