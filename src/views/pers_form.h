#pragma once
// "パース": the window in which the user looks at the 3D model. It shows what
// the renderer draws into its view picture, turns, tilts, zooms, pans and
// walks the camera by keys, drags and the wheel (line drawings while moving,
// a shaded render on release), edits face textures with the mapping tool and
// recalls saved views from its film strip. Saved view 0 is its current
// camera. The window object outlives its window: the yaw, the light settings
// and the per-mode cameras carry over to the next opening in the same run.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "model3d/store/view_record.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"
#include "views/pers_globals.h"

class QMenu;
class QAction;
class QTimer;
class QWidget;

namespace platform {
class CheckBox;
class Frame;
class HScrollBar;
class ImageList;
class PictureBox;
class SSCheck;
class SSCommand;
class SSPanel;
class SSRibbon;
class SSSplitter;
class TabStrip;
class Timer;
class Toolbar;
class ToolbarButton;
class VScrollBar;
} // namespace platform

class PersForm : public platform::DefaultForm<PersForm>, public DepthPreviewTarget {
public:
    PersForm();

    // ---- public operations, in the order of the window's method table ----
    void Draw3D(int16_t kaiten);
    void CancelClick();
    void EditClick();
    void InitViewSettei();
    void SetViewSettei();
    void GaikanMode();
    void NaikanMode();
    void DepthPreview(int16_t mode, int32_t begin, int32_t dist, int16_t shade) override;
    void ChoukanMode();
    void SetChoukan();
    void EndChokan();
    void DrawFilm();
    void FilmControl();
    int16_t NthFilm() const;
    void WheelUp();
    void WheelDown();
    void SetSun();
    void DrawPlanPane(platform::PictureBox* picture);
    // The plan pane in place of the view picture.
    void HeimenMode(bool on);
    void FitPlanPane();
    void ZoomPlanPane(bool in);
    void SetPlanPaneArea(platform::PictureBox* picture, int32_t px, int32_t py, int32_t qx, int32_t qy);
    void UpdatePlanZoomButtons(int32_t f);
    void PrepareLights();
    void RenderNow();
    void StoreCameraAndRender();

    // ---- exports and the POV-Ray hand-over ----
    void SaveBMP();
    // "印刷プレビュー": the plan print preview with this view as its
    // perspective item.
    void PrintPreview();
    void SaveVRML();
    void SCNFileOut();
    // The tool bar's POV-Ray button: the hand-over with the button disabled.
    void PovOutClick();
    // The POV-Ray program ("povray" in PATH), empty when it is not installed.
    QString GetPovRayPath();
    static QString CutAtNull(const QString& text);
    // Runs the data folder's program named by tail (then its arguments) and
    // waits for it with the window's events running; false when it could
    // not be started.
    // A program that cannot be started is named with the folder it was
    // looked for in; `note` follows that message.
    bool RunAndWait(const QString& tail, const QStringList& arguments, const QString& note = QString());
    void SetPovRayMode();
    void SetLastEnv();

