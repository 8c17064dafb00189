#pragma once
// The plan window: canvas, toolbar, menus, scroll bars, storey buttons and
// status line, the redraw of the plan (DrawVozur), the view (fit, zoom,
// scroll, area zoom) and the command state that the command engine keeps.
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include <QHash>
#include <QPointF>
#include <QString>

#include "app/plan_window_host.h"
#include "plan/commands/operation_object.h"
#include "plan/geometry/placement.h"
#include "plan/commands/palettes.h"
#include "app/editing/edit_marks.h"
#include "plan/model/kind_records.h"
#include "plan/geometry/plan_types.h"
#include "platform/ui/form.h"

class QMenuBar;
class QLocalSocket;
class BihinSelectForm;
struct DrawNode;

namespace platform {
class Canvas;
class PictureBox;
class Toolbar;
class ToolbarButton;
class StatusBar;
class ImageList;
class HScrollBar;
class VScrollBar;
class MenuItem;
class SSRibbon;
class SSCommand;
class SSPanel;
class StatusPanel;
class Label;
class UpDown;
struct OverlayLabel;
} // namespace platform

struct HeightMark {
    int32_t x = 0;
    int32_t value = 0;
    int32_t y = 0;
};

class VozurForm : public platform::DefaultForm<VozurForm> {
public:
    VozurForm();
    ~VozurForm() override;

    // ---- public variables of the window --------------------------------
    int16_t gDrawLevel = 0;
    int16_t gDispSunpouFlag = 0;
    int16_t gDispChangeFlag = 0;
    // Shown fitting call names; off after every start.
    int16_t gDispTateguKosyouFlag = 0;
    // Keep the storey below visible in the remodel mode.
    int16_t gDispUnderFloorFlag = 0;
    int16_t gFlowType = 0;
    int16_t gFlowDrawType = 0;

    // ---- command state (kept by the command engine) --------------------
    int16_t curCmd = -1;          // current command, -1 none
    int16_t cmdStep = 0;          // its step
    int16_t curKai = 1;           // storey 1-3
    std::shared_ptr<OperationObject> opObject;   // commands 69 and up
    bool gridDispFlag = true;     // grid lines drawn
    int16_t snapMode = 0;         // 0 grid; 2 auxiliary crossings or slide; other auxiliary crossings
    int16_t snapHit = 0;          // -1 when the last snap landed on an auxiliary line
    int16_t snapTarget = 0;       // element kind preferred by SnapObject
    int16_t handleCount = 0;
    int16_t grabbedHandle = -1;   // handle mark being dragged
    int16_t dragNode = -1;        // element whose drag moves the selection
    int32_t dragOffsetX = 0, dragOffsetY = 0;
    int16_t moveLineCount = 0;    // move lines in use
    int16_t curTateguInputMode = 1;
    int16_t curTateguPosBase = 0;  // 0 snaps the ends of a one-click fitting, else its centre
    int16_t curBihin = -1;
    int16_t prevBihin = -1;
    int16_t changeTargetType = -1;
    int16_t selectNode = -1;
    int16_t lineShapeCount = 0;   // rubber-band line shapes in use
    int16_t rubberCount = 0;
    bool resizedFlag = false;
    bool shitazuSetMode = false;
    bool gridBaseMode = false;
    int16_t yaneViewFlag = 0;
    int16_t areaZoomMode = 0;
    std::array<PlanPoint, 2> areaZoomPoints{};
    int savedMousePointer = 0;
    PlanPoint inputPt1, inputPt2, basePt;   // start, end and eave point of the input
    PointArray polyPts;           // point-list input
    int16_t polyPtCount = 0;      // points held
    int16_t polyPtCapacity = 0;   // upper index of polyPts
    float arcBulge = 0;
    int16_t editNode = -1;        // room whose ceiling is edited
    std::array<HeightMark, 4> heightMarks{};
    bool pendingTategu = false;
    TateguRec pendingTateguRec;
    std::array<PlanPoint, 2> pendingTateguPts{};
    int16_t pendingTateguPlace = 0;
    int16_t tateguPlace = 0;
    std::array<PlanPoint, 2> tateguEdge{};   // the edge the first of two points lies on
    PointArray movePts;
    int16_t movePtCount = 0;
    int16_t divideRoomNode = -1;  // room being divided
    ::BihinSelectForm* bihinPalette();
    void makeFixtureElement();
    // A fixture of the one being input, on list, with its record; the
    // palette's put position when putPos. -1 when no node is free.
    int16_t addFixtureNode(int16_t list, bool putPos);

    // ---- palettes --------------------------------------------------------
    PaletteSlot<RoomPalette> RoomSelectForm;
    PaletteSlot<TateguPalette> TateguSelectForm;
    PaletteSlot<InputPalette> BihinSelectForm;
    PaletteSlot<KabePalette> KabeSelectForm;
    PaletteSlot<YanePalette> YaneSelectForm;
    PaletteSlot<KisoPalette> KisoSelectForm;
    PaletteSlot<PatternPalette> PatternSelectForm;
    PaletteSlot<GaikouPalette> GaikouSelectForm;
    PaletteSlot<HojyoPalette> HojyoForm;
    PaletteSlot<SiyouPalette> SiyouSetForm;
    // Operation objects of commands 73 and 75.
    std::function<std::shared_ptr<OperationObject>()> makeShikichiOp;
    std::function<std::shared_ptr<OperationObject>()> makeSunpouOp;
    // This window as the host of the operations and tools below it.
    PlanWindowHost planWindowHost{*this};

