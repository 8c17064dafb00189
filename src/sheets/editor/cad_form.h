#pragma once
// "印刷プレビュー": the sheet window. One page of one book of the sheet
// document is drawn in Picture1 over a grey desk with the paper, its shadow
// and a millimetre grid; the window switches books and pages, zooms, prints
// to the current printer, opens and saves print forms and writes the page
// as a picture. A style code (ChangeFormStyle) selects its use: the print
// preview of a book, the print-form editor, the performance sheet or one of
// the figure editors.
//
// Sheet units are twips of paper with the origin at the top-left corner of
// the printer's printable area.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "plan/geometry/plan_types.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/page_room.h"
#include "platform/draw/canvas.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"
#include "platform/vb/array.h"

class QMenuBar;
class QImage;
class TDClass;
struct StoreyExtent;

namespace platform {
class ComboBox;
class CommandButton;
class DataObject;
class DirListBox;
class DriveListBox;
class OptionButton;
class TabStrip;
class HScrollBar;
class ImageList;
class Label;
class MenuItem;
class PictureBox;
class SSCommand;
class SSFrame;
class SSPanel;
class SSSplitter;
class StatusBar;
class TextBox;
class Toolbar;
class ToolbarButton;
class VScrollBar;
} // namespace platform
class RoomStyleSample;
namespace SheetDialogs {
class LineSample;
} // namespace SheetDialogs

class CADForm : public platform::DefaultForm<CADForm> {
public:
    CADForm();
    ~CADForm() override;

    // ---- window state ---------------------------------------------------------
    QWidget* LibraryThumbs = nullptr;
    int16_t WorkLayer = 0;
    int16_t CurBook = 0;
    vb::Array<PlanPoint> SitePoints;
    int16_t ToolState = 11;
    int16_t ZoomSavedState = 0;
    float CurScale = 1.0f;
    int16_t FormStyle = 0;
    int16_t SnapOn = 1;
    float GridPitch = 56.69f;
    float ZoomRate = 1.5f;
    platform::StdFont CurFont;
    bool CurFontSet = false;
    int32_t CurTextColor = 0;
    int16_t CurTextAlign = 0;
    int16_t CurLineStyle = 0;
    int32_t CurLineColor = 0;
    int16_t CurLineWidth = 0;
    int32_t CurFillColor = 0xFFFFFF;
    int16_t CurFillOn = 0;
    int16_t DrawLock = -1;
    PlanPoint SizeBoxAt[2];
    struct SegmentPair {
        int16_t a = 0, b = 0;
    };
    vb::Array<SegmentPair> SiteSegments;
    int32_t OutlineX = 0, OutlineY = 0;
    int16_t HandleCount = 0;
    int16_t GuideCount = 0;
    QString FormFileName;
    QString CaptionBase;
    int16_t AbortFlag = 0;
    int16_t WaitMaxValue = 0;
    int16_t FigureSaved = 0;
    vb::Array<PlanPoint> PolyPoints;
    int16_t PolyCount = 0;
    int16_t PolyCapacity = 10;
    int32_t HoverMark = 0;
    int16_t InLayout = 0;
    QPointer<QWidget> EditObject;
    int32_t EditObjectIndex = -1;
    int16_t FirstActivate = -1;
    int32_t PlaceX = 0, PlaceY = 0;
    int16_t OutlineFrozen = 0;
    int16_t SelTextCount = 0;
    int16_t ZoomSavedDrawMode = 13;
    bool ZoomSavedAutoRedraw = true;
    std::shared_ptr<TDClass> g3Ddata;

