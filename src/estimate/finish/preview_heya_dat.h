#pragma once
// The window that shows, prints and writes the finish schedule (mode 1, A3
// landscape) or the per-room estimate (mode 2, A4 portrait): one page at a
// time at 40-100 %, page tabs and buttons, print a page range, printer
// set-up, and for the schedule its text and data files.
#include <array>
#include <cstdint>
#include <memory>

#include "estimate/finish/preview_data.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

class QMenuBar;
namespace platform {
class ComboBox;
class HScrollBar;
class ImageList;
class PictureBox;
class SSPanel;
class TabStrip;
class Toolbar;
class ToolbarButton;
class VScrollBar;
} // namespace platform

class PreviewHeyaDat : public platform::Form, public PreviewHeyaData {
public:
    // Closes an open one, then opens the document of `mode` over `owner`;
    // the text output is offered in `outputFolder` (the drawing's).
    static PreviewHeyaDat* Open(int16_t mode, QWidget* owner, const QString& outputFolder);
    static PreviewHeyaDat* existing();

    PreviewHeyaDat();
    ~PreviewHeyaDat() override;

    void setPreviewMode(int16_t mode);

    // ---- paper and printer ----
    void CheckA3Paper();
    void CheckA4Paper();
    void SizeCanvas();
    void ShowPaperWarning(int16_t paperSize);
    void ShowPrinterError();
    void UpdatePageButtons();
    void SetupScrollBars();
    void PrintPages(int16_t& first, int16_t& last);

    // ---- handlers ----
    void OnBtnMenuButtonClick(platform::ToolbarButton& button);
    void OnCombo1Click();
    void OnMnuDispMagsClick(int index);
    void OnIndexTabClick();
    void OnMnuDispNextClick();
    void OnMnuDispPreviousClick();
    void OnMnuFilePrintClick();
    void mnuFile_Printer_Click();
    void OnMnuFileCloseClick();
    void OnMnuFileTextClick();
    void OnMnuFileShiageDatClick();

    QString OutputFolder;   // where the text output starts
    int16_t CurrentPage = 1;
    int16_t PaperKind = -1;
    float PageWidth = 0, PageHeight = 0;

    platform::Toolbar* BtnMenu = nullptr;
    platform::ImageList* ImageList1 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::SSPanel* BackPanel = nullptr;
    QWidget* WinPanel = nullptr;
    platform::PictureBox* Canvas = nullptr;
    QWidget* ShadowShape = nullptr;
    platform::VScrollBar* VScroll1 = nullptr;
    platform::HScrollBar* HScroll1 = nullptr;
    platform::TabStrip* IndexTab = nullptr;
    QMenuBar* menuBar_ = nullptr;
    platform::MenuItem mnuFile{QStringLiteral("ファイル(&F)")};
    platform::MenuItem mnuDisp{QStringLiteral("表示(&D)")};
    platform::MenuItem mnuHelp{QStringLiteral("ヘルプ(&H)")};
    platform::MenuItem* mnuFile_Printer = nullptr;
    platform::MenuItem* mnuFile_Print = nullptr;
    platform::MenuItem* mnuFIle_z = nullptr;
    platform::MenuItem* mnuFIle_Text = nullptr;
    platform::MenuItem* mnuFIle_ShiageDat = nullptr;
    platform::MenuItem* mnuFile_Close = nullptr;
    std::array<platform::MenuItem*, 11> mnuDisp_Mags{};   // 4-8 and 10
    platform::MenuItem* mnuDisp_Previous = nullptr;
    platform::MenuItem* mnuDisp_Next = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormResize() override;
    void OnFormUnload(int& cancel) override;

private:
    void syncTabs();
    void redraw();
    void placeShadow();
};