    // ---- controls ---------------------------------------------------------
    QMenuBar* menuBar = nullptr;
    platform::Toolbar* SSPanelTop = nullptr;
    platform::PictureBox* mainCanvas = nullptr;
    platform::StatusBar* StatusBar1 = nullptr;
    platform::HScrollBar* HScroll1 = nullptr;
    platform::VScrollBar* VScroll1 = nullptr;
    QWidget* Picture3 = nullptr;
    QWidget* miniToolOnStatusBar = nullptr;
    std::array<platform::SSRibbon*, 10> KaisuBtn{};  // 0-2 storeys 1-3, 3-9 floor layers
    platform::Label* Label1 = nullptr;                // grid pitch
    platform::UpDown* UpDown1 = nullptr;              // grid division steps
    platform::SSRibbon* SSRibbon1 = nullptr;          // snap mode
    platform::SSRibbon* SSRibbon2 = nullptr;          // floor level
    platform::SSRibbon* SSRibbon3 = nullptr;
    platform::SSCommand* Command1 = nullptr;          // "SF"
    platform::SSPanel* SSPanel1 = nullptr;            // banner
    platform::ImageList* ImageList1 = nullptr;
    platform::ImageList* ImageList2 = nullptr;
    // The file name of the drawing ("" for a new one) and the dialog folder.
    QString fileName;
    QString initDir;

    // A menu item by its control name; run-time error 35601 when missing.
    platform::MenuItem& mnu(const QString& name) const;
    platform::MenuItem* findMenu(const QString& name) const;
    platform::ToolbarButton& button(const QString& key) const;

    // ---- lifecycle ------------------------------------------------------
    void InitScreen();
    int16_t SaveIfNeed(const QString& prefix);   // -1: the caller stops
    // True from the quit's answer on while the window goes: a message owed
    // to a window kept open is not shown.
    bool Quitting() const { return quitting_; }
    void OnFormPaint();
    void OnImage1Click(int16_t index);
    void OnFormActivate() override;
    // The window previews every key of its controls.
    void OnFormKeyDown(int& keyCode, int shift) override;

    // ---- toolbar and menus ------------------------------------------------
    void OnSSPanelTopButtonClick(platform::ToolbarButton& button);
    void UpdateToolbarButtons(platform::ToolbarButton& button);
    // Presses a button (value pressed) and runs its click, as the menu items do.
    void PressButton(const QString& key);
    void RunButton(const QString& key);
    void OnMnuEditClick();
    void OnMnuDispClick();
    void OnMnuInputClick();
    void OnMnuInputKabeBuhinClick();   // opens the outer-wall parts editor
    void OnMnuFileClick() {}
    void OnMnuExitClick();
    int CountSelectedOfKind(int16_t list, int16_t kind) const;

    // ---- redraw -------------------------------------------------------------
    void DrawVozur();
    void DrawSameType(int16_t start, int16_t kind);
    void DrawSameTypeAndSub(int16_t start, int16_t kind, int16_t code);
    void DrawSunpouIfneed();
    void DrawHojyoLineIfneed();
    void DrawGaikou(int16_t kai, int16_t flindex);
    void DrawAtTateguInputTime();
    void DrawPoints(platform::PictureBox& canvas);
    void DrawRect(PlanPoint p1, PlanPoint p2);
    int32_t OnXGrid(double x) const;
    int32_t OnYGrid(double y) const;
    int16_t GetRoomType() const;
    int16_t GetTateguType() const;
    int16_t GetKabeType() const;
    int16_t GetGaisyuType() const { return GetKabeType(); }

    // ---- view ---------------------------------------------------------------
    void CmdDispFit();
    void CmdZoomIn();
    void CmdZoomOut();
    void ZoomToRect(PlanPoint p1, PlanPoint p2);
    void SetEnabledZoomButton();
    void MoveControls(int32_t oldx, int32_t oldy, int32_t newx, int32_t newy);
    void OnHScroll1Change();
    void OnVScroll1Change();
    void BeginAreaZoom();
    void TermAreaZoom();
    void SetupZoomShape();
    void AreaZoom();
    void AreaZoomForDebug(int32_t minx, int32_t miny, int32_t maxx, int32_t maxy);
    // ---- canvas events -------------------------------------------------------
    void OnMainCanvasMouseDown(int button, int shift, double x, double y);
    // The placement click after "下図設定".
    void PlaceShitazuClick(int button, double x, double y);
    void OnMainCanvasMouseMove(int button, int shift, double x, double y);
    void OnMainCanvasMouseUp(int button, int shift, double x, double y);
    void OnMainCanvasKeyDown(int keyCode, int shift);
    // Escape: the running command's current step is dropped as a right click
    // at the pointer drops it; a command at rest is left alone.
    void CancelStepByKey();
    void SelectDisp();
    int16_t GetCurKai() const { return curKai; }
    void SetStartPoint(int32_t x, int32_t y) { inputPt1 = {x, y}; }
    void SetEndPoint(int32_t x, int32_t y) { inputPt2 = {x, y}; }
    void MovePointMark(int32_t x, int32_t y, int16_t vis);
    int16_t UndoPoint(const QString& msg) { (void)msg; return 0; }
    void NoUndoPoint() {}
    void MoveRoom(int16_t dp, int32_t x, int32_t y) { (void)dp, (void)x, (void)y; }