    // ---- the canvas tools' fields -------------------------------------------------
    // Select tool phase: 0 idle, 1 band pending, 2 moving the selection.
    int16_t SelMode = 0;
    // Pointer positions used raw: no snapping and no marker.
    bool NoSnap = false;
    // End marks given to each new segment (type, ratio and three more).
    std::array<int32_t, 5> StartEdge{};
    std::array<int32_t, 5> EndEdge{};
    // Site triangles: points taken (1 base start, 2 base end, 3 apex side)
    // and the typed lengths in sheet units (base, side from point 0, from 1).
    int16_t SiteStep = 0;
    float SiteSides[3] = {0, 0, 0};
    // Frame of the text being placed.
    int32_t TextFrame[4] = {0, 0, 0, 0};
    PlanPoint ZoomStart;
    bool ZoomBandOn = false;
    float GrabX = 0, GrabY = 0;
    PlanPoint MoveOrigin;
    int16_t FocusObj = -1;
    int16_t FieldCounter = 0;
    // The last snapped pointer position a mouse move handled.
    float LastPointerX = -1.0e9f, LastPointerY = -1.0e9f;
    // Pick handles: point and tag of each ("Ln,00012,0"), the pointer each
    // shows (15 draggable, 0 not) and the labels loaded beyond the first.
    int16_t HandleLabelCount = 0;
    vb::Array<PlanPoint> HandlePts;
    QStringList HandleTags;
    std::vector<int16_t> HandlePointers;
    int16_t SelLineCount = 0;
    int32_t SelTextRec = -1;
    int32_t SelLineRec = -1;
    // Setback guides: labels loaded (the first included), their centres, the
    // figure they belong to and the one the distance box covers.
    int16_t GuideLabelCount = 1;
    vb::Array<PlanPoint> GuidePts;
    int16_t SetbackGroup = -1;
    int16_t EditGuideIndex = 0;

    // ---- selection, handles, panels, clipboard -----------------------------------
    // The handle that has the mouse from its press to the release (an index
    // into the handle list, -1 none).
    int16_t DragHandle = -1;
    // What the drag reshapes: the handle kind (1 line end, 2 text frame, 5
    // vertex, -2 group, -3 chained run, -4 image, -6 dimension, -8 view, 10
    // form object, -1 nothing), the element's record or entry, the handle's
    // point, the box's corners and its size at the press.
    int16_t DragKind = 0;
    int32_t DragIndex = 0;
    int16_t DragPoint = 0;
    std::array<PlanPoint, 11> DragPoints{};
    int32_t DragWidth = 0, DragHeight = 0;
    // Page redraws so far (tests and benchmarks count them).
    int32_t AllDrawCount = 0;
    // A press inside a shown handle, lowest index first, goes to the handle.
    bool PressOnHandle(int16_t button, int16_t shift, float x, float y);
    void OnHandleMouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
    void OnHandleMouseMove(int16_t index, int16_t button, int16_t shift, float x, float y);
    void OnHandleMouseUp(int16_t index, int16_t button, int16_t shift, float x, float y);
    // Click selection: 0 nothing under the point, 1 selection changed, 2 on
    // an element already selected (a move may start).
    int16_t CadSelect(float x, float y, int16_t add);
    // Opens the in-place box over the topmost text under the point.
    int16_t CadSelectString(float x, float y);
    // The mouse-down of the select tool, the area zoom and the form objects.
    void SelectToolMouseDown(int16_t button, int16_t shift, float x, float y);
    void AreaZoomMouseDown(int16_t button, float x, float y);
    void ObjectStateMouseDown(int16_t button, float x, float y);
    // A double click restyles the single selected line, text or polygon.
    void OnPicture1DblClick();
    // The colour panel, its fill menu and the line-style panel.
    void OnSSPanel15Press(int16_t button, int16_t shift, float x, float y);
    void OnSSPanel15Click();
    void OnMnuPopupFillMenuClick();
    void OnMnuFillOnClick();
    void OnMnuFillOffClick();
    void OnSSPanel2Click();

    // The window shown again when this one unloads (the plan window).
    QPointer<QWidget> OwnerWindow;
    // Called by WaitSetValue with the bar's percentage before events run.
    std::function<void(int)> waitStepHook;

