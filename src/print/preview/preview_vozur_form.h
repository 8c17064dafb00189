#pragma once
// The plan print preview "印刷プレビュー": one sheet of the current printer's
// paper on which the storey plans, the four elevations, a perspective and
// the area table are rectangles the user drags into place, with titles, a
// paper frame and a dot grid; or, in the list modes, the pages of the
// fitting and fixture lists of one storey. The same page is printed at the
// exact scale.
//
// Page coordinates are twips of paper from the top-left corner of the
// printable area, y downwards. An opener loads the window, calls SetMode
// (SetKai for the lists, SetPersBound for a ready perspective) and shows it.
#include <array>
#include <memory>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "plan/geometry/plan_types.h"

// "Youshiwaku": the paper frame part of the printer's paper is drawn.
extern int16_t gYoushiwaku;

class PreviewVozurForm : public platform::DefaultForm<PreviewVozurForm> {
public:
    struct Rect32 {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool operator==(const Rect32&) const = default;
    };
    struct TitleRec {
        QString Text;
        QString FontName = QStringLiteral("ＭＳ ゴシック");
        int16_t FontSize = 12;
    };
    struct PreviewPage {
        int16_t kind = 0;      // 0 fitting layout plan, 1 fitting list page, 2 fixture list page
        int16_t listPage = 0;  // page of the list table
    };
    // The abort of a job (Esc) as a run-time error number.
    static constexpr int kAbortError = 32755;

    PreviewVozurForm();
    ~PreviewVozurForm() override;

    // ---- opener and window head ----
    void SetMode(int16_t mode);
    void SetKai(int16_t kai);
    void SetPersBound(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const QImage& source);
    void SetCurState(int16_t rebuild);
    bool GetPaperSize();
    void ShowOptionDialog();
    void RemakeRitumenRect();
    void RemakeHeimenRect();
    // Moves every shown plan, elevation and perspective that was never
    // placed into free room on the paper, beside the items already there;
    // a placed or dragged item stays where it is.
    void PlaceNewItems();
    float GetBairitu() const { return Bairitu; }

    // ---- page ----
    void DrawAll();
    void PrintAll(int16_t& firstPage, int16_t& lastPage);
    void DrawSetup(float& offsetX, float& offsetY);
    void SetDrawEnv(platform::Canvas& canvas, int16_t kai, float tx, float ty);
    void SetPrintEnv(platform::Canvas& printer, int16_t kai, float tx, float ty);
    static QString ReplaceString(const QString& title, const QString& text);
    void DrawString(platform::Canvas& target, int16_t no);
    void DrawYousiwaku(platform::Canvas& target);
    void DrawHeimen(platform::Canvas& target, int16_t kai);
    void DrawGrid(platform::Canvas& target);
    void DrawRitumen(platform::Canvas& target, int16_t index);
    void DrawPers(platform::Canvas& target);
    int32_t SnapGridX(int32_t x) const;
    int32_t SnapGridY(int32_t y) const;
    // Elevation i's view angle in degrees for the drawing's north angle.
    static int16_t RitumenAngle(int16_t index, float northAngle);
    // A render size in pixels capped at `limit` on its longer side.
    static void CapRenderSize(int32_t& w, int32_t& h, int32_t limit);

    // ---- area table ----
    void SetupMensekihyou(QString& text);
    // Draws the area table at its corner; with draw false only works out its
    // size (MensekiRect's far corner) on the target's fonts.
    void DrawMensekihyou(platform::Canvas& target, bool draw = true);
    // The area and tsubo columns of a row: "120.50" and "36.45" for 120.5 m²
    // at 3.306 m² a tsubo.
    static void MensekiTexts(float area, float tubo, QString& m2, QString& tsubo);

    // ---- list pages ----
    void ClearAllPage();
    void AddNewPage(int16_t kind, int16_t listPage);
    void MakeTateguListPage();
    void MakeBihinListPage();
    void DrawOnePage(platform::Canvas& target, int16_t page);
    int16_t PageCount() const { return pageCount_; }
    const PreviewPage& Page(int16_t i) const { return pages_.at(std::size_t(i)); }

    // ---- wait panel and abort ----
    void WaitMessage(const QString& text);
    void WaitShow();
    void WaitHide();
    void WaitSetValue(int16_t value);
    void WaitMax(int16_t steps);
    void AbortPrint();
    void PrintImage(int16_t index);