    // ---- command engine ------------------------------------------------------
    void CancelCommand(int16_t next);
    void ResetCommand() { CancelCommand(curCmd); }
    void CmdNoop();
    void cmdSelect();
    void SelectClear();
    void CmdInputRoom();
    void CmdInputRoomBox();
    void CmdInputRoomPolygon();
    void CmdInputRoomArc();
    void CmdDivideRoom();
    void CmdDelKabe() {}
    void CmdInputTategu();
    void CmdInputKabe();
    void CmdInputHasira();
    void CmdSelectKabe();
    void CmdInputKaidanPattern();
    // The stair pattern palette's "確定": side (-1 left), width, wall offset (-1 on).
    void PatternEnd(int16_t& leftFlag, int16_t& width, int16_t& wallOffset);
    int16_t patternLeft = 0, patternWidth = 0, patternWallOffset = 0;
    // The course of the stair clicked point by point.
    void KaidanPatternMouseDown(int button, int shift, float x, float y);
    // dst := the open polyline src of n points moved d mm sideways (to the
    // left of its direction on screen for d > 0).
    void OffsetPatternLine(const PointArray& src, PointArray& dst, int16_t n, int16_t d);
    // Offsets the course by w, or by -w when that collapses a segment under
    // 5 mm (then 0); -1 for the +w side.
    int16_t IsLeftPattern(int32_t& w);
    void cmdInputBihin(int16_t exterior);
    // ---- fixture input (17) and the north mark and symbols (48, 49, 60) ----
    int32_t curBihinWidth = 0, curBihinDepth = 0, curBihinHeight = 0;
    int16_t curBihinKijyun = -1;   // anchor in the low bits, &H8000 against a wall; -1 none
    int16_t bihinHeightPick = 0;   // the first click takes the height of the fixture under it
    bool symbolTwoPoint = false;
    // hk -2 keeps the reference word.
    void SetCurBihinType(int16_t ty, int32_t bw, int32_t bh, int32_t bd, int16_t hk);
    void SetCurBihinKijyun(int16_t hk);
    void CmdGetBihinH(int16_t md);
    void DrawCurBihinOutline(PlanPoint a, PlanPoint b);
    bool BihinPreviewShown() const;
    void BihinInputMouseMove(int button, int shift, float x, float y);
    void BihinInputMouseDown(int button, int shift, float x, float y);
    void InstallBihinHost();
    // fname names the catalogue definition and its symbol file; x, y override its size.
    void CmdInputSymbol(const QString& fname, int16_t symflag, int32_t x, int32_t y);
    void SetSymbolInputMode(int16_t twoPoint) { symbolTwoPoint = twoPoint != 0; }
    void CmdKisoInput();
    void KisoInputMouseDown(int button, int shift, float x, float y);
    void KisoInputMouseMove(int button, int shift, float x, float y);
    // The type (0 A, 1 B, 2 C) new and changed foundation lines get.
    void CmdSetKisoType(int16_t type) { curKisoType = type; }
    int16_t curKisoType = 1;
    // ---- dormers (14), chimneys (23) and roof windows (24) on a roof plane ----
    DoumaRec curDouma;
    EntotuRec curEntotu;
    RoofWindRec curRoofWind;
    int16_t hoverYane = -1;        // roof plane under the pointer, -1 none
    void CmdDoumaInput();
    void CmdEntotuInput();
    void CmdRoofWindowInput();
    void LoadDoumaSize();
    void LoadEntotuSize();
    void LoadRoofWindSize();
    // The XOR symbol of the part being placed between inputPt1 and inputPt2.
    void DrawRoofPartPreview();
    void RoofPartMouseMove(int button, int shift, float x, float y);
    void RoofPartMouseDown(int button, int shift, float x, float y);
    // ---- gable lines on the eaves outlines (15) ----
    void CmdNokiSet();
    void NokiSetMouseDown(int button, int shift, float x, float y);
    // ---- roof tools: the palette's dispatch, eaves and roof input, roof
    // selection and the one-shot roof operations of the current storey ----
    void CmdInputYane();
    void CmdInputYaneBox();
    void CmdInputYanePolygon();
    void CmdYaneSelect();
    void CmdInputNokiBox();
    void CmdInputNokiPolygon();
    void CmdYaneBox();
    void CmdYanePolygon();
    void CmdYaneYosemune();
    void CmdAutoHahu();
    void CmdAutoToi();
    void CmdAutoNokiToNoki();
    void CmdAutoYane() {}
    // A new eaves outline (commands 28, 29) takes its record from the palette.
    void SetupNokiBase(int16_t node);
    // The palette opened on the one selected roof plane.
    void CmdChangeYane();
    // ---- sheet display (22): which list and kind are labelled ----
    void SetChangeFlowType();
    void CmdGaikouInput();
    void CmdGaikouBoxInput();
    void CmdGaikouPolyInput();
    void CmdShikichiKaiten();
    // ---- exterior works (32, 33) ----
    // The exterior part being placed; an empty part name places nothing.
    BuhinRec curBuhin;
    void CmdGaikouSelect();
    void DrawCurSymbolLine(PlanPoint p, PlanPoint q, bool noRefresh);
    // Chooses the part file (relative to the data folder) at base level high;
    // bheight 0 takes the part's own height and returns it.
    void Set3DBihinChange(const QString& fname, int32_t high, int32_t& bheight);
    void GaikouInputMouseDown(int button, int shift, float x, float y);
    void GaikouInputMouseMove(int button, int shift, float x, float y);
    void CmdChangeGaikou();
    void ChangeGaikouInfo();
    // Puts out on the line through the node's first two points (-1), or
    // answers the auxiliary-line snap when that is on or succeeded.
    int16_t SnapToLineObject(int16_t node, float x, float y, PlanPoint& out);
    // Code of the site objects the polygon input makes.
    int16_t gGaikouType = 0;
    // A new site object of the box (first colour) or polygon input: heights
    // and colour from the exterior palette.
    void InitSiteObject(int16_t node, int16_t code, bool firstColour);
    void CmdInputSunpou();
    void CmdHoui();
    void CmdPointMove();
    void CmdHojyoSelect();
    void CmdHojyoInput2();
    void CmdHojyoOffset();
    void CmdHojyoAuto();
    void CmdMoveHojyosen();
    void ShowHojyoPopup();
    void HojyoSelectMouseDown(int button, int shift, float x, float y);
    void HojyoInput2MouseDown(int button, int shift, float x, float y);
    void HojyoInput2MouseMove(int button, int shift, float x, float y);
    void HojyoOffsetMouseDown(int button, int shift, float x, float y);
    void HojyoOffsetMouseMove(int button, int shift, float x, float y);
    void CmdInputMoji() {}
    // Ceiling editing (68) of the room editNode: its ceiling polygons as
    // elements of list 15.
    void CmdEditTenjyou();
    void SetupRoomTenjyou();
    void ModifyTenjyouData(int16_t dp);
    void SetTenjyouSelectInfo(int16_t selLink);
    void DelTenjyouData(int16_t n, const std::vector<int16_t>& dels);
    void TenjyouAfterHandleDrag();
    void EndTenjyouEdit();
    void TenjyouMouseUp();
    // Ceiling shapes of the room editNode: a rectangle (66) or an outline
    // point by point (67), each added at the room's wall height.
    void CmdTenjyouBoxInput();
    void CmdTenjyouPolygonInput();
    // Adds the outline to editNode's ceiling list; false without a room.
    bool AddTenjyouPolygon(const PointArray& pts, int16_t n);
    // The four corners of the rectangle p-q in the order a room's rectangle has.
    static void MakeRectPoints(PlanPoint p, PlanPoint q, PointArray& pts);
    void DrawHatchPolygon(const PointArray& pts, int16_t count, int32_t colour);
    static void DrawHatchPolygonOn(platform::PictureBox& c, const PointArray& pts, int16_t count, int32_t colour);
    void GuideMessage(int16_t cmd);
    // The guidance text of a command at the current step.
    QString GuideText(int16_t cmd) const;
    int16_t GetTateguInputMode() const { return curTateguInputMode; }
    // The palette's choices for the fitting being input; each redraws a
    // fitting preview on the canvas at once.
    void SetCurTateguMaisu(int16_t n);
    void SetCurTateguWidth(int16_t n);
    void SetCurTateguType(int16_t n, const QString& newName2d);
    void SetCurTateguTukuri(const QString& m);
    void SetCurTateguFlag(int16_t m, int16_t f);
    void SetTateguInputMode(int16_t m);
    void TateguPosBase(int16_t idx);