    // ---- the sheet view ---------------------------------------------------------
    void AllDraw();
    // アンドゥ as the undo record stands; the draw sets it too, but a window
    // is set up before its first draw.
    void ShowUndoState();
    void CadZoom(bool zoomIn, float x, float y);
    void ZoomToRect(PlanPoint p1, PlanPoint p2);
    void ZoomToRectAndDraw(PlanPoint p1, PlanPoint p2);
    void GetFitExtent(PlanPoint& p1, PlanPoint& p2);
    void CadFitDisp();
    void CadFitNoDisp();
    void SyncScrollBars();

    // ---- books and pages ----------------------------------------------------------
    void ChangeBook(const QString& name);
    void SetPage(const QString& name);
    void SetWorkLayer(int16_t part);
    void PageButton();
    void NextPage();
    void BackPage();
    void OnMnuPageListClick(int index);
    void OnMnuPageClick();

    // ---- styles and toolbars ------------------------------------------------------
    void ChangeFormStyle(int16_t style);
    // Gives the elevation window its print preview: this window in style 7
    // on the page part it names, shown modally and unloaded afterwards.
    static void InstallElevationPrint();
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnToolbar2ButtonClick(platform::ToolbarButton& button);
    void SetFileMenuCaptions(int16_t on, const QString& text);
    // The right button on Toolbar1: the pop-up list of the book's pages.
    void ShowPageMenu(const QPoint* globalPos = nullptr);
    void ResizeControls();

    // ---- views of the house --------------------------------------------------------
    // The view bar: plan views, elevations and sections, the perspective, the
    // site keys and the options; Toolbar4's keys go the same way.
    void OnToolbar3ButtonClick(platform::ToolbarButton& button);
    void OnToolbar4ButtonClick(platform::ToolbarButton& button);
    // A plan view of the storey (1-3) in free room on the page; level 1 is
    // the half level above the storey, level 2 the one below storey 1.
    void PlacePlanView(int16_t storey, int8_t scaleCode, int16_t level);
    // The 3D model the elevations, sections and the perspective are drawn
    // from, built when there is none, and their extents at the page's
    // scale; false when there is no model (no rooms, or a failed build).
    bool PrepareModelViews();
    // The styles whose pages show and print the paper frame (when it is on).
    static bool StyleShowsPaperFrame(int16_t style)
    {
        return style == 0 || style == 2 || style == 3 || style == 6 || style == 7;
    }
    // An elevation or section seen from the direction (0 south, 90 west, 180
    // north, 270 east before the north angle) in free room on the page.
    int16_t PlaceElevationView(int32_t direction, bool section);
    // The house's four elevations laid out on the page, south, east, north
    // and west, with the window and the view bar disabled meanwhile; part of
    // setting the page up, so it leaves nothing to undo.
    void PlaceAllElevations();
    // The scale of the first selected view and of the first selected fitting
    // elevation picture (-1 1/50, 0 1/100 ... 3 1/250).
    void ChangeScale(int32_t n);
    // Checks the scale item of a view's scale code; never clears one.
    void SelectScaleMenu(int16_t code);
    // The display switches of the selected plan views.
    void OnMnuDispSunpouClick();
    void OnMnuDispGaikouClick();
    void OnMnuDispHasiraClick();
    void OnMnuDispToorisinClick();
    void OnMnuSkipFloorClick();
    // "3D描画" builds the model anew; Command4 steps the plan display mode.
    void OnCommand2Click();
    void OnCommand4Click();
    // Performance figures of a storey (index 0-2) at a view scale code.
    void MakeSyuunouFig(int16_t index, int16_t scaleCode);
    void MakeCyukyakuFig(int16_t index, int16_t scaleCode);
    void MakeJyusokuFig(int16_t index, int16_t scaleCode);
    void MakeKankiFig(int16_t index, int16_t scaleCode);
    void MakeTateguHaichiFig(int16_t index, int16_t scaleCode);
    // Storey 1-3, the kind to write and the title word (1 耐力壁, 2 開口).
    void MakeTaihekiKaikouData(int16_t storey, int16_t scaleCode, int16_t kind, int16_t titleWord);
    // Kind base + index at PlaceX, PlaceY; underlay flag 1 or 2 sets the
    // high bits; the box is the underlay's when the storey has one.
    void MakeHeimenSubFig(int16_t index, int16_t scaleCode, int16_t kindBase, const QString& title, int16_t underlay);
    // The performance bar's groups for the work page's book, and its clicks.
    void SetupSeinouButtons();
    void OnToolbar5ButtonClick(platform::ToolbarButton& button);
    void OnToolbar6ButtonClick(platform::ToolbarButton& button);
    void OnToolbar7ButtonClick(platform::ToolbarButton& button);
    // Views turned into elements: the symbol fixtures' texts with leaders,
    // the fittings' figures or pictures; 表を配置 has no action.
    void OnMnuExpandMojiClick();
    void OnMnuExpandTateguClick();
    void OnMnuExpandFigClick();
    void ExpandViewTexts(int32_t rect, int16_t storey, int16_t layer, int16_t scaleCode);
    void ExpandViewFittings(int32_t rect, int16_t storey, int32_t tenths);
    int16_t GetViewLevel(int16_t code, int16_t& level);
    void GetViewExtents(int16_t storeyIndex, int16_t layer, PlanPoint& mn, PlanPoint& mx);
    // "求積表": the site's area table as a text at the page corner.
    void MakeKyuusekiHyou();
    void OnSSCommand1Click();

