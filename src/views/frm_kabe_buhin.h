#pragma once
// The outer-wall parts editor: the user picks a wall of the storey in a small
// plan pane, sees that facade as an elevation taken from the exterior 3D
// model, and puts, selects, resizes, moves and deletes library parts on it.
// The parts are kind-20 part objects (code 1) at the head of draw list 11.
//
// Elevation coordinates: a plan point P gives u = -(P.d) along the chosen
// wall (d its unit direction), a model height h gives v = -h.
#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "plan/model/kind_records.h"
#include "plan/geometry/plan_types.h"
#include "platform/ui/form.h"
#include "platform/vb/array.h"

class SumbnailControl;
class QSplitter;
class QWidget;
class QMenu;
namespace platform {
class PictureBox;
class TextBox;
class Toolbar;
class ToolbarButton;
class StatusBar;
class HScrollBar;
class VScrollBar;
class ImageList;
} // namespace platform

struct KabeSeg {
    PlanPoint a, b;
};

struct RitumenLine {
    int16_t Kind = 0;     // 0 in the wall's plane (black), 1 parallel but off it, 2 turned to the viewer
    int32_t Face = 0;
    int16_t Count = 0;    // points 0..Count, the last repeating the first
    vb::Array<PlanPoint> Pts;
};

struct BuhinFace {
    QString Texture;
    int32_t VertexCount = 0;
    struct V { int32_t x = 0, v = 0, d = 0; };
    vb::Array<V> Vertices;
};

struct BuhinShape {
    QString FileName;
    int16_t Loaded = 0;
    int32_t Min[3] = {0, 0, 0};   // x, v, depth
    int32_t Max[3] = {0, 0, 0};
    int32_t FaceCount = 0;
    vb::Array<BuhinFace> Faces;
    int16_t dOffset = 0;
    int32_t Depth = 0;
    int32_t SegCount = 0;
    vb::Array<PlanPoint> Segs;   // segment k: points 2k, 2k + 1
};

struct KabeBuhinItem {
    QString FileName;
    int16_t Node = -1;
    int32_t x = 0, y = 0, x2 = 0, y2 = 0;
    int32_t Width = 0, Height = 0;
    PlanPoint C[4];
    int16_t Selected = 0;
    int32_t SegCount = 0;
    vb::Array<PlanPoint> Segs;
};

// Fields of a part-object record as the editor uses them.
namespace KabeBuhinRec {
inline int32_t& MinX(BuhinRec& r) { return r.Point1.x; }
inline int32_t& MinDepth(BuhinRec& r) { return r.Point1.y; }
inline int32_t& MaxX(BuhinRec& r) { return r.Point2.x; }
inline int32_t& MaxDepth(BuhinRec& r) { return r.Point2.y; }
inline int32_t& MinHeight(BuhinRec& r) { return r.Point3.x; }
inline int32_t& MaxHeight(BuhinRec& r) { return r.Point3.y; }
inline int32_t& RecWidth(BuhinRec& r) { return r.Value3; }
inline int32_t& RecDepth(BuhinRec& r) { return r.Value4; }
inline int32_t& MountHeight(BuhinRec& r) { return r.Point4.x; }
inline int32_t& RecHeight(BuhinRec& r) { return r.Height; }
inline int32_t& PutFlag(BuhinRec& r) { return r.Value5; }
} // namespace KabeBuhinRec

class frmKabeBuhin : public platform::DefaultForm<frmKabeBuhin> {
public:
    frmKabeBuhin();
    ~frmKabeBuhin() override;