    // ---- window state ----
    int16_t mYaw = 0;
    int16_t mTool = 0;
    int16_t mWalkMode = 0;
    int16_t mChoukanMode = 0;
    int16_t mDepthMode = 0;
    int32_t mDepthBegin = 0, mDepthDist = 0;
    int16_t mLineDrawn = 0;
    QString mBackFile;
    TDViewSettings mInitialView, mChoukanView, mClosingView;
    TDViewSettings mLastEnv;   // the camera handed to POV-Ray
    int16_t mNoDraw = 0;
    int16_t mFilmIndex = -1;
    int16_t mPovRayMode = 0;
    int16_t mSunPos = 0, mSunHeight = 0;
    int16_t mSunFixMode = 0;
    int16_t mFloor = 0;
    // drag state
    int16_t mDragging = 0;
    int16_t mDragX = 0, mDragY = 0;
    int32_t mDragDist = 0, mDragHeight = 0, mDragPanX = 0, mDragPanY = 0;
    float mDragRatio = 0;
    int16_t mSavedAntiAlias = 0;
    QAction* mMenuChoice = nullptr;
    float mFilmPressX = 0, mFilmPressY = 0;
    bool mSubclassed = false;
    bool mRibbonResize = false;
    bool mNaikanValid = false;
    bool mPlanStoreyS = false;   // the eye height came from an extra layer
    // plan pane
    std::array<int32_t, 4> mStoreyBox{};
    int16_t mPlanPaneLock = 0;   // the pane draws only while >= 0
    // navigation re-entry guards
    bool mTimerBusy = false, mWheelUpBusy = false, mWheelDownBusy = false;
    // the view modes: each keeps its camera while another is shown
    TDViewSettings mGaikanView, mNaikanView;
    bool mChoukanViewSet = false;
    int16_t mGaikanAngle = 0, mNaikanAngle = 0, mChoukanAngle = 0;
    int32_t mStoreyMask = 2, mRoofMask = -1;   // bird's-eye: bit 2^storey

    // ---- controls ----
    platform::SSPanel* SSPanel3 = nullptr;
    platform::Frame* Frame10 = nullptr;
    std::array<platform::Frame*, 3> Frame11{};
    platform::Toolbar* Toolbar1 = nullptr;
    platform::Toolbar* Toolbar3 = nullptr;
    platform::Toolbar* Toolbar4 = nullptr;
    platform::Toolbar* Toolbar6 = nullptr;
    platform::Toolbar* Toolbar7 = nullptr;
    platform::Toolbar* Toolbar8 = nullptr;
    platform::Toolbar* Toolbar9 = nullptr;
    platform::Toolbar* Toolbar10 = nullptr;
    platform::Toolbar* Toolbar11 = nullptr;
    // Pictures of the bars: the main bar's, the interior sub-bar's, the
    // hidden plan bars', and one list for the rendering, exterior and film bars.
    platform::ImageList* ImageList1 = nullptr;
    platform::ImageList* ImageList7 = nullptr;
    platform::ImageList* ImageList2 = nullptr;
    platform::ImageList* BarPictures = nullptr;
    platform::SSCheck* SSCheck1 = nullptr;
    platform::SSCheck* SSCheck2 = nullptr;
    platform::CheckBox* Check1 = nullptr;
    std::array<platform::SSRibbon*, 6> SSRibbon9{};
    std::array<platform::SSRibbon*, 3> SSRibbon1{};
    std::array<platform::SSRibbon*, 4> SSRibbon3{};
    std::array<platform::SSRibbon*, 9> SSRibbon6{};
    std::array<platform::SSRibbon*, 3> SSRibbon7{};
    std::array<platform::SSRibbon*, 7> SSRibbon8{};
    std::array<platform::SSCommand*, 4> SSCommand2{};
    std::array<platform::SSCommand*, 4> SSCommand3{};
    platform::Toolbar* Toolbar5 = nullptr;
    platform::Timer* Timer1 = nullptr;
    platform::SSRibbon* SSRibbon4 = nullptr;
    platform::SSRibbon* SSRibbon5 = nullptr;
    platform::SSSplitter* SSSplitter1 = nullptr;
    platform::Frame* Frame6 = nullptr;
    platform::Frame* Frame3 = nullptr;
    platform::Frame* Frame1 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::PictureBox* Picture2 = nullptr;
    platform::PictureBox* Picture3 = nullptr;
    platform::PictureBox* Picture4 = nullptr;
    platform::PictureBox* Picture5 = nullptr;
    platform::PictureBox* Picture6 = nullptr;
    platform::VScrollBar* VScroll1 = nullptr;
    platform::VScrollBar* VScroll2 = nullptr;
    platform::HScrollBar* HScroll1 = nullptr;
    platform::SSPanel* WaitPanel = nullptr;
    platform::SSPanel* WaitMsgPanel = nullptr;
    platform::SSPanel* WaitBarPanel = nullptr;
    platform::TabStrip* TabStrip1 = nullptr;
    platform::CommonDialog CommonDialog1;   // the 3D save dialog: name and type carry over
    QMenu* mnuPopup = nullptr;
    QAction* mnuCancel = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;