    // ---- print forms --------------------------------------------------------------
    int32_t CadFileOpen(int16_t mode);
    int32_t CadFileSaveAs();
    QString SetRelPathFile(const QString& path);
    QString GetRelPathFile(const QString& name);
    void OnMnuLoadNewPageClick();

    // ---- printing and the wait panel ----------------------------------------------
    void SetupPrinterInfo(bool store);
    void PrintOut(int16_t book, int16_t fromPage, int16_t toPage);
    void WaitMessage(const QString& text);
    void WaitShow();
    void WaitHide();
    void WaitMax(int16_t steps);
    void WaitSetValue(int16_t step);

    // ---- pictures -----------------------------------------------------------------
    void OnMnuWriteImageFileClick();
    void CadToBMP(int16_t part, const QString& file, float marginX, float marginY, float magnification,
                  int16_t mode);

    // ---- 3D-data events -----------------------------------------------------------
    void OnG3DdataBegin();
    void OnG3DdataProgress(int16_t percent);
    void OnG3DdataDone(bool success);

    // ---- canvas tools (the sheet tools' part of the window) -----------------------
    void NewCommand(int16_t tool);
    void ChangingCursor();
    void Flating(int32_t refX, int32_t refY, float& x, float& y, int16_t shift);
    float ongrid(float value) const;
    void GetOnEdge(float& x, float& y) const;
    void OnPicture1MouseDown(int16_t button, int16_t shift, float x, float y);
    void OnPicture1MouseMove(int16_t button, int16_t shift, float x, float y);
    void OnPicture1MouseUp(int16_t button, int16_t shift, float x, float y);
    void OnText2KeyPress(int16_t index, int& keyAscii);
    void OnText4Change();
    void OnText4GotFocus();
    void OnText4KeyPress(int& keyAscii);
    void OnText4LostFocus();
    bool MakeTriangle();
    // Pick handles.
    void AllHandleClear();
    void AllHandleClear1();
    int16_t MakePickHandle();
    void RemakeSelectMark();
    void RePosHandle();
    void MakeHandleShape(int16_t n, int32_t x, int32_t y);
    void MakePickHandleSub2(const QString& kind, int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            bool locked);
    void MakePickHandleSub4(const QString& kind, int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            bool locked);
    void MakePickHandleSubN(const QString& kind, int32_t index, const vb::Array<PlanPoint>& points, int16_t count,
                            bool locked);
    void MakeAnchorHandle();
    // Setback guides.
    void InitOffsetEdit();
    void ClearAllGuide();
    void MakeGuide(int32_t x, int32_t y, const QString& caption);
    void RePosGuide(int16_t i);
    void MoveAllGuide(int32_t dx, int32_t dy);
    void OnMnuKoutaiKyoriClick();
    // The current style carried to the selection.
    void ModifyString(int32_t record);
    void ModifySelectTextAlign(int16_t align);
    void ModifySelectTextFont();
    void ModifyLineStyle();
    // The colour panel's box open or filled as curFillOn says (every redraw).
    void ShowFillSwitch();
    void ModifySelectLine();
    void ModifySelectPoly();
    static void EdgeCopy(const std::array<int32_t, 5>& source, std::array<int32_t, 5>& destination);
    // Form objects of print forms.
    QWidget* MakeCadObject(const QString& kind) const;
    int16_t SearchObject(float x, float y) const;
    void SetObjFocus(int16_t index);
    void ClickObject(float x, float y, bool edit);
    void ResetObject();
    bool CheckExClick(float x, float y) const;
    void SelMove(int16_t dx, int16_t dy);
    void ClipCopy();
    void ClipPaste();
    void ClipCut();
    // Edit menu: "面作成" (a closed polygon from the outline of the selected
    // lines) and, in debug mode, "データチェック" on the current page.
    void OnMnuLine2PolyClick();
    void OnMnuDataCheckClick();
    // ---- edit menu, figures ---------------------------------------------------------
    // Registers the selection in the library the style gives (always 0).
    int16_t CadSaveParts();
    // Saves the whole page as the fixture figure; true when registered.
    bool SaveBihin();
    // The page "備品図" (1/20) that holds a fixture figure being edited.
    int16_t GetBihinLayer();
    // Loads folder/file into the current page to edit and save it again.
    void InitFile(const QString& folder, const QString& file, bool isNew);
    QString GetFileName() const { return FormFileName; }
    // Whether the close prompt saved the figure.
    bool OK() const { return FigureSaved != 0; }
    // The edit menu: items set to what the selection allows as it opens.
    void OnMnuPopupClick();
    void OnMnuStrEditObjectClick();
    void OnMnuGroupingClick();
    void OnMnuDeleteClick();
    void OnMnuCutClick();
    void OnMnuCopyClick();
    void OnMnuPasteClick();
    void OnMnuRevCopyUpClick();
    void OnMnuRevCopyDownClick();
    void OnMnuRevCopyRightClick();
    void OnMnuRevCopyLeftClick();
    // Mirrored copy beside the selection: 0 top, 1 right, 2 bottom, 3 left.
    void CmdRevCopy(int16_t side);
    void OnMnuSetObjectClick();
    void OnMnuStrVTopClick();
    void OnMnuStrVMidClick();
    void OnMnuStrVBtmClick();
    void OnMnuRotationClick();
    void OnMnuAnchorClick();
    void OnMnuMarumeClick();
    void OnMnuUngroupClick();
    void OnMnuMoveTopClick();
    void OnMnuMoveBottomClick();
    void OnMnuRecordLibraryClick();
    void TakeUndoSnapshot();
    // Rounds the corner of the two selected straight elements with an arc;
    // false when nothing was added.
    bool Marume();
    // The radius last typed at the rounding prompt.
    QString LastRadiusText;
    void ShowPartsPane(int16_t show);