    // --- library thumbnails -------------------------------------------------
    // The library folder ("外構部品/外壁部品" of the data folder).
    QString mBuhinFolder;
    // The user's copy of the library folder: the parts the user saved and
    // the thumbnails made here (the installed folder stays as shipped).
    QString mOwnBuhinFolder;
    // Brings the thumbnails in step with the 3D parts of both folders: a
    // missing or empty one is made in the user's copy; an existing one is
    // never remade; one in the user's copy without a 3D part is deleted only
    // when it is in the exact form MakeBuhinThumbnail writes. Gives why a
    // thumbnail could not be written, or "".
    QString SyncBuhinThumbnails();
    // Writes the thumbnail of one 3D part (empty qspPath: the part's path
    // with ".qsp"). The file is written under a temporary name and renamed,
    // so an existing thumbnail stays whole when writing fails. False when
    // the part cannot be read or the thumbnail cannot be written.
    static bool MakeBuhinThumbnail(const QString& tddPath, QString& qspPath);
    // The thumbnail text of a 3D part's text, exactly as written.
    static bool BuhinThumbnailText(const QByteArray& tdd, QByteArray& out);
    // True when the bytes are a thumbnail in the form written here.
    static bool IsBuhinThumbnail(const QByteArray& bytes);

    // --- the editor ---------------------------------------------------------
    void setKai(int16_t kai);

    int16_t MakeKabeList(int16_t storey);
    int16_t FindKabeNear(int32_t x, int32_t y, int16_t side, int16_t base, PlanPoint& a, PlanPoint& b);
    void ChooseKabe(PlanPoint a, PlanPoint b);
    void FitHeimen();
    void DrawHeimen();
    void DrawKabeArrow();
    void MakeRitumenLines();
    void FitRitumen();
    void DrawRitumen();
    void RefitHeimen();
    void RefreshRitumen();

    int16_t IsKabeFaceOutside(int32_t face);
    int16_t IsTateguOnKabe(int32_t face);
    void IsTateguFaceOnKabe(int32_t face, int16_t& result);

    int16_t ReadBuhinShape(int16_t index, const QString& name);
    int16_t DrawBuhinPreview(int32_t index);
    void mSet3DBihinChange(const QString& name, int32_t mountHeight);
    void DrawBuhinFrame(PlanPoint p, PlanPoint q, int32_t colour);
    void ToggleBuhinGhost(PlanPoint p, PlanPoint q, bool noRefresh);
    void LoadCursorSpan();

    int16_t LoadKabeBuhin();
    void SetBuhinCorners(int32_t i);
    void FindBuhinShape(const KabeBuhinItem& item, int16_t& index);
    int32_t HitKabeBuhin(float x, float y);
    int32_t SelectBuhinInRect(PlanPoint r, PlanPoint s, bool toggle);
    void ClearBuhinSelection();
    void ClearLineSelect();
    void SnapRitumenPoint(float x, float y, PlanPoint& out);
    void ShowPointMark(PlanPoint p);
    void ShowRubberRect(PlanPoint p, PlanPoint q);

    void OnToolbarButtonClick(const QString& key);
    void PressToolButton(const QString& key);
    void SetInputMode(const QString& key);
    void ZoomMenu(int index);
    void SelectModeMouseDown(int button, int shift, float x, float y);
    void SelectModeMouseMove(int button, int shift, float x, float y);
    void SelectModeMouseUp(int button, int shift, float x, float y);
    void PutModeMouseMove(int button, int shift, float x, float y);
    void OnRitumenKeyDown(int keyCode, int shift);

    void OnSumbnailClick(const QString& file);
    void PutBuhin(int button, int shift, float x, float y);
    void EnableSizeBoxes(bool enable);
    void ShowSelectedSizes();
    void ApplySizeToSelected(int16_t k);
    void OnSizeBoxKeyPress(int16_t k, int key);
    void OnMnuPopDelete();

    void ShowPartMarks(int32_t i);
    void PlaceMark(int16_t index, PlanPoint centre, int16_t a, const QString& tag);
    void OnLblMarkMouseDown(int16_t index, int button, int shift, float x, float y);
    void OnLblMarkMouseMove(int16_t index, int button, int shift, float x, float y);
    void OnLblMarkMouseUp(int16_t index, int button, int shift, float x, float y);
    void ScalePartShape(int32_t i);

    PlanPoint FindGrabPoint(float x, float y);
    PlanPoint NearestPartPoint(int16_t i, float x, float y);
    void MoveSelectionLines(int32_t dx, int32_t dy);
    void MoveSelectedParts(int32_t dx, int32_t dy);

    void BeginZoomArea();
    void EndZoomArea();
    void ZoomToRect();