    // ---- storeys and status-bar tools --------------------------------------
    // Switches storey k and floor level flindex (-1 keeps the level).
    void CmdChangeKai(int16_t k, int16_t flindex);
    int16_t GetCurFL() const;
    void OnKaisuBtnClick(int16_t index, int value);
    void OnMnuHeyaZokuseiClick();   // the room attribute settings dialog
    void OnMnuInput1KaiClick();
    void OnMnuInput2KaiClick();
    void OnMnuInput3KaiClick();
    void OnLabel1Click();
    // ---- grid-origin mode (26) of the grid dialog's base point page ----
    void GridBaseModeStart();
    void GridBaseModeCancel();
    void CmdInputGridBase(int16_t grid);
    void CmdChangeGridBase(int16_t grid);
    void CancelGridBase();
    void GridBaseModeEnd();
    void DrawCurGridBaseMark();
    void DrawGridBaseMarkAt(PlanPoint p, int16_t label, uint32_t colour);
    void GridBaseMouseDown(int button, int shift, float x, float y);
    void GridBaseMouseMove(int button, int shift, float x, float y);
    int16_t gridBaseSavedCmd = -1, gridBaseSavedStep = 0;
    int16_t gridBaseEntry = 0;     // grid entry whose base points are shown
    PlanPoint gridBaseMarker{};    // the marker; kept apart from the interrupted command's points
    void OnUpDown1DownClick();
    void OnUpDown1UpClick();
    void StepGridDivisionDown();
    void StepGridDivisionUp();
    void ApplySnapCaption();
    void OnMnuSnapListClick(int16_t index);

    // ---- display switches -------------------------------------------------
    void OnMnuDispSunpouClick();
    void OnMnuTateguKosyouClick();
    void OnMnuDispShitazuClick();
    void OnMnuTateguPropClick();
    void OnMnuDispUnderFloorClick();
    void OnMnuGrayColorClick();
    void OnMnuDebugCadClick();
    void OnMnuChangeColorClick() {}
    void OnMnuDispKonkyoClick() {}

    // ---- snapping ---------------------------------------------------------------
    void SnapToGridOrAux(float x, float y, PlanPoint& out, int shift);
    void OnXYGrid(float x, float y, int32_t& nx, int32_t& ny);
    void ConvOnGrid(float x, float y, float& nx, float& ny, int shift);
    // The snap ribbon: pressed, the points snap to auxiliary-line crossings.
    void OnSSRibbon1Click(int value);
    // The snap mode "S": off an auxiliary-line crossing, each axis of the
    // point snaps to the nearest element point within 300 mm.
    static constexpr int16_t kSnapObjects = 5;
    // Each axis to the nearest outline point of the elements of the running
    // command's kind within 300 mm; false when neither axis found one.
    bool SnapObject(float x, float y, int32_t& ex, int32_t& ey);
    // The outline point of the selection nearest to (x, y); the pointer
    // rounded when nothing is selected.
    void NearestSelectedPoint(float x, float y, PlanPoint& r);

    // ---- feedback ---------------------------------------------------------------
    void DrawPointMark(PlanPoint p);
    void DrawPointMarkXY(int32_t x, int32_t y) { DrawPointMark({x, y}); }
    void DrawRectXY(int32_t sx, int32_t sy, int32_t ex, int32_t ey) { DrawRect({sx, sy}, {ex, ey}); }
    int16_t SetDrawRect(int16_t list);
    int16_t SetDrawPolygon(int16_t list, const PointArray& pts);
    // The circular segment on the chord inputPt1-inputPt2 with arcBulge.
    int16_t SetDrawArc(int16_t list);
    void ClearLineShapes();
    void LoadLineShape(int16_t item, int16_t width, int16_t style, int16_t drawMode, int32_t colour);
    void ShowLineShape(int16_t item, PlanPoint p, PlanPoint q);
    void UnloadLineShapes();
    // The size labels beside the rubber band: index 0-2.
    platform::OverlayLabel& SizeLabel(int index);
    void SetSizeLabelCaption(int index, const QString& caption);
    void HideSizeLabels(int last = 2);