    // ---- guides, library pane, drops ------------------------------------------------
    // A press on a shown guide label opens the distance box over it.
    bool PressOnGuideLabel(float x, float y);
    void OnGuideLabelClick(int16_t index);
    void OnText1Change();
    void OnText1GotFocus();
    void OnText1KeyPress(int& keyAscii);
    void OnText1LostFocus();
    void OnTabStrip1Click();
    void OnOption1Click(int16_t index);
    void OnPicture2Resize();
    void OnPicture3Resize();
    void OnPicture4Resize();
    void OnSSPanel16Resize();
    void OnDrive1Change();
    void OnDir1Change();
    void OnDrive1Validate(int& cancel);
    // Drags of library items (x, y in sheet units; state 0 enter, 1 leave,
    // 2 over) and drops from other programs.
    void OnPicture1DragOver(QWidget* source, float x, float y, int16_t state);
    void OnPicture1DragDrop(QWidget* source, float x, float y);
    void OnPicture1OLEDragDrop(const platform::DataObject& data, int& effect, int16_t button, int16_t shift, float x,
                               float y);
    void OnPicture1OLEDragOver(const platform::DataObject& data, int& effect, int16_t button, int16_t shift, float x,
                               float y, int16_t state);
    // Extent of the last part file dropped.
    PlanPoint DropMin, DropMax;