    // The tag of a handle mark ("" for element 0 and unloaded ones).
    QString MarkTag(int16_t index) const;
    int32_t MarkCount() const { return markCount(); }

    // The plan window's "外壁部品": shows the editor in its place.
    static void OpenFromPlanWindow();

    // Controls.
    QSplitter* SSSplitter1 = nullptr;
    QWidget* picBack1 = nullptr;
    QWidget* picBack2 = nullptr;
    platform::PictureBox* picHeimen = nullptr;
    platform::PictureBox* picRitumen = nullptr;
    platform::PictureBox* picBuhin = nullptr;
    QWidget* Picture4 = nullptr;
    platform::TextBox* Text1[4] = {nullptr, nullptr, nullptr, nullptr};
    platform::TextBox* txtSpan = nullptr;
    platform::Toolbar* Toolbar1 = nullptr;
    platform::ImageList* ImageList1 = nullptr;
    platform::StatusBar* StatusBar1 = nullptr;
    platform::HScrollBar* HScroll1 = nullptr;
    platform::VScrollBar* VScroll1 = nullptr;
    QMenu* mnuPop = nullptr;
    QAction* mnuPop_Delete = nullptr;
    // Tests answer the pop-up menu instead of a modal menu loop.
    static inline std::function<void(QMenu&)> popupHook;

    // State.
    int16_t mKai = 1;
    int16_t mInputMode = 0;
    int16_t mZoomState = 0;
    int32_t mZoomRect[4] = {0, 0, 0, 0};
    QString mPendingKey;
    bool mPartsChanged = false;
    QString mBuhinFolderRel;
    int16_t mMouseState = 0;
    bool mMarkDrag = false;
    float mMarkDragDX = 0, mMarkDragDY = 0;
    bool mRitumenResized = false;
    PlanPoint mHoverKabeA, mHoverKabeB;
    float mHeimenScale[2] = {1, 1};
    float mRitumenFitScale[2] = {1, 1};
    float mRitumenScale[2] = {1, 1};
    int16_t mZoomLevel = 0;
    float mFitView[6] = {0, 0, 0, 0, 0, 0};
    bool mKabeChosen = false;
    PlanPoint mKabePts[2];
    double mKabeDir[2] = {1, 0};
    double mKabeNormal[3] = {0, 0, -1};
    double mKabeOffset = 0;
    bool mGhostShown = false;
    vb::Array<RitumenLine> mRitumenLines;
    int32_t mRitumenLineCount = 0;
    PlanPoint mRitumenMin, mRitumenMax;
    BuhinRec mCurBuhin;
    int32_t mPutWidth = 0, mPutHeight = 0, mPutDepth = 0, mPutDepthStart = 0;
    PlanPoint mDragP1, mDragP2;
    PlanPoint mDragOffset;
    vb::Array<KabeBuhinItem> mKabeBuhin;
    int32_t mKabeBuhinCount = 0;
    int32_t mSelCount = 0;
    int32_t mLineSelectCount = 0;
    vb::Array<BuhinShape> mBuhinLib;
    int32_t mBuhinLibCount = 0;
    vb::Array<KabeSeg> mKabeSegs;
    int32_t mKabeSegCount = 0;
    SumbnailControl* mSumbnail = nullptr;
    bool mLineShapeVisible = false;
    bool mScrollLocked = false;       // the scroll bars' "Locked" tag   // LineShape(0) of the plan pane

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void buildControls();
    void onHeimenMouseMove(int button, int shift, double x, double y);
    void onHeimenMouseDown(int button, int shift, double x, double y);
    void onRitumenMouseDown(int button, int shift, double x, double y);
    void onRitumenMouseMove(int button, int shift, double x, double y);
    void onRitumenMouseUp(int button, int shift, double x, double y);
    void onVScrollChange();
    void onHScrollChange();
    void applyScroll();
    int32_t lineSelectCount() const;
    void unloadLineSelectAbove0();
    void unloadMarks();
    void setStatus(const QString& text);
    int32_t markCount() const;
    int16_t markAt(double x, double y) const;
    std::vector<QString> mMarkTags;   // by lblMark index
    int16_t mMarkHeld = -1;            // the mark that keeps the mouse
};