    // ---- box and polygon input, rooms ----------------------------------------
    void BoxInputMouseDown(int button, int shift, float x, float y);
    void BoxInputMouseMove(int button, int shift, float x, float y);
    void PolygonInputMouseDown(int button, int shift, float x, float y);
    void PolygonInputMouseMove(int button, int shift, float x, float y);
    // Eave point and direction of a roof plane (38, 39) or of a selected
    // one (65), the snapped click given.
    void RoofPlaneEaveMouseDown(int button, PlanPoint p);
    void InitNewRoom(int16_t node, int16_t fixtureFlag);
    // Room with an arc side (53), room division (21), point move (34).
    void ArcInputMouseDown(int button, int shift, float x, float y);
    void ArcInputMouseMove(int button, int shift, float x, float y);
    // Selects the rooms of that plain name with an edge near either chord end.
    void SelectArcNeighbourRoom(int16_t list, const QString& name, PlanPoint p, PlanPoint q);
    void DivideInputMouseDown(int button, int shift, float x, float y);
    void TateguInputMouseDown(int button, int shift, float x, float y);
    void TateguInputMouseMove(int button, int shift, float x, float y);
    // The XOR symbol of the fitting being input; drawn twice it is gone.
    void drawTateguPreview(int16_t dir);
    bool tateguPreviewActive() const;
    // The fitting palette the user sees goes into the palette slot.
    void installTateguPalette();
    bool tateguPaletteIsWindow();
    // gCurTategu takes the palette's material, options and heights; false
    // (nothing taken) without the palette's window.
    bool takeTateguPalette();
    // ---- in-place change of the selected fitting (step 2) or fixture (step 3) ----
    void StartTateguChange();
    void CmdChangeBihin();
    void ChangeInPlaceMouseDown(int button, int shift, float x, float y);
    void ChangeInPlaceMouseMove(int button, int shift, float x, float y);
    void DivideInputMouseMove(int button, int shift, float x, float y);
    void PointMoveMouseDown(int button, int shift, float x, float y);
    // Walls and handrails (16), columns (30).
    void KabeInputMouseDown(int button, int shift, float x, float y);
    void KabeInputMouseMove(int button, int shift, float x, float y);
    // A number between minv and maxv asked for; empty when the answer is empty.
    QString InputHeight(const QString& prompt, float minv, float maxv);
    void HasiraInputMouseDown(int button, int shift, float x, float y);
    void HasiraInputMouseMove(int button, int shift, float x, float y);
    void MakeHasiraData(int16_t typ, int16_t kai);
    void FillHasiraData(int16_t node, int16_t typ);
    // Marks the element points in the rectangle; keep: old marks stay, those
    // inside the rectangle are unmarked.
    void MarkMovePoints(PlanPoint p, PlanPoint q, bool keep);
    void MovePoints(int32_t dx, int32_t dy);
    // Room merge: the dialog, and the merge of the selected rooms of the
    // storey into rooms of the type with that room list id.
    void CmdRoomConnect();
    void CmdRoomConnectSub(int16_t id);
    // Position of the room palette's entry with that id; 0 when none has it.
    int16_t SerachRoomListByID(int16_t id);
    // Drawing order: the element to the head or the end of its list.
    void MoveTop(int16_t dp);
    void MoveBottom(int16_t dp);
    // The stair edit dialog on the stair of that part; the menu item takes
    // the first selected stair part of the storey.
    void CmdChangeKaidan(int16_t node);
    void OnMnuKaidanChangeClick();
    // "部屋名変更": the name of the room (or the call name of the fitting)
    // under the name label.
    void OnMnuEditRoomNameClick();
    // The name label's own mouse: a press on the visible label, its drag and
    // its release (the position is stored), a double-click, the right button.
    void OnNameLabelDblClick();
    void OnNameLabelMouseDown(int button, int shift, float x, float y);
    void OnNameLabelMouseMove(int button, int shift, float x, float y);
    void OnNameLabelMouseUp(int button, int shift, float x, float y);
    // Canvas events over the name label (what 0 press, 1 move, 2 release, 3
    // double-click): true when the label took the event.
    bool RouteNameLabelMouse(int what, int button, int shift, double x, double y);
    // Whether the element takes part in the sheet display of that draw type.
    int16_t IsFlowDisp(int16_t node, int16_t drawType) const;
    double LabelDownX = 0, LabelDownY = 0;
    bool labelGrabbed = false;   // the label holds the mouse from press to release
    // Exchanges the drawings of two storeys (1-3).
    void CmdExchangeKai(int16_t kai1, int16_t kai2);
    // Moves all storeys, module-snapped: md != 0 to the top left of the
    // drawing area, 0 to its centre.
    void CmdAllMove(int16_t md);
    void ConvSelectData(const Matrix3& m);
    // Every storey turned by the angle of 回転角度設定 about the middle of the
    // drawing, or mirrored (0 up, 1 down, 2 right, 3 left; fixtures stay).
    void RotateAllStoreys();
    // Options: rebuild the fixture catalogue cache; the 3D outer walls
    // between the half wall thickness and three times it.
    void OnMnuUpdateBihinListClick();
    void OnMnuGaihekiAtumiClick();
    void MirrorAllStoreys(int16_t index);
    // Options: the default room label font (to heimen.ini, optionally to
    // every room) and the tatami-count formula.
    void OnMnuRoomFontClick();
    void OnMnuJyousuSetteiClick();
    // A picture set up in the underlay window waits for the click that
    // places it as the storey's underlay.
    void CmdOpenShitazu();
    // Runs the loan program of the data folder on fname and waits for it,
    // every window of the program hidden meanwhile.
    void ExecLoanCalc(const QString& fname);
    // "ローン計算...": the loan plan chosen (or named) in the dialog.
    void OnMnuLoanCalcClick();
    // Ventilation routes of the operation object; an operation without them
    // is told to the user.
    void CmdSetKeiro();
    void CmdResetKeiro();
    void CmdDeleteKeiro(int16_t kn);
    void CmdModifyKeiro(int16_t kn);
    void CmdChangeKankiMark(const QString& bname, const QString& fname);
    int16_t GetKankiMark();
    void OnMnuChangeKankiMarkClick();
    // Enables (ef != 0) or disables the visible plan tools of the toolbar,
    // from "kSelect" to the next separator.
    void HeimenToolButtons(int16_t ef);
    // ---- heights by three points (steps 11-13 of commands 10, 33 and 68) ----
    // The lower of the heights at two points: the storey's top roof plane
    // there, else its floor level.
    void GetLowerHeightAt(PlanPoint p1, PlanPoint p2, int16_t storey, int32_t& height);
    // Asks the height of point `label` (1-3) with the height of a selected
    // element of the list there as the default; p moves onto that element's
    // point. "" when not confirmed.
    QString AskPointHeight(int16_t storey, int16_t list, int16_t kind, int16_t label, PlanPoint& p);
    QString AskCeilingHeight(int16_t label, PlanPoint& p);
    // The plane through the three points (x, height, y) of m into the
    // selected site objects (with the palette's heights) or the selected
    // roof planes of the storey (heights above ground).
    void TransformSelectedSites(const vb::Array<PlanPoint3>& m);
    void TransformSelectedRoofPlanes(const vb::Array<PlanPoint3>& m);
    void PointHeightMouseDown(int button, int shift, float x, float y);
    vb::Array<PlanPoint3> pointHeights;   // the points given so far
    // The selected rooms take the room palette's type, as when first drawn.
    void ChangeRoomName();
    // More than one selected opening (code 11) to join; unless checkOnly
    // they are marked.
    bool KaikouConnect(bool checkOnly);
    bool CheckKaikouSelect();
    void CmdKaikouConnect();
    // The value text of the first selected dimension line of the storey.
    void OnMnuSunpouValueClick();
    // Dropping a room type on a room: state 0 enter, 1 leave, 2 over; true
    // when the drop would be taken.
    bool OnMainCanvasDragOver(float x, float y, int16_t state);
    void OnMainCanvasDragDrop(float x, float y);
    bool CheckRoomDrag(int16_t node);