    // ---- controls -----------------------------------------------------------------
    QMenuBar* menuBar = nullptr;
    platform::SSPanel* SSPanel1 = nullptr;
    platform::Toolbar* Toolbar1 = nullptr;
    platform::ComboBox* Combo3 = nullptr;
    platform::ComboBox* Combo2 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::TextBox* Text4 = nullptr;
    platform::Label* Label1[2] = {nullptr, nullptr};   // 縮尺, グリッド
    platform::Label* Label5 = nullptr;
    platform::SSPanel* SSPanel2 = nullptr;            // line style
    platform::SSPanel* SSPanel15 = nullptr;           // colour
    platform::SSPanel* SSPanel4 = nullptr;            // scale
    platform::StatusBar* StatusBar1 = nullptr;
    platform::SSSplitter* SSSplitter1 = nullptr;
    platform::SSPanel* SSPanel5 = nullptr;
    platform::Toolbar* Toolbar2 = nullptr;
    platform::SSPanel* SSPanel3 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::VScrollBar* VScroll1 = nullptr;
    platform::HScrollBar* HScroll1 = nullptr;
    platform::TextBox* Text1 = nullptr;
    platform::TextBox* Text2[2] = {nullptr, nullptr};
    // Templates of the form objects (hidden, disabled).
    QWidget* ObjOption = nullptr;
    QWidget* ObjCheck = nullptr;
    QWidget* ObjText = nullptr;
    QWidget* ObjCombo = nullptr;
    // The library pane: Picture2 holds an inner splitter with the tab strip
    // and folder lists above (Picture3) and the thumbnails below (Picture4).
    platform::PictureBox* Picture2 = nullptr;
    platform::SSSplitter* SSSplitter2 = nullptr;
    QWidget* Picture3 = nullptr;
    platform::TabStrip* TabStrip1 = nullptr;
    platform::SSPanel* SSPanel16 = nullptr;
    platform::DriveListBox* Drive1 = nullptr;
    platform::DirListBox* Dir1 = nullptr;
    platform::SSFrame* Frame2 = nullptr;               // 表示
    platform::OptionButton* Option1[2] = {nullptr, nullptr};   // ファイル名, イメージ
    QWidget* Picture4 = nullptr;
    platform::SSPanel* WaitPanel = nullptr;
    platform::SSPanel* WaitMsgPanel = nullptr;
    platform::SSPanel* WaitBarPanel = nullptr;
    platform::SSPanel* SSPanel6 = nullptr;            // fitting pattern
    platform::SSPanel* SSPanel7 = nullptr;            // views
    platform::SSPanel* SSPanel8 = nullptr;            // site tools
    platform::SSPanel* SSPanel9 = nullptr;            // site area table
    platform::SSPanel* SSPanel10 = nullptr;           // performance
    platform::SSPanel* SSPanel12 = nullptr;           // 全初期化, 設定
    platform::SSPanel* SSPanel13 = nullptr;           // form objects
    platform::Toolbar* Toolbar3 = nullptr;
    platform::Toolbar* Toolbar4 = nullptr;
    platform::Toolbar* Toolbar5 = nullptr;
    platform::Toolbar* Toolbar6 = nullptr;
    platform::Toolbar* Toolbar7 = nullptr;            // storeys (never shown)
    platform::SSPanel* SSPanel17 = nullptr;
    platform::SSPanel* SSPanel11[5] = {};             // performance group labels
    platform::SSCommand* Command2 = nullptr;          // 3D描画
    platform::SSCommand* Command4 = nullptr;          // view display mode
    platform::ComboBox* Combo4 = nullptr;             // display modes (hidden)
    platform::SSCommand* Command5 = nullptr;          // 展開図 (hidden)
    platform::SSCommand* Command3[2] = {};            // 全初期化, 設定
    platform::SSCommand* SSCommand1 = nullptr;        // site area table
    QWidget* Frame1 = nullptr;                        // 保存, 読込
    platform::CommandButton* Command1[2] = {};
    // Measures titles and tables (twips); never shown.
    platform::PictureBox* tempPicture = nullptr;
    platform::ImageList* ImageList1 = nullptr;
    platform::ImageList* ImageList2 = nullptr;
    platform::ImageList* ImageList3 = nullptr;
    platform::CommonDialog CommonDialog1;