    // ---- controls ----
    platform::Toolbar* Toolbar1;
    platform::SSPanel* SSPanel1;
    platform::PictureBox* Picture1;
    platform::HScrollBar* HScroll1;
    platform::VScrollBar* VScroll1;
    platform::TabStrip* TabStrip1;
    platform::SSPanel* WaitPanel;
    platform::SSPanel* SSPanel3;
    platform::SSPanel* SSPanel4;
    std::array<platform::PictureBox*, 5> Picture4{};   // hidden view pictures (pixels)
    platform::PictureBox* WorkPicture;
    // The hidden menu "Popup" with "位置をあわせる"; nothing opens it, the
    // item acts on the plan a right click picked.
    std::unique_ptr<platform::MenuItem> Popup;
    platform::MenuItem* mnuAdjustPos = nullptr;

    // ---- state (read by the tests and the list tables) ----
    std::array<TitleRec, 11> Titles;
    std::array<Rect32, 4> KaiRect{};
    std::array<Rect32, 4> KaiExtent{};
    std::array<Rect32, 6> ViewRect{};
    Rect32 MensekiRect{};
    std::array<int16_t, 3> KaiBit{1, 2, 4};
    std::array<int16_t, 5> ViewBit{4, 2, 8, 1, 16};
    int16_t KaiExist = 0;
    int16_t KaiShow = 0;
    int16_t ViewShow = 0;
    // Items placed on the paper (by KaiBit and ViewBit): not moved again.
    int16_t KaiPlaced = 0;
    int16_t ViewPlaced = 0;
    int16_t MensekiPlaced = 0;
    // A new item found no free room and lies over others: said once drawn.
    bool PageFullNoticePending = false;
    int16_t ViewCached = 0;
    int16_t MensekiShow = 0;
    int16_t PreviewMode = 0;
    int16_t ListKai = 0;
    int16_t RitumenPaperScale = 1000;
    int32_t PaperWidth = 0, PaperHeight = 0;
    float PrintWidth = 0, PrintHeight = 0;
    float OffsetX = 0, OffsetY = 0;
    float Bairitu = 1;
    float CenterX = 0, CenterY = 0;
    int16_t GridPitchX = 10, GridPitchY = 10;
    int16_t GridSnap = -1;
    int16_t SnapStepX = 0, SnapStepY = 0;
    int16_t AbortFlag = 0;
    int16_t WaitSteps = 1;
    int16_t PickedKai = -1, PickedView = -1, PickedMenseki = -1;
    float DragOffsetX = 0, DragOffsetY = 0;
    QString PrinterDriver;
    int16_t PrinterOrientation = 1, PrinterPaperCode = 9;
    // The area table's rows as the last DrawMensekihyou found them shown.
    int16_t MensekiRowsShown = 0;
    int32_t PersBoundX1 = 0, PersBoundY1 = 0, PersBoundX2 = 0, PersBoundY2 = 0;
    // The paper frame file last loaded; empty when none could be read.
    QString PaperFrameFile;
    // Drags snap to whole modules at 1/100 while the grid is shown.
    int32_t SnapDragX(int32_t v) const;
    int32_t SnapDragY(int32_t v) const;
    bool DragShown();

protected:
    void OnFormLoad() override;
    void OnFormActivate() override;
    void OnFormDeactivate() override;
    void OnFormResize() override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void OnFormUnload(int& cancel) override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnPicture1MouseDown(int button, int shift, double x, double y);
    void OnPicture1MouseMove(int button, int shift, double x, double y);
    void OnPicture1MouseUp(int button, int shift, double x, double y);
    void OnPicture1DblClick();
    void OnTabStrip1Click();
    void OnMnuAdjustPosClick();
    void InitRitumenTitle(int16_t i, const QString& text);
    void InitHeimenTitle(int16_t i);
    void LayoutControls();
    void LoadPaperFrame();
    // The layout plan of the list pages in the middle of the printable area,
    // with room for its marks and its title.
    void PlaceListPlan();
    // Paper twips back on the canvas after a storey's plan scale.
    void RestorePageScale();
    // The box (plan mm) of what storey `no`'s plan draws round its rooms on
    // this page, its outer dimension chains included, and the lowest line its
    // title stands under.
    void PlanReach(int16_t no, PlanPoint& mn, PlanPoint& mx, double& titleLine) const;

    class EscFilter;
    EscFilter* escFilter_ = nullptr;
    bool active_ = false;
    bool resized_ = false;
    int16_t optionTab_ = -1;   // tab the next options dialog opens on
    std::vector<PreviewPage> pages_;
    int16_t pageCount_ = 0;
    int16_t pageCapacity_ = 0;
};