    // ---- selection -------------------------------------------------------------
    void SelectMouseDown(int button, int shift, float x, float y);
    void SelectMouseMove(int button, int shift, float x, float y);
    void SelectMouseUp(int button, int shift, float x, float y);
    int16_t HitTestSelect(PlanPoint p, int shift, PlanPoint& e1, PlanPoint& e2, bool& edgeHit);
    void SelectByRect();
    // The selection commands of one kind (4, 10, 20, 33, 59, 63).
    int16_t HitTestOfKind(PlanPoint p, int shift, PlanPoint& e1, PlanPoint& e2, bool& edgeHit);
    void SelectByRectOfKind();
    void SetRectSelectYane();
    void SelectOfKindFollowUp();
    void CmdSelectFigure();
    void CmdSelectSekisan();
    void CmdInputSekisanItem(int16_t ty);
    // One roof line or parapet at inputPt1; a menu chooses among several.
    int16_t OneSelectForYane();
    std::unique_ptr<platform::MenuItem> mnuPopupSelect_;
    void InsertVertexOnEdge(int16_t node, PlanPoint e1, PlanPoint e2);
    void ClearAllSelect();
    void SetSelect(int16_t node, int16_t noHandle);
    void SetRectSelect(int16_t list, int16_t kind, int16_t noHandle, int16_t categoryFrom, int16_t categoryTo);
    void SetRectSelectWithSub(int16_t list, int16_t kind, int16_t code, int16_t codeMask);
    void MakeSelectMoveLines();
    void ShiftSelection(PlanPoint d, int shift);
    void MakeRoomNameMark(int16_t node);
    int16_t FindSelectedRoomAt(float x, float y);
    // Debug mode: reports a selection chain that disagrees with the
    // selected bits of its list.
    void CheckSelectionChains();

    // ---- handle marks, their drags and the selection edits (plan/editing) ----
    std::vector<HandleMark> MarkObj;     // handleCount of them in use
    int16_t markLoaded = 0;              // mark controls made so far
    int16_t nameLabelNode = -1;          // the node NameLabel lies over
    std::array<int16_t, 2> dragPoints{};
    int16_t dragPointCount = 0;
    int16_t dragMode = 0;                // 0 points, 1 size handle, 2 polygon element
    QString dragTag;
    std::array<PlanPoint, 4> dragOutline{};
    double dragLineA = 0, dragLineB = 0, dragLineC = 0, dragLineNorm = 0;
    void MakeHandleMark(int16_t node, int16_t displayOnly);
    void MakeHojyoHandleMark(int16_t line, int16_t displayOnly);
    void RemakeHandleMarks();
    void HideHandleMarks();
    void DisposeHandleMark();
    void MakeTateguCallNameMark(int16_t node);
    void DrawHandleSquare(int32_t x, int32_t y, int16_t size, int32_t colour);
    void PlaceHandleMark(HandleMark& mark, int32_t x, int32_t y, int16_t size, int16_t node, int16_t handle,
                         const QString& letter);
    int16_t FindSelectedElementAt(int32_t x, int32_t y);
    // Canvas mouse events over a mark (what 0 press, 1 move, 2 release): true
    // when a mark took the event.
    bool RouteMarkMouse(int what, int button, int shift, double x, double y);
    void OnMarkObjMouseDown(int16_t index, int button, int shift, float x, float y);
    void OnMarkObjMouseMove(int16_t index, int button, int shift, float x, float y);
    void OnMarkObjMouseUp(int16_t index, int button, int shift, float x, float y);
    void MakeDragLines(int16_t node, int16_t sizeHandle);
    void MakeHojyoDragLine(int16_t line);
    int16_t UpdateDragLines(int16_t first, int16_t node);
    void UpdateHojyoDragLine(int16_t line);
    void DeleteGroupInSelect(int16_t list, int16_t group);
    void DeatchDataFromSelectLink(int16_t list, int16_t element);
    void MakeSelectHojyoMoveLines();
    void CmdCopy();
    void ExecRevCopy(int16_t direction);
    void MakeRevMatrix(int16_t direction, PlanPoint corner1, PlanPoint corner2, Matrix3& m);
    void CmdDeleteSelected();
    void ChangeMarkBToSelect(int16_t list);
    void CmdChangeKabeAttr();
    // Wall-type change (8): dp -1 removes the highlight.
    void DrawKabesiyouHenkouSelect(int16_t dp);
    void KabeChangeMouseDown(int button, int shift, float x, float y);
    void KabeChangeMouseMove(int button, int shift, float x, float y);
    void KabeChangeHover(float x, float y);
    bool KabeChangeEdgePoint(float x, float y, int shift, PlanPoint& out, int16_t& perimeter);
    bool KabeChangeOnOneEdge(int16_t perimeter, PlanPoint a, PlanPoint b) const;
    void KabeChangeAskDelete();
    void CmdKaiten();
    void RotateSelected(PlanPoint corner1, PlanPoint corner2, double c, double s);
    int16_t MakeTateguObject();
    QString TateguSheetName(int16_t sheetId, int16_t& width, int16_t& height);

