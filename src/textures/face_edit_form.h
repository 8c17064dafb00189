#pragma once
// "テクスチャ変更": changes the texture of one face of the 3D model. Callers:
// SetupPlane(face), showModal, GetOK, then ModifyPlane or GetMapInfo, unload.
// The editor works on a copy of the face; the texture axis lives in two
// scratch vertex slots behind the model's vertex count until OK.
#include <array>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/ui/form.h"

class QAction;
class QMenu;
class QTabBar;

namespace platform {
class ImageList;
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class ListBox;
class OptionButton;
class TextBox;
} // namespace platform

// The face picture: a retained image whose user units are editor millimetres.
class FacePicture : public QWidget {
public:
    explicit FacePicture(QWidget* parent);
    QImage image;
    double scaleWidth = 0, scaleHeight = 0;
    std::function<void(QMouseEvent*)> MouseDown, MouseMove, MouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class FaceEditForm : public platform::DefaultForm<FaceEditForm> {
public:
    FaceEditForm();

    void SetupPlane(int32_t face);
    bool GetOK() const { return accepted_ != 0; }
    void GetMapInfo(int16_t& map, int32_t& scaleU, int32_t& scaleV) const;
    void ModifyPlane();
    void DrawPlane();
    std::array<float, 2> bairitu() const;
    // Replaces x, y by the first outline point closer than 50 units.
    void SetNearPoint(float& x, float& y) const;

    FacePicture* Picture1 = nullptr;
    platform::Label* Label3 = nullptr;   // unsaved-edit notice
    QTabBar* TabStrip1 = nullptr;
    platform::ImageList* ImageList1 = nullptr;   // the category tabs' pictures, by key
    platform::ListBox* List1 = nullptr;
    platform::CommandButton* SSCommand2 = nullptr;   // "参照．．．"
    platform::CheckBox* Check1 = nullptr;            // "黒を透明にする"
    platform::Frame* Frame1 = nullptr;
    platform::OptionButton* Option1[4] = {};
    platform::TextBox* Text1[2] = {};
    platform::CommandButton* SSRibbon2[2] = {};      // mirror toggles
    platform::CommandButton* Command2 = nullptr;     // apply
    platform::CommandButton* Command3 = nullptr;     // reset to real size
    platform::Label* Label4 = nullptr;               // real size
    platform::CommandButton* SSCommand1 = nullptr;   // "OK"
    // Hidden: the four fit modes again, with rules of their own; only the
    // texture choice sets it.
    platform::ComboBox* Combo1 = nullptr;
    QMenu* mnuPopup = nullptr;
    QAction* mnuHorizontal = nullptr;   // "水平に"
    QAction* mnuVertical = nullptr;     // "垂直に"

    // Read by tests and the drag: the editor's working state.
    int32_t PlaneIndex() const { return planeIndex_; }
    const TDFace& EditPlane() const { return editPlane_; }
    const TextureMapRec& EditMap() const { return editMap_; }
    const std::vector<std::array<int32_t, 2>>& PlanePoints() const { return points_; }
    // The texture axis's first end point as projected at set-up.
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }
    float AxisCos() const { return axisCos_; }
    float AxisSin() const { return axisSin_; }
    int FitMode() const;
    // Picture units per pixel.
    double unitsPerPixelX() const;
    double unitsPerPixelY() const;
    // Tile rectangle of the last drawing, picture units.
    int32_t TileLeft = 0, TileTop = 0, TileRight = 0, TileBottom = 0;
    // The face's data as the debug overlay prints it, one item a line.
    QStringList DebugLines() const;
    // The category folder of a texture path ("" when none).
    static QString GetTextureCategory(const QString& path);

protected:
    void OnFormLoad() override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void OnFormKeyPress(int& keyAscii) override;

private:
    void ProjectPlane();
    void DrawTextureRect(int16_t left, int16_t top, int32_t width, int32_t height, int32_t shiftX, int32_t shiftY);
    void bounds(int32_t& minX, int32_t& minY, int32_t& extX, int32_t& extY) const;
    void FitControl(int mode);
    void OnOption1Click(int index);
    // The magnification boxes into the scales; asUnsized reads them as
    // millimetres per texel whatever the texture.
    void applyBoxes(bool asUnsized = false);
    void OnCombo1Click();
    // The "m" key: the texture's levels drawn at the picture's corner.
    void drawTextureLevels();
    void OnCommand2Click();
    void OnCommand3Click();
    void OnText1Change(int index);
    void OnSSRibbon2Click(int index);
    void OnCheck1Click();
    int detectMode(int tolerance) const;
    void selectOption(int mode, bool apply);
    void FillTextureList(const QString& key);
    void SelectTexture(int16_t map);
    void OnSSCommand2Click();
    void OnSSCommand1Click();
    void selectTab(const QString& key);
    void showRealSize();
    QString faceText() const;
    void pictureDown(QMouseEvent* e);
    void pictureMove(QMouseEvent* e);
    void pictureUp(QMouseEvent* e);
    bool PickAxisEdge(float x, float y, const QPoint& globalPos);
    void nearestCorner(int32_t& cx, int32_t& cy) const;
    void movedCorner(float x, float y, float& cxOut, float& cyOut) const;

    int32_t planeIndex_ = -1;
    std::vector<std::array<int32_t, 2>> points_;
    TDFace editPlane_;
    TextureMapRec editMap_;
    int32_t originX_ = 0, originY_ = 0;
    float axisCos_ = 1, axisSin_ = 0;
    int32_t axisVertexA_ = 0, axisVertexB_ = 0;
    int16_t accepted_ = 0;
    bool settingUp_ = false;
    int16_t smooth_ = 0;
    int16_t axisAlign_ = 0;
    bool dragging_ = false;
    int16_t dragStartX_ = 0, dragStartY_ = 0;
    QWidget* Shape1 = nullptr;
    QStringList tabKeys_;
};