    // The sample line in the line-style panel and the fill box in the
    // colour panel of the main toolbar.
    SheetDialogs::LineSample* Line2 = nullptr;
    RoomStyleSample* Shape3 = nullptr;

    // Menus by name ("mnuCADFile", "mnuPageList", ...).
    platform::MenuItem& mnu(const QString& name) const;
    bool hasMenu(const QString& name) const;

protected:
    void OnFormLoad() override;
    void OnFormActivate() override;
    void OnFormResize() override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;
    void OnFormUnload(int& cancel) override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildLibraryPane();
    void buildControls();
    void buildMenus();
    void buildToolbars();
    void buildStrips();
    void buildImageList2();

    // A view's title under its rectangle: font keys of the settings and the
    // gap in text heights.
    struct ViewTitle {
        bool on = false;
        QString text;
        QString fontKey, sizeKey;
        float gap = 0.5f;
    };
    // Where a new view group goes: where its box lies (the figures), with
    // its frame's corner at a given point, or in free room on the page.
    struct ViewPlace {
        enum Mode { AsBox, Corner, FreeRoom } mode = FreeRoom;
        PlanPoint corner{};
    };
    // A view group worked out before it is added: its frame and the title
    // box under it.
    struct ViewGroupLayout {
        PlanPoint p1, p2;
        bool titled = false;
        PlanPoint t1, t2;
        double titleWidth = 0, titleHeight = 0;
        float titleGap = 0.5f;
        QString text;
        CADModule::CadFont font;
        // Frame and title together.
        CADModule::PageBox box() const;
        // The frame's first corner to `corner`, the title with it.
        void moveTo(PlanPoint corner);
    };
    // The box (mm) at the code's scale where it lies, with its title.
    ViewGroupLayout layOutViewGroup(const StoreyExtent& boxMm, int16_t code, const ViewTitle& title);
    // Places a view group: the box (mm) at the code's scale, put where
    // `place` says, the code on its rectangle and the title under it.
    // Returns the rectangle's entry, or -1 (nothing added, no undo taken).
    int16_t placeViewGroup(const StoreyExtent& boxMm, ViewPlace place, int16_t code, const ViewTitle& title);
    // A view placed since the last word found no free room and lies over
    // others; tellIfPageFull says so once, after the page is drawn.
    bool pageFull_ = false;
    void tellIfPageFull();
    // The room of the current page for new views, and what is taken in it:
    // the paper frame's title block and the views already there.
    CADModule::PageBox pageRoom(std::vector<CADModule::PageBox>& taken) const;
    // Widens a view's box by the dimension chains its plan draws round its
    // frame (plan views only).
    void widenByViewReach(int16_t code, const CADModule::PageBox& frame, CADModule::PageBox& box) const;
    // An elevation's angle (the north angle applied), box and title.
    static int16_t elevationAngle(int32_t direction);
    static StoreyExtent elevationBox(int16_t angle);
    static ViewTitle elevationTitle(int16_t angle, bool section);
    int32_t mmToPageTwips(float factor, int32_t mm) const;
    // A figure of a storey with rooms, at the plan's own position.
    void placeFigure(int16_t index, int16_t code, const QString& title, float gap);
    void runViewBarKey(platform::ToolbarButton& button);
    // "kOption": the sheet options dialog; a confirmed change redraws.
    void RunViewBarOptions();
    // Flips the item and stamps it into the selected views that qualify.
    void toggleViewSwitch(platform::MenuItem& item, uint16_t bit, uint16_t setMask, bool (*qualifies)(int16_t));
    void buildWaitPanel();
    // The line-style and colour panels with their samples, and the fill menu.
    void buildStylePanels(QWidget* gap);
    void buildEditMenu(platform::MenuItem& edit);
    // Vertical position of the first selected text: bits cleared, then set.
    void setFirstTextVertical(int16_t clear, int16_t set);
    void placeCanvas();
    void layoutTopBar();
    void layoutStrips();
    platform::MenuItem& addMenu(platform::MenuItem* parent, const QString& name, const QString& caption);