    // ---- sheet names of elements (the sheet display) -----------------------
    QString RoomSheetName(int16_t sheetId);
    QString BihinSheetName(int16_t sheetId);
    QString KabeSheetName(int16_t sheetId);
    // Caption and colours of sheet label and leader line cnt for the node.
    void SheetNameStr(int16_t node, int16_t cnt);
    void SheetNameStrForYane(int16_t node, int16_t cnt);
    bool IsFlowsForYane(int16_t node, int16_t kai);
    // Label builders of the sheet display: one label per element shown.
    void SetupFlows(int16_t type, int16_t drawType, int16_t listIndex);
    void SetupFlowsForYane(int16_t kai, int16_t type, int16_t drawType);
    void UnloadSheetLabels();

    // ---- file commands used by the lifecycle -------------------------------
    // True when the drawing was saved.
    bool CmdFileSave();
    // 0 when the file was written, otherwise the error that ended the
    // command (the dialog's cancel among them).
    int32_t CmdFileSaveAs();
    // Saves under a brand-marked name (".orva.qsz"); the drawing keeps its name.
    void SaveAsOrvaFile();
    // Saves the drawing and hands it to the lumber take-off, then ends.
    void CmdKibiroi();
    // The simple estimate: the area basis, then (on 続ける) the area table
    // and the estimate.
    void CmdKanniSekisan();
    // The design outline; an accepted one marks the drawing modified.
    void CmdSekkeiGaiyou();
    // The names the save dialogs suggest for the current file name.
    static QString SuggestedSaveName(const QString& name);
    static QString SuggestedOrvaName(const QString& name);
    // Where the file dialogs start: the drawing's folder, else the dialog
    // folder start-up chose, else the drawings folder under the documents
    // folder.
    QString FileDialogFolder() const;
    void CmdNewFile();
    // Asks to save, then reads the named file or one chosen in the dialog.
    // False when the question or the dialog was cancelled or the read failed.
    bool OpenDrawingFile(const QString& name, const QString& prefix, const QString& title);
    void CmdOpenFileByName(const QString& name);
    // The caption after a read; a drawing of a newer format may be taken as new.
    void CheckVersion();
    void SetCaptionFromFile();

    // ---- mail, 3D views, export and picture items ---------------------------
    // 送信: a copy of the drawing to the mail client; the drawing's saved
    // state stays as it was.
    void OnMnuNetworkClick();
    void CmdSendMail();
    void SendMailSub();
    static QString MailHeaderText();
    // The perspective and interior keys; nothing without a room.
    void PersShow();
    void NaikanShow();
    void OnMnuPrintRitumenClick();
    // The plan print preview: the page of plans and the area table (平面図),
    // the fitting list (建具表) and the fixture list (備品表) of the current
    // storey.
    void OnMnuPrintHeimenClick();
    void OnMnuDispTateguClick();
    void OnMnuPrintBihinListClick();
    void CmdBMPWriteToFile();
    // The current storey's bird's-eye plan through the image save dialog.
    void CmdChoukanWriteToFile();
    void OnMnuDataoutClick();
    // The sheet editor in a style, for printing; nothing without a printer.
    void CmdPreview(int16_t style);
    // リモデル: the drawing of the existing house becomes the base of a new
    // plan (underlays, grey rooms and fixtures, no estimate rows).
    void OnMnuRemodelClick();
    void CmdRemodel();
    // Deletes the element's estimate rows and unlinks it from its sheet.
    void DetachSheet(int16_t kind, int16_t index);
    // The estimate program's link: one text to it, 0 when delivered, else
    // the error number; the read command waits for "S<n>" or "E<n>".
    int32_t SendMessageToMitumori(const QString& message);
    int16_t SendReadCommandToMitumori();
    // The reply last received from the estimate program.
    QString mitumoriReply() const { return mitumoriReply_; }
    static int16_t& mitumoriSequence();

    // ---- help, banner, version ------------------------------------------------
    void OnMnuHelpClick();
    void OnMneHelpMokujiClick();
    void OnMnuHelpKeywordClick();
    void OnMnuHelpCmdClick();
    void OnMnuToQorvelHomeClick();
    void OnMnuVersionClick();
    void OpenWebPage(const QString& url);
    static QString ModifyString(const QString& text);
    void LoadBanner();
    void OnSSPanel1Click();
    // The first panel, where the banner sits, opens the banner's page; a
    // page that cannot be opened is passed over without a word.
    void OnStatusBar1PanelClick(platform::StatusPanel& panel);