    // ---- handlers ----
    void OnG3DBegin();
    void OnG3DProgress(int16_t percent);
    void OnG3DDone(bool success);
    void OnPicture1Resize();
    void OnPicture2MouseDown(int button, int shift, float x, float y);
    void OnPicture2MouseMove(int button, int shift, float x, float y);
    void OnPicture2MouseUp(int button, int shift, float x, float y);
    void OnPicture4MouseDown(int button, int shift, float x, float y);
    void OnPicture5Resize();
    void OnPicture6MouseDown(int button, int shift, float x, float y);
    void OnPicture6Click();
    void OnPicture6DblClick();
    void OnCheck1Click();
    void OnSSCheck1Click(int value);
    void OnSSCheck2Click(int value);
    void OnTabStrip1Click();
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnToolbar7ButtonClick(platform::ToolbarButton& button);
    void OnToolbar7ModeClick(platform::ToolbarButton& button);
    void OnNaikanPanelClick(bool pressed);
    void OnToolbar3ButtonClick(platform::ToolbarButton& button);
    void OnToolbar4ButtonClick(platform::ToolbarButton& button);
    void OnToolbar8ButtonClick(platform::ToolbarButton& button);
    void OnToolbar9ButtonClick(platform::ToolbarButton& button);
    void OnSSRibbon8Click(int index, int value);
    void OnSSRibbon6Click(int index, int value);
    void OnSSRibbon7Click(int index, int value);
    void OnSSRibbon1Click(int index, int value);
    void OnSSRibbon4Click(int value);
    void OnSSRibbon5Click(int value);
    void OnSSCommand2Click(int index);
    void OnSSCommand3Click(int index);
    void OnHScroll1Change();
    void OnVScroll2Change();
    void OnPicture3Resize();
    void OnTimer1Timer();
    void OnCommand4Click(int index);
    void RotateStep(int16_t direction);
    void MoveStep(int16_t direction);

protected:
    void OnFormLoad() override;
    void OnFormActivate() override;
    void OnFormResize() override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;
    void OnFormUnload(int& cancel) override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void OnFormKeyUp(int& keyCode, int shift) override;
    void OnFormKeyPress(int& keyAscii) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void Render3D();
    void SaveAndRender3D();
    // Lines now, the shaded picture once the window has been still a moment.
    void Draw3DThenSettle();
    void OnSettle();
    void RestoreView0();
    void Finish();
    void WalkMove(int16_t& dx, int16_t dy, int16_t turn);
    void WalkSlide(int32_t d, int32_t rise);
    void ChangeTilt(double degrees);
    void ArrowKey(int16_t dx, int16_t dy, int shift);
    void Pan(float dX, float dY);
    void Zoom(float dY);
    void PopupFaceMenu();
    void EditSingleFace(int32_t face);
    void OpenBackSettings();
    void PressToolbar7Mode(const QString& key);
    void LoadBarPictures();
    void LeaveMode();
    void BuildInterior();
    void ShowSubBar(int index, int width = -1);
    void OnFormResizeLayout();
    void BuildPaneControls();
    void PlanPaneClick(const QString& key, bool pressed);
    void SetEyeStorey(int16_t storey);
    void SetEyeExtraLayer(const QString& key);
    void ClearSelectionBeforeTool();
    void LeavePlanPane();
    bool SwitchKey(const QString& key, bool pressed, const std::function<void()>& release);
    void SwitchExteriorKey(const QString& key, bool pressed);

    bool mActivated = false;
    QTimer* mSettleTimer = nullptr;
};