    // The steps of the window styles.
    void openBookOfStyle(const QString& name);
    void storeStyle(int16_t style);
    void fillBookList();
    void startSelectTool(const char* enabled);
    void activateWorkPage();
    void takePageScale();
    void selectScale();
    void putUpStrip(QWidget* strip);
    void setToolbarTextButtons(bool visible, bool enabled);

    // The tools' steps of a mouse-down.
    void lineToolDown(int16_t button, float x, float y);
    void polygonToolDown(int16_t button, float x, float y);
    void boxToolDown(int16_t button, float x, float y);
    void textToolDown(int16_t button, float x, float y);
    bool siteToolDown(int16_t button, float x, float y);
    void showSiteBoxes();
    void hideSiteLines();
    // Mouse-move feedback of the tools.
    void rubberLine(int16_t shift, float x, float y);
    void rubberRect(float x, float y);
    void hoverSelect(float x, float y);
    void siteBase(int16_t shift, float x, float y);

    // Drawing.
    void drawDesk(platform::PictureBox& pic);
    void setPictureScale();
    void OnCombo2Click();
    void OnCombo3Click();
    void OnCombo1Click();
    void OnScrollChange();
    // The page the menu/print acts on: the book of the work page.
    int16_t workBook() const;
    void setCaptionFromFile();
    int32_t reportUnreadable(const QString& file);                      // says so; result 0
    int32_t opened(const QString& file, const QString& stored, int16_t mode);   // names, redraws; -1
    void onKeyYousi();
    void onKeyPrint();
    void onKeyMojisyu();
    void onKeyAlign(int16_t align);
    void onKeyAreaZoom(bool pressed);
    void onKeyEdit();

    std::vector<std::pair<QString, platform::MenuItem*>> menus_;
    std::vector<std::unique_ptr<platform::MenuItem>> topMenus_;
    bool escFilter_ = false;
    bool fillChosen_ = false;   // an item of the fill menu was chosen
    bool printJob_ = false;   // a print job has the wait panel
    int toolbar2Width_ = 0;
    // The distance box took its snapshot for this opening.
    bool guideEditSnapshot_ = false;
    // Size of the picture being dragged from the pane, read once per drag.
    QString dragSizeFile_;
    double dragSizeW_ = 0, dragSizeH_ = 0;
    // Copies a part file's elements onto the page, their extent's corner at
    // (left, top), selected; false when nothing was added.
    bool dropPartFile(const QString& file, double left, double top);
};