    // ---- popup menus and edit commands ------------------------------------
    // Opens a popup by name at a plan point; false when there is none.
    bool ShowPopupMenu(const QString& name, double x, double y);
    // The right click of the running command (on a handle mark or the canvas).
    void OpenCommandPopup(bool onHandleMark, double x, double y);
    int CountSelectedOfKindAndCode(int16_t list, int16_t kind, int16_t code) const;
    int CountAllSelected() const;
    int CountSelectedBihin1004(int16_t list) const;
    int CountSelectedBihin1006(int16_t list) const;
    int CountSelectedGroups(int16_t list, int16_t headKind);
    bool IsKindAndCodeSelected(int16_t list, int16_t kind, int16_t code) const;
    int16_t GetSelectedAnyDP() const;
    void OnMnuPopupEditClick();
    void OnMnuPopupYaneEditClick();
    void OnMnuPopupFigEditClick();
    void OnMnuPopupHojyoEditClick();
    void OnMnuHojyoCmdClick(int16_t index);
    void OnMnuSelItemClick(int16_t index);
    void EnableDeleteOnlyMenu();
    void EnableTateguChangeMenu();
    void OnMnuAllSelectClick();
    void AllSelectHeimen(int16_t storey);
    void OnMnuPasteClick();
    void OnMnuUndoClick();
    void OnMnuMoveTopClick();
    void OnMnuMoveBottomClick();
    void OnMnuKabeMoveTopClick();
    void OnMnuKabeMoveBottomClick();
    void StartKabeAttrChange();
    // A fixture of the code on the first edge of ref, at the head of the
    // storey's room list; not selected, not drawn.
    void MakeBihinObject(int16_t& code, const DrawNode& ref, int16_t unused);
    // Roof popup: the eaves change loads the selected eaves outline into the
    // roof palette; the commits write the palette back to the change target
    // (selectNode).
    void OnMnuNokiChangeClick();
    void ChangeNokiBaseInfo();
    void ChangeYaneInfo();
    bool HasRoofPlaneOfStorey(int16_t storey);
    void SetYaneLineType(int16_t type);
    // Room labels: renaming under the name label, the size display of the
    // first selected room, its attribute dialog.
    int16_t FirstSelectedRoom() const;
    void SetRoomSizeDisplay(int16_t mode);
    void OnMnuRoomAttrChangeClick();
    void OnMnuHabakiMawaribuchiClick();
    // The first selected fitting whose shown call-name mark holds the point.
    int16_t FindSelectedCallNameAt(platform::Canvas& target, float& x, float& y);

    // Start-up's completion of the toolbar and menus.
    void SetupMainMenus();

protected:
    void OnFormLoad() override;
    void OnFormResize() override;
    void OnFormUnload(int& cancel) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool quitting_ = false;
    // The operation object when it keeps ventilation routes; otherwise the
    // user is told and nullptr comes back.
    OperationObject* KankiKeiroOp();
    // Ends the command's input, redraws, clears the selection; false when no
    // storey has a room.
    bool prepare3D();
    bool waitForMitumoriReply(int16_t seq);
    std::unique_ptr<QLocalSocket> mitumoriLink_;
    QString mitumoriReply_;
    void build3DModel();
    void buildControls();
    void buildToolbar();
    void buildMenus();
    void buildPopupMenus();
    void buildEditCommands();
    void buildRoofCommands();
    void buildRoomLabelCommands();
    // 印刷 → 仕上一覧表 / 部屋別見積り (app/finish_print.cpp).
    void OnMnuPrintSiagehyouClick();
    void OnMnuPrintHeyabetuMitumoriClick();
    void buildFittingCommands();
    void buildStatusTools();
    void pressStoreyMenu(int16_t index, const QString& item);
    void showGridPitch();
    platform::MenuItem& addItem(platform::MenuItem& parent, const QString& name, const QString& caption,
                                const QString& shortcut = {});
    void drawEditingView(platform::PictureBox& c);
    void drawRoofView(platform::PictureBox& c);
    void drawFoundationView(platform::PictureBox& c);
    void drawWallView(platform::PictureBox& c);
    void drawCommand31View(platform::PictureBox& c);
    void drawCommand40View(platform::PictureBox& c);
    void drawCommand41View(platform::PictureBox& c);
    void drawNoCommandView(platform::PictureBox& c);
    void drawCeilingView(platform::PictureBox& c);
    void drawFeedback(platform::PictureBox& c);
    void drawRoofItems(platform::PictureBox& c);
    void drawGrid(platform::PictureBox& c);
    void highlight(platform::PictureBox& c, int16_t node);
    bool passesLayer(int16_t node, int16_t layer) const;
    void layoutControls();
    void startCommand(int16_t cmd, bool redraw = true);
    // The user's first eaves outline or roof plane replaces the automatic
    // roofs of every storey, on one undo record with it.
    void replaceAutoRoofData(int16_t drawn);
    void drawPendingArc();
    // The pointer pulled onto the nearest room edge and snapped; false when
    // no edge is near.
    bool divideEdgePoint(float x, float y, PlanPoint& out);
    void refreshAreaTable();
    void ZoomToBox(PlanPoint mn, PlanPoint mx, int32_t extra, bool changed);
    void ZoomStep(double delta);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The canvas handlers run one at a time: events that arrive while a
    // dialog or an event loop runs inside one are dropped.
    bool canvasBusy_ = false;
    // Every button held at the last press on the canvas.
    int pressButtons_ = 0;
    QPointF lastPress_;   // canvas position of the last press
    QPointF lastPointer_; // canvas position of the last press or move

    std::vector<std::unique_ptr<platform::MenuItem>> topMenus_;
    QHash<QString, platform::MenuItem*> menus_;
    bool drawing_ = false;   // DrawVozur is running
};
