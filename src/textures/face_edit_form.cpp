/*
 * Edits how a texture lies on one face of the 3D model: which texture, its scale, offset and
 * direction. SetupPlane must come first; it copies the face into editPlane_ and its texture into
 * editMap_, and ProjectPlane flattens the corners into points_. Controls and mouse drags change
 * those copies, and DrawPlane shows the result. While settingUp_ is set the control handlers skip
 * drawing, and DrawPlane clears it at the end. The face itself is written back by the OK button or
 * ModifyPlane.
 */
#include "textures/face_edit_form.h"

#include <cmath>
#include <limits>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_access.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/object_store.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "textures/texture_select_form.h"

namespace {

// Twips turned into pixels at 15 to the pixel: 515 by 473.
constexpr int kPictureW = 7725 / 15, kPictureH = 7095 / 15;

// Nearest integer, halves to even; nullopt outside 32 bits or not finite.
std::optional<int32_t> nearest32(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested before the cast, because casting a double that does not fit is
    // undefined.
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(r);
}

// For the 16-bit texture offsets and margins: 32767 passes, 32768 gives nullopt, and the callers
// then keep the old value or use a default.
std::optional<int16_t> nearest16(double v)
{
    const std::optional<int32_t> r = nearest32(v);
    if (!r || *r < -32768 || *r > 32767)
        return std::nullopt;
    return int16_t(*r);
}

// Cuts towards zero instead of rounding, 2.9 to 2 and -2.9 to -2, with the same range test before
// the cast.
std::optional<int32_t> trunc32(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::trunc(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(r);
}

// "#####.####": significant digits only, the point always shown.
QString formatMagnification(double v, int decimals)
{
    // With four decimals 1.5 becomes "1.5", 1 becomes "1.", 0.25 becomes ".25" and -0.5 becomes
    // "-.5". The caller must ask for at least one decimal; with none, the loop would strip the
    // zeros of a whole number and turn 10 into 1.
    QString s = QString::number(v, 'f', decimals);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    if (s == QStringLiteral("-."))
        s = QStringLiteral(".");
    return s;
}

// Gives nullopt for empty text, for text that is not wholly a number and for infinities, so
// callers can leave a scale alone rather than take it as 0.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString backslashed(QString s) { return s.replace(QLatin1Char('/'), QLatin1Char('\\')); }

// Stands for the tab with all textures. Question marks cannot occur in a Windows folder name, so
// it does not clash with a real category.
const QString kAll = QStringLiteral("???");

// The pictures a category setting may name after its folder.
const char* const kTabPictures[] = {"yane",    "naibutategu", "jimen",    "tategu", "iro",
                                    "jyumoku", "all",         "gaiheki",  "mokuzai", "cloth",
                                    "sousyoku", "haikei",     "flooring", "kitchen", "glass"};

// The result is a null pixmap when there is no such picture; OnFormLoad tests for that before
// adding it.
QPixmap tabPicture(const char* key)
{
    return QPixmap(QStringLiteral(":/textures/tabs/%1.png").arg(QLatin1String(key)));
}

} // namespace

// ---- picture ----

FacePicture::FacePicture(QWidget* parent) : QWidget(parent)
{
    // The 32-bit format matters: DrawTextureRect writes whole pixels into the scan lines as
    // uint32_t.
    image = QImage(kPictureW, kPictureH, QImage::Format_RGB32);
    image.fill(Qt::white);
    setFixedSize(kPictureW, kPictureH);
}

void FacePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Painting just copies the finished image, so whoever draws into it has to call update()
    // afterwards.
    p.drawImage(0, 0, image);
}

void FacePicture::mousePressEvent(QMouseEvent* e)
{
    if (MouseDown)
        MouseDown(e);
}

void FacePicture::mouseMoveEvent(QMouseEvent* e)
{
    if (MouseMove)
        MouseMove(e);
}

void FacePicture::mouseReleaseEvent(QMouseEvent* e)
{
    if (MouseUp)
        MouseUp(e);
}

// ---- dialog ----

FaceEditForm::FaceEditForm()
{
    setCaption(QStringLiteral("テクスチャ変更"));
    setBorderStyle(platform::vbFixedDialog);
    setKeyPreview(true);
    resize(11205 / 15, 7380 / 15);
    Picture1 = new FacePicture(this);
    Picture1->move(8, 8);
    Label3 = new platform::Label(Picture1, QStringLiteral("この面のテクスチャ変更は保存されません"));
    Label3->move(2, 2);
    Label3->adjustSize();
    Label3->hide();
    Shape1 = new QWidget(Picture1);
    // The drag frame lies on top of the picture; without this it would take mouse events meant for
    // the picture under it.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setStyleSheet(QStringLiteral("border: 1px dotted #ff0000; background: transparent;"));
    Shape1->hide();
    Picture1->MouseDown = [this](QMouseEvent* e) { pictureDown(e); };
    Picture1->MouseMove = [this](QMouseEvent* e) { pictureMove(e); };
    Picture1->MouseUp = [this](QMouseEvent* e) { pictureUp(e); };

    const int px = kPictureW + 16, pw = 3285 / 15 - 8;
    TabStrip1 = new QTabBar(this);
    TabStrip1->setExpanding(false);
    ImageList1 = new platform::ImageList(this);
    TabStrip1->setGeometry(px, 8, pw, 24);
    List1 = new platform::ListBox(this);
    // Sorted as the names are added, so each row keeps its own texture number.
    List1->setSorted(true);
    List1->setGeometry(px, 32, pw, 150);
    SSCommand2 = new platform::CommandButton(this, QStringLiteral("参照．．．"));
    SSCommand2->setGeometry(px, 186, pw, 24);
    Check1 = new platform::CheckBox(this, QStringLiteral("黒を透明にする"));
    Check1->setGeometry(px, 214, pw, 20);
    Frame1 = new platform::Frame(this, QStringLiteral("倍率設定"));
    Frame1->setGeometry(px, 238, pw, 190);
    const char* captions[4] = {"倍率", "Ｙフィット", "Ｘフィット", "フィット"};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new platform::OptionButton(Frame1, QString::fromUtf8(captions[i]));
        Option1[i]->setGeometry(8 + (i % 2) * 100, 18 + (i / 2) * 20, 96, 20);
        Option1[i]->Click = [this, i] { OnOption1Click(i); };
    }
    const char* mirrors[2] = {"X倍率", "Y倍率"};
    for (int i = 0; i < 2; ++i) {
        SSRibbon2[i] = new platform::CommandButton(Frame1, QString::fromUtf8(mirrors[i]));
        SSRibbon2[i]->setGeometry(8, 62 + i * 26, 60, 24);
        SSRibbon2[i]->Click = [this, i] { OnSSRibbon2Click(i); };
        Text1[i] = new platform::TextBox(Frame1);
        Text1[i]->setGeometry(72, 62 + i * 26, 120, 24);
        Text1[i]->setAlignment(Qt::AlignRight);
        Text1[i]->Change = [this, i] { OnText1Change(i); };
    }
    Command2 = new platform::CommandButton(Frame1, QStringLiteral("適用"));
    Command2->setGeometry(8, 116, pw - 16, 22);
    Command2->Click = [this] { OnCommand2Click(); };
    Command3 = new platform::CommandButton(Frame1, QStringLiteral("テクスチャの設定値で初期化"));
    Command3->setGeometry(8, 140, pw - 16, 22);
    Command3->Click = [this] { OnCommand3Click(); };
    Label4 = new platform::Label(Frame1);
    Label4->setFrameShape(QFrame::Box);
    Label4->setGeometry(8, 164, pw - 16, 20);
    SSCommand1 = new platform::CommandButton(this, QStringLiteral("OK"));
    SSCommand1->setGeometry(px, kPictureH - 24, pw, 30);
    SSCommand1->Click = [this] { OnSSCommand1Click(); };
    Combo1 = new platform::ComboBox(this, platform::vbComboDropdownList);
    for (const char* item : {"倍率を指定", "Yフィット", "Xフィット", "フィット"})
        Combo1->AddItem(QString::fromUtf8(item));
    // Never shown here, but still in use: SelectTexture sets its index to run the fit rules in
    // OnCombo1Click.
    Combo1->hide();
    Combo1->Click = [this] { OnCombo1Click(); };
    SSCommand2->Click = [this] { OnSSCommand2Click(); };
    Check1->Click = [this] { OnCheck1Click(); };
    // The row's item data is the texture number. The row itself says nothing about it, as the list
    // is sorted.
    List1->DblClick = [this] {
        if (List1->ListIndex() >= 0)
            SelectTexture(int16_t(List1->ItemData(List1->ListIndex())));
    };
    mnuPopup = new QMenu(this);
    mnuHorizontal = mnuPopup->addAction(QStringLiteral("水平に"));
    mnuVertical = mnuPopup->addAction(QStringLiteral("垂直に"));
    // The menu entries just record the choice; PickAxisEdge reads axisAlign_ once the menu has
    // closed.
    connect(mnuHorizontal, &QAction::triggered, this, [this] { axisAlign_ = 1; });
    connect(mnuVertical, &QAction::triggered, this, [this] { axisAlign_ = 2; });
    // The index test covers -1, which the tab bar reports when it has no tab left.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < tabKeys_.size())
            FillTextureList(tabKeys_[i]);
    });
}

void FaceEditForm::OnFormLoad()
{
    // Removing and adding tabs changes the current tab, and the list would then be filled from a
    // tabKeys_ that does not match yet.
    QSignalBlocker block(TabStrip1);
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
    tabKeys_.clear();
    // The pictures share one ground colour, the one at the roof picture's
    // corner; it is made transparent.
    ImageList1->Clear();
    ImageList1->setUseMaskColor(false);
    const QImage ground = tabPicture("yane").toImage();
    if (!ground.isNull())
        ImageList1->setMaskColor(ground.pixelColor(0, 0));
    ImageList1->setUseMaskColor(true);
    for (const char* key : kTabPictures) {
        const QPixmap picture = tabPicture(key);
        if (!picture.isNull())
            ImageList1->Add(picture, QLatin1String(key));
    }
    // Returns whether the picture exists, so that the caller can fall back to text.
    const auto setTabPicture = [this](int tab, const QString& key) {
        const QPixmap* picture = ImageList1->findPicture(key);
        if (picture)
            TabStrip1->setTabIcon(tab, QIcon(*picture));
        return picture != nullptr;
    };
    // Reads Folder1, Folder2 and so on, and stops at the first empty entry, so a gap in the
    // numbering hides what follows.
    for (int n = 1;; ++n) {
        const QString v = CommonModule::GetIniString(QStringLiteral("TextureFolder"), QStringLiteral("Folder") + QString::number(n),
                                                     QString(), gDataFolder + QStringLiteral("/Heimen.ini"));
        if (v.isEmpty())
            break;
        const QStringList parts = v.split(QLatin1Char(','));
        // An entry is either a folder name, shown as text, or a folder name and a picture key
        // separated by a comma, shown as a picture with the name as tooltip.
        const int t = TabStrip1->addTab(parts.size() == 1 ? v : QString());
        if (parts.size() > 1) {
            TabStrip1->setTabToolTip(t, parts[0]);
            // A picture key we do not have would leave a blank tab: name it.
            if (!setTabPicture(t, parts[1]))
                TabStrip1->setTabText(t, parts[0]);
        }
        // One key per tab in the same order: the tab handler uses the tab index directly in
        // tabKeys_.
        tabKeys_.append(parts[0]);
    }
    // The tab for all textures must stay last, as selectTab falls back to the last key.
    setTabPicture(TabStrip1->addTab(QStringLiteral("全て")), QStringLiteral("all"));
    tabKeys_.append(kAll);
    accepted_ = 0;
    centerOnScreen();
}

// ---- set-up and projection ----

void FaceEditForm::SetupPlane(int32_t face)
{
    // Loads the form before its fields are set, since OnFormLoad rebuilds the tabs that are used
    // further down.
    load();
    if (face < 0 || face > gTDFace.ubound())
        return;
    // Makes room for two scratch vertices just past the used ones. They hold the ends of the
    // texture axis while editing, and gTDVertexCount is not raised for them; the OK button turns
    // them into real vertices.
    const int32_t need = gTDVertexCount + 2;
    if (gTDVertex.ubound() < need)
        gTDVertex.redimPreserve(need);
    if (gTDVertexChain.ubound() < need)
        gTDVertexChain.redimPreserve(need);
    if (gTDVertexMax < need)
        gTDVertexMax = need;
    axisVertexA_ = gTDVertexCount;
    axisVertexB_ = gTDVertexCount + 1;
    planeIndex_ = face;
    // A working copy: changes stay in it until the OK button or ModifyPlane stores it.
    editPlane_ = TDModule::GetFace(face);
    // One entry more than there are corners, so the list is never empty even for a face without
    // any.
    points_.assign(std::max<int>(0, editPlane_.VertexMax) + 1, {0, 0});
    ProjectPlane();
    try {
        editMap_ = TDModule::GetTextureMap(editPlane_.Texture);
    } catch (const vb::RuntimeError&) {
        // A texture that cannot be fetched leaves a blank record, and the dialog still opens.
        editMap_ = TextureMapRec{};
    }
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int mode = detectMode(1);
    // Holds back drawing from handlers set off by the changes below, until DrawPlane at the end.
    settingUp_ = true;
    for (auto* t : Text1)
        t->setText(QString());
    // A magnification compares the stored scale with the scale at which the texture has its real
    // size. Scales count 32768 as one unit per texel. A texture 1000 units wide with 256 texels
    // needs 3.90625 units per texel, a stored 128000; so 128000 shows as "1." and 256000 as "2.".
    // A real size of 0 takes the face's extent instead.
    if (editMap_.sizeKnown != 0) {
        const double rx = editMap_.sizeX != 0 ? editMap_.sizeX : extX;
        const double ry = editMap_.sizeY != 0 ? editMap_.sizeY : extY;
        if (rx != 0 && editMap_.width > 0)
            Text1[0]->setText(formatMagnification((editPlane_.TextureScaleU / 32768.0) / (rx / editMap_.width), 4));
        if (ry != 0 && editMap_.height > 0)
            Text1[1]->setText(formatMagnification((editPlane_.TextureScaleV / 32768.0) / (ry / editMap_.height), 4));
    } else {
        Text1[0]->setText(QStringLiteral("1.0"));
        Text1[1]->setText(QStringLiteral("1.0"));
    }
    {
        // Without the blocker, setting the box could run OnCheck1Click, which writes the texture
        // record.
        QSignalBlocker b(Check1);
        Check1->setValue(editMap_.transe == 0 ? 1 : 0);
    }
    // Marks the detected mode without applying it, as applying would change the scale and offset
    // just read from the face.
    selectOption(mode, false);
    FitControl(mode);
    showRealSize();
    selectTab(GetTextureCategory(editMap_.name));
    for (int i = 0; i < List1->ListCount(); ++i)
        if (List1->ItemData(i) == editPlane_.Texture) {
            List1->setListIndex(i);
            break;
        }
    DrawPlane();
    bool notice = true;
    const int32_t id = TDMarkModule::GetFaceMarkId(face);
    if (id != -1 && id >= 0 && id <= gFaceMarks.ubound()) {
        const int16_t node = gFaceMarks[id].owner;
        // The mark is kept across rebuilds; only a storey perimeter's or a
        // node-less face's edits are lost.
        notice = node < 0;
    }
    Label3->setVisible(notice);
}

// Flattens the face into texture coordinates. H is the horizontal direction in the face and V the
// one up its slope; both are at right angles to the normal. U runs along the texture axis, W
// across it and downwards, as in a picture. For a wall with normal (0, 0, 1) and an axis along X,
// U is (1, 0, 0) and W is (0, -1, 0), so a point 2400 higher has a y smaller by 2400. Vectors are
// ordered X, Height, Y.
void FaceEditForm::ProjectPlane()
{
    const int32_t last = gTDVertex.ubound();
    // An index outside the vertex array gives a zero vertex instead of an illegal access.
    auto vertex = [last](int32_t i) { return i >= 0 && i <= last ? gTDVertex[i] : TDVertex{}; };
    // The axis ends are copied into the scratch slots and the face is pointed at them, so later
    // changes to the axis do not move real model vertices.
    gTDVertex[axisVertexA_] = vertex(editPlane_.TextureSp);
    gTDVertex[axisVertexB_] = vertex(editPlane_.TextureEp);
    editPlane_.TextureSp = axisVertexA_;
    editPlane_.TextureEp = axisVertexB_;
    const float a = float(editPlane_.Plane[0]), b = float(editPlane_.Plane[1]), c = float(editPlane_.Plane[2]);
    const float hl = CommonModule::FastHypot(a, c);
    float ch = 1, sh = 0;
    // A level face has no horizontal part in its normal. The defaults then make H the X direction
    // and avoid dividing by almost 0.
    if (hl > 0.00001f) {
        ch = c / hl;
        sh = a / hl;
    }
    const double H[3] = {ch, 0, -sh};
    const double V[3] = {-b * sh, hl, -b * ch};
    const TDVertex A = gTDVertex[axisVertexA_], B = gTDVertex[axisVertexB_];
    const double D[3] = {double(B.X) - A.X, double(B.Height) - A.Height, double(B.Y) - A.Y};
    float cs = 1, sn = 0;
    // If both axis ends coincide, the angle stays 0 and the texture runs along H.
    if (D[0] != 0 || D[1] != 0 || D[2] != 0) {
        const float p = float(D[0] * H[0] + D[1] * H[1] + D[2] * H[2]);
        const float q = float(D[0] * V[0] + D[1] * V[1] + D[2] * V[2]);
        const float r = CommonModule::FastHypot(p, q);
        if (r >= 0.00001f) {
            cs = p / r;
            sn = q / r;
        }
    }
    const double U[3] = {cs * H[0] + sn * V[0], cs * H[1] + sn * V[1], cs * H[2] + sn * V[2]};
    const double W[3] = {sn * H[0] - cs * V[0], sn * H[1] - cs * V[1], sn * H[2] - cs * V[2]};
    auto dot = [](const double* v, const TDVertex& p) { return v[0] * p.X + v[1] * p.Height + v[2] * p.Y; };
    // Shifts everything so that the axis start lands exactly on the stored texture offset.
    const double du = editPlane_.TextureOffsetU - dot(U, A);
    const double dv = editPlane_.TextureOffsetV - dot(W, A);
    const int n = std::max<int>(0, editPlane_.VertexMax);
    for (int i = 0; i < n && i < int(points_.size()); ++i) {
        const int32_t vi = i <= editPlane_.Vertex.ubound() ? editPlane_.Vertex[i] : -1;
        const TDVertex P = vertex(vi);
        points_[i] = {nearest32(dot(U, P) + du).value_or(0), nearest32(dot(W, P) + dv).value_or(0)};
    }
    // The axis start as it was when projected. Dragging later changes the offsets but not points_,
    // and DrawPlane uses the difference to move the tile against the outline.
    originX_ = nearest32(dot(U, A) + du).value_or(0);
    originY_ = nearest32(dot(W, A) + dv).value_or(0);
    axisCos_ = cs;
    axisSin_ = sn;
}

// Gives the lowest corner and the size of the flattened face; a face without corners gives four
// zeros. The loop stops at VertexMax, since points_ holds an extra entry.
void FaceEditForm::bounds(int32_t& minX, int32_t& minY, int32_t& extX, int32_t& extY) const
{
    const int n = std::max<int>(0, editPlane_.VertexMax);
    minX = minY = 0;
    int32_t maxX = 0, maxY = 0;
    for (int i = 0; i < n && i < int(points_.size()); ++i) {
        if (i == 0 || points_[i][0] < minX)
            minX = points_[i][0];
        if (i == 0 || points_[i][1] < minY)
            minY = points_[i][1];
        if (i == 0 || points_[i][0] > maxX)
            maxX = points_[i][0];
        if (i == 0 || points_[i][1] > maxY)
            maxY = points_[i][1];
    }
    // Subtracted in 64 bits, because two 32-bit coordinates can lie further apart than 32 bits
    // hold.
    extX = int32_t(std::clamp<int64_t>(int64_t(maxX) - minX, 0, std::numeric_limits<int32_t>::max()));
    extY = int32_t(std::clamp<int64_t>(int64_t(maxY) - minY, 0, std::numeric_limits<int32_t>::max()));
}

// ---- drawing ----

double FaceEditForm::unitsPerPixelX() const { return Picture1->scaleWidth / Picture1->image.width(); }
double FaceEditForm::unitsPerPixelY() const { return Picture1->scaleHeight / Picture1->image.height(); }

// Redraws everything from editPlane_, editMap_ and points_: texture, inverted outline, tile frame,
// first corner and direction arrows. It also sets the picture scale and the Tile fields that the
// mouse handlers rely on, so it must have run before a drag.
void FaceEditForm::DrawPlane()
{
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int32_t shiftX = originX_ - minX, shiftY = originY_ - minY;
    QImage& img = Picture1->image;
    img.fill(Qt::white);
    const double pw = img.width(), ph = img.height();
    // The longer side gets a margin of a tenth. A face of 4000 by 2400 gives a width of 4400 units
    // and, at 473/515, a height of about 4041. When the width is just the longer side the height
    // still fits, since 1.1 times 473/515 is 1.01.
    if (pw > ph && (extX > 0 || extY > 0)) {
        if (extY < extX) {
            Picture1->scaleWidth = extX + extX / 10.0;
            Picture1->scaleHeight = (ph / pw) * Picture1->scaleWidth;
        } else {
            Picture1->scaleHeight = extY + extY / 10.0;
            Picture1->scaleWidth = (pw / ph) * Picture1->scaleHeight;
        }
    }
    // Nothing can be scaled yet; settingUp_ is cleared here too, or the handlers would never draw
    // again.
    if (Picture1->scaleWidth <= 0 || Picture1->scaleHeight <= 0) {
        Picture1->update();
        settingUp_ = false;
        return;
    }
    // The margins that centre the face: 200 and 821 for that 4000 by 2400 face. SetNearPoint and
    // PickAxisEdge compute the same values and must stay in step with these.
    const int16_t x0 = nearest16((Picture1->scaleWidth - extX) / 2).value_or(0);
    const int16_t y0 = nearest16((Picture1->scaleHeight - extY) / 2).value_or(0);
    DrawTextureRect(x0, y0, extX, extY, shiftX, shiftY);

    const double kx = unitsPerPixelX(), ky = unitsPerPixelY();
    auto toPx = [&](double ux, double uy) { return QPointF(ux / kx, uy / ky); };
    auto pic = [&](int i) { return toPx(double(points_[i][0]) - minX + x0, double(points_[i][1]) - minY + y0); };
    QPainter p(&img);
    const int n = std::max<int>(0, editPlane_.VertexMax);
    if (n > 0) {
        // Drawing white with exclusive-or inverts what lies below, so the outline shows on light
        // and dark textures alike.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        // Starting from the last corner closes the outline.
        QPointF prev = pic(n - 1);
        const QFontMetricsF fm(p.font());
        for (int i = 0; i < n; ++i) {
            const QPointF cur = pic(i);
            p.setPen(QPen(Qt::white, 1));
            p.drawLine(prev, cur);
            prev = cur;
            if (gDebug == 0)
                continue;
            // Point marks, inverted like the outline.
            p.setPen(QPen(i == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255), 1));
            p.drawEllipse(cur, 20 / kx, 20 / ky);
            const QString index = QString::number(i);
            QPointF at(cur.x() - fm.horizontalAdvance(QLatin1Char(' ') + index), cur.y());
            if (i % 2 == 1)
                at.ry() -= fm.height();
            p.setPen(QColor(0, 0, 255));
            p.drawText(QRectF(at, QSizeF(1000, fm.height() + 2)), Qt::AlignLeft | Qt::AlignTop,
                       index + QLatin1Char('(') + QString::number(points_[i][0]) + QLatin1Char(',') +
                           QString::number(points_[i][1]) + QLatin1Char(')'));
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const int16_t ou = editPlane_.TextureOffsetU, ov = editPlane_.TextureOffsetV;
    const int64_t tl = int64_t(int16_t(x0 - ou)) + shiftX, tt = int64_t(int16_t(y0 - ov)) + shiftY;
    // The frame of one texture tile, in picture units. Its size is texels times scale over 32768:
    // 256 texels at 128000 are 1000 units. It lies further left and up the larger the offsets are.
    TileLeft = int32_t(tl);
    TileTop = int32_t(tt);
    TileRight = int32_t(int64_t(x0) + (int64_t(editMap_.width) * editPlane_.TextureScaleU) / 32768 - ou + shiftX);
    TileBottom = int32_t(int64_t(y0) + (int64_t(editMap_.height) * editPlane_.TextureScaleV) / 32768 - ov + shiftY);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    // A negative scale, which mirrors the texture, puts the right edge left of the left one;
    // normalized() sorts that out.
    p.drawRect(QRectF(toPx(TileLeft, TileTop), toPx(TileRight, TileBottom)).normalized());
    if (n > 0) {
        const QPointF p0 = pic(0);
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(p0, 5 / kx, 5 / ky);
        p.setBrush(Qt::NoBrush);
        const double p0x = p0.x() * kx, p0y = p0.y() * ky;
        // An arrow 1000 units long with two barbs, starting at the first corner. Turned by the
        // axis angle, the blue one shows the face's horizontal direction and the red one the
        // direction up its slope.
        const double arrow[4][2] = {{0, 0}, {1000, 0}, {800, -100}, {800, 100}};
        for (int which = 0; which < 2; ++which) {
            QPointF q[4];
            for (int k = 0; k < 4; ++k) {
                const double X = arrow[k][0], Y = arrow[k][1];
                const double ux = which == 0 ? X * axisCos_ - Y * axisSin_ + p0x : X * axisSin_ + Y * axisCos_ + p0x;
                const double uy = which == 0 ? X * axisSin_ + Y * axisCos_ + p0y : -X * axisCos_ + Y * axisSin_ + p0y;
                q[k] = toPx(std::nearbyint(ux), std::nearbyint(uy));
            }
            // A white line three pixels wide goes under the coloured one, to set it off from the
            // texture.
            for (int pass = 0; pass < 2; ++pass) {
                p.setPen(QPen(pass == 0 ? QColor(Qt::white) : (which == 0 ? QColor(0, 0, 255) : QColor(255, 0, 0)), pass == 0 ? 3 : 1));
                p.drawLine(q[0], q[1]);
                p.drawLine(q[1], q[2]);
                p.drawLine(q[1], q[3]);
            }
        }
    }
    if (gDebug != 0) {
        p.setPen(QColor(255, 0, 255));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        const QFontMetricsF fm(p.font());
        double y = 0;
        for (const QString& line : DebugLines()) {
            p.drawText(QPointF(0, y + fm.ascent()), line);
            y += fm.height();
        }
    }
    p.end();
    Picture1->update();
    // Ends a set-up: from here on the handlers draw again.
    settingUp_ = false;
}

// Lists the face as stored in the model, not the working copy, except for the parent and sub-face
// lines, which come from editPlane_. It stops early when the face has no mark.
QStringList FaceEditForm::DebugLines() const
{
    static const char* kinds[27] = {"部屋", "建具", "壁", "屋根", "備品", "ドーマ", "軒ベース", "軒エッジ", "軒マーク",
                                    "屋根壁", "手摺", "外壁", "煙突", "天窓", "基礎", "棟瓦", "階段", "トリベッサ",
                                    "独立基礎", "備品３D", "耐力壁", "求積", "OBJ3D", "線", "筋交", "寸法", "壁厚"};
    QStringList out;
    const TDFace* f = gTDFace.find(planeIndex_);
    const TDFace stored = f ? *f : TDFace{};
    const double a = stored.Plane[0], b = stored.Plane[1], c = stored.Plane[2], d = stored.Plane[3];
    out << QStringLiteral("面番号=") + QString::number(planeIndex_);
    out << QStringLiteral("-") + ((stored.Flags & kFaceProjected) ? QStringLiteral("投影マップ") : QStringLiteral("座標マップ"));
    out << QStringLiteral("パラメータ: a=") + vb::CStr(a) + QStringLiteral(" b=") + vb::CStr(b) + QStringLiteral(" c=") +
               vb::CStr(c) + QStringLiteral(" d=") + vb::CStr(d);
    out << QStringLiteral("type=") + QString::number(stored.Flags);
    out << QStringLiteral("------透視");
    QStringList env;
    for (double e : stored.ViewPlane)
        env << vb::CStr(e);
    out << QStringLiteral("env(0～3):") + env.join(QLatin1Char(','));
    out << QStringLiteral("mapindex:") + QString::number(stored.Texture);
    out << QStringLiteral("ox,oy:") + QString::number(stored.TextureOffsetU) + QLatin1Char(',') +
               QString::number(stored.TextureOffsetV);
    // The pitch as rise over a run of 10: a normal of (0.6, 0.8, 0) gives 0.6 / 0.8 * 10 = 7.5. An
    // upright face has b = 0 and is shown as 0.
    out << QStringLiteral("勾配") + vb::CStr(b != 0 ? std::sqrt(a * a + c * c) / b * 10 : 0.0);
    const int32_t id = TDMarkModule::GetFaceMarkId(planeIndex_);
    out << QStringLiteral("MARK=") + QString::number(id);
    const FaceMarkRec* m = id != -1 ? gFaceMarks.find(id) : nullptr;
    if (!m)
        return out;
    out << QStringLiteral("TY=") + QString::number(m->markType);
    out << QStringLiteral("dp=") + QString::number(m->owner);
    if (m->owner != -1) {
        const DrawNode* node = gDrawNode.find(m->owner);
        // The mask drops the other bits of Kind; what remains counts from 1, hence the index kind
        // - 1 and the limit of 27.
        const int kind = node ? node->Kind & 0x5F : 0;
        if (kind >= 1 && kind <= 27)
            out << QString::fromUtf8(kinds[kind - 1]);
    }
    out << QStringLiteral("id=") + QString::number(id);
    out << QStringLiteral("useFlag=") + (m->inUse != 0 ? QStringLiteral("True") : QStringLiteral("False"));
    out << QStringLiteral("flag=") + QString::number(m->faceFlags);
    out << QString(20, QLatin1Char('-'));
    out << QStringLiteral("parent=") + QString::number(editPlane_.ParentIndex);
    out << QStringLiteral("SubPlane=") + QString::number(editPlane_.NextSub);
    if (editPlane_.ParentIndex != -1 && gTDFace.inRange(editPlane_.ParentIndex)) {
        QString group = QStringLiteral("Group:");
        int32_t g = gTDFace[editPlane_.ParentIndex].NextSub;
        // The counter ends the walk if the chain of sub-faces runs in a circle.
        for (int guard = 0; gTDFace.inRange(g) && guard <= gTDFace.ubound(); ++guard) {
            group += QLatin1Char('(') + QString::number(g) + QLatin1Char(')');
            g = gTDFace[g].NextSub;
        }
        out << group;
    }
    return out;
}

// Fills the face's bounding rectangle by finding, for each picture pixel, the texel under it.
// Positions are kept in units times 32768, so dividing by the scale gives a texel number directly.
void FaceEditForm::DrawTextureRect(int16_t left, int16_t top, int32_t width, int32_t height, int32_t shiftX, int32_t shiftY)
{
    QImage& img = Picture1->image;
    const double kx = unitsPerPixelX(), ky = unitsPerPixelY();
    const int w = editMap_.width, h = editMap_.height;
    const int32_t su = editPlane_.TextureScaleU, sv = editPlane_.TextureScaleV;
    // A scale of 0 or a map without pixels leaves the picture white.
    if (su == 0 || sv == 0 || w <= 0 || h <= 0 || editMap_.pixels.size() < size_t(w) * size_t(h))
        return;
    int32_t widthPx = nearest32(width / kx).value_or(0), heightPx = nearest32(height / ky).value_or(0);
    const int32_t leftPx = nearest16(left / kx).value_or(0), topPx = nearest16(top / ky).value_or(0);
    // Cuts the far edges to the image; pixels before the near edges are skipped one by one in the
    // loops.
    if (topPx + heightPx > img.height() - 1)
        heightPx = img.height() - 1 - topPx;
    if (leftPx + widthPx > img.width() - 1)
        widthPx = img.width() - 1 - leftPx;
    // The texture coordinate at the left edge of the face, in units.
    const int64_t u0 = int64_t(editPlane_.TextureOffsetU) - shiftX;
    double v = double(editPlane_.TextureOffsetV) - shiftY;
    // Units per pixel times 32768, rounded once. At 4400 units over 515 pixels it is 279960.
    const int64_t step = int64_t(std::nearbyint(kx * 32768));
    const uint32_t key = uint32_t(editMap_.transe);
    for (int32_t y = topPx; y <= topPx + heightPx; ++y) {
        if (y < 0 || y >= img.height()) {
            // A skipped row still moves v on; otherwise the texture would slide against the face.
            v += ky;
            continue;
        }
        // The mask repeats the texture and needs a height that is a power of two. It works for
        // negative values too: with 256 rows, -1 becomes 255.
        const int64_t row = (int64_t(std::nearbyint(v * 32768)) / sv) & (h - 1);
        int64_t acc = u0 * 32768;
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int32_t x = leftPx; x <= leftPx + widthPx; ++x) {
            // At a scale of 128000, 1000 units give 1000 * 32768 / 128000 = 256, which the mask
            // turns into column 0 of the next tile.
            const int64_t col = (acc / su) & (w - 1);
            const uint32_t t = editMap_.pixels[size_t(row) * size_t(w) + size_t(col)] & 0xFFFFFFu;
            // Texels in the transparent colour are shown as white; a transe of -1 means there is
            // no such colour.
            if (x >= 0 && x < img.width())
                line[x] = 0xFF000000u | (editMap_.transe != -1 && t == (key & 0xFFFFFFu) ? 0xFFFFFFu : t);
            acc += step;
        }
        v += ky;
    }
}

// ---- scale and fit ----

int FaceEditForm::FitMode() const
{
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->Value())
            return i;
    return 0;
}

// Tolerance 1 is the set-up's "below 2", 2 the reset's "at most 2".
int FaceEditForm::detectMode(int tolerance) const
{
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int32_t su = editPlane_.TextureScaleU, sv = editPlane_.TextureScaleV;
    auto met = [tolerance](int32_t ext, int32_t s, int16_t size) {
        // Compares texels across the face with the texture's own size: 2400 units at a scale of
        // 307200 are 256 texels, a match for a height of 256. A scale of 0 and an extent of 65536
        // or more count as matching without that test.
        const int64_t prod = int64_t(ext) * 32768;
        if (s == 0 || prod > std::numeric_limits<int32_t>::max())
            return true;
        const int64_t d = prod / s - size;
        return (d < 0 ? -d : d) <= tolerance;
    };
    int mode = 0;
    if (met(extY, sv, editMap_.height))
        mode = 1;
    if (met(extX, su, editMap_.width))
        mode |= 2;
    // A fit in one direction uses the same scale both ways; with different scales it is an
    // ordinary magnification.
    if ((mode == 1 || mode == 2) && su != sv)
        mode = 0;
    return mode;
}

// With apply the button's Click carries out the mode. Without it the button is disabled while
// being set, and OnOption1Click ignores a disabled button.
void FaceEditForm::selectOption(int mode, bool apply)
{
    if (apply) {
        Option1[mode]->setValue(true);
        return;
    }
    Option1[mode]->setEnabled(false);
    Option1[mode]->setValue(true);
    Option1[mode]->setEnabled(true);
}

void FaceEditForm::FitControl(int mode)
{
    static const char* captions[4] = {"倍率を適用", "Yﾌｨｯﾄの倍率", "Xﾌｨｯﾄの倍率", "ﾌｨｯﾄの倍率"};
    // The caption also decides what the button does: OnCommand2Click compares it, so these strings
    // and the ones there must stay the same.
    Command2->setCaption(QString::fromUtf8(captions[mode & 3]));
}

// Turns the two text boxes into scales, undoing the formula in SetupPlane. With a known real size,
// 2 for a texture of 1000 units and 256 texels gives 2 * 3.90625 * 32768 = 256000. Without one, or
// when asUnsized is set, the number means units per texel, and 2 gives 65536.
void FaceEditForm::applyBoxes(bool asUnsized)
{
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int16_t size[2] = {editMap_.width, editMap_.height};
    int32_t* scale[2] = {&editPlane_.TextureScaleU, &editPlane_.TextureScaleV};
    for (int i = 0; i < 2; ++i) {
        if (editMap_.sizeKnown != 0 && !asUnsized) {
            const double real = i == 0 ? editMap_.sizeX : editMap_.sizeY;
            const double ref = real != 0 ? real : (i == 0 ? extX : extY);
            const std::optional<double> m = number(Text1[i]->Text());
            // A box that cannot be read leaves its scale unchanged.
            if (!m || size[i] <= 0)
                continue;
            // A scale of 0 would make the fill divide by 0: kept.
            const std::optional<int32_t> s = nearest32(*m * (ref / size[i]) * 32768);
            if (s && *s != 0)
                *scale[i] = *s;
        } else {
            const double m = vb::Val(Text1[i]->Text());
            const std::optional<int32_t> s = nearest32(m * 32768);
            // Texels times scale has to fit 32 bits. With 256 texels a value of 256 gives exactly
            // 2 to the 31st and is refused: box and scale go back to 1, with a beep.
            if (!s || int64_t(size[i]) * *s > std::numeric_limits<int32_t>::max()
                || int64_t(size[i]) * *s < std::numeric_limits<int32_t>::min()) {
                Text1[i]->setText(QStringLiteral("1"));
                *scale[i] = 32768;
                QApplication::beep();
            } else if (*s != 0) {
                *scale[i] = *s;
            }
        }
    }
}

void FaceEditForm::OnOption1Click(int index)
{
    // A disabled button means selectOption is just marking the mode, so nothing may change.
    if (!Option1[index]->isEnabled())
        return;
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int16_t w = editMap_.width, h = editMap_.height;
    // The scale at which n texels cover the extent exactly; nullopt keeps the old scale when it
    // would be 0 or too large.
    auto fit = [](int32_t ext, int16_t n) -> std::optional<int32_t> {
        if (n <= 0)
            return std::nullopt;
        const std::optional<int32_t> s = nearest32(double(ext) * 32768 / n);
        if (!s || *s == 0)
            return std::nullopt;
        return s;
    };
    switch (index) {
    case 0:
        // OK is not enabled here as in the fits below, because this mode depends on the boxes,
        // whose contents OnText1Change has judged.
        applyBoxes();
        break;
    case 1:
        if (const auto s = fit(extY, h)) {
            editPlane_.TextureScaleV = editPlane_.TextureScaleU = *s;
        }
        // With the axis along the lower edge, an offset equal to the height puts the texture's top
        // row at the top of the face.
        if (const auto o = nearest16(extY))
            editPlane_.TextureOffsetV = *o;
        SSCommand1->setEnabled(true);
        break;
    case 2:
        if (const auto s = fit(extX, w)) {
            editPlane_.TextureScaleU = editPlane_.TextureScaleV = *s;
        }
        // The texture's left edge goes to the axis start.
        editPlane_.TextureOffsetU = 0;
        SSCommand1->setEnabled(true);
        break;
    case 3:
        if (h > 0)
            if (const auto s = trunc32(double(extY) * 32768 / h); s && *s != 0)
                editPlane_.TextureScaleV = *s;
        if (w > 0)
            if (const auto s = trunc32(double(extX) * 32768 / w); s && *s != 0)
                editPlane_.TextureScaleU = *s;
        // A face with the projected flag keeps its offsets and gets just the scales.
        if ((editPlane_.Flags & kFaceProjected) == 0) {
            if (const auto o = nearest16(extY))
                editPlane_.TextureOffsetV = *o;
            editPlane_.TextureOffsetU = 0;
        }
        SSCommand1->setEnabled(true);
        break;
    default:
        break;
    }
    FitControl(index);
    if (!settingUp_)
        DrawPlane();
}

// Much like OnOption1Click, but not interchangeable: the full fit rounds its scales and places the
// tile by the projected origin, and mode 0 reads the boxes as units per texel.
void FaceEditForm::OnCombo1Click()
{
    const int index = Combo1->ListIndex();
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    // An overflowing or zero scale stays as it was.
    auto fit = [](int32_t ext, int16_t n) -> std::optional<int32_t> {
        if (n <= 0)
            return std::nullopt;
        const std::optional<int32_t> s = nearest32(double(ext) * 32768 / n);
        return s && *s != 0 ? s : std::nullopt;
    };
    const int16_t w = editMap_.width, h = editMap_.height;
    switch (index) {
    case 0:
        applyBoxes(true);
        break;
    case 1:
        if (const auto s = fit(extY, h))
            editPlane_.TextureScaleV = editPlane_.TextureScaleU = *s;
        if (const auto o = nearest16(extY))
            editPlane_.TextureOffsetV = *o;
        SSCommand1->setEnabled(true);
        break;
    case 2:
        if (const auto s = fit(extX, w))
            editPlane_.TextureScaleU = editPlane_.TextureScaleV = *s;
        editPlane_.TextureOffsetU = 0;
        SSCommand1->setEnabled(true);
        break;
    case 3:
        if (const auto s = fit(extY, h))
            editPlane_.TextureScaleV = *s;
        if (const auto s = fit(extX, w))
            editPlane_.TextureScaleU = *s;
        if (const auto o = nearest16(double(extY) - originY_))
            editPlane_.TextureOffsetV = *o;
        if (const auto o = nearest16(-double(originX_)))
            editPlane_.TextureOffsetU = *o;
        SSCommand1->setEnabled(true);
        break;
    default:
        // Reached when nothing is selected (-1), so nothing is redrawn either.
        return;
    }
    if (!settingUp_)
        DrawPlane();
}

// The current scales as magnifications of the real size, for X and Y; the reverse of applyBoxes. A
// texture of unknown size gives 1 and 1.
std::array<float, 2> FaceEditForm::bairitu() const
{
    if (editMap_.sizeKnown == 0)
        return {1, 1};
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const double ru = editMap_.sizeX != 0 ? editMap_.sizeX : extX;
    const double rv = editMap_.sizeY != 0 ? editMap_.sizeY : extY;
    return {float((editPlane_.TextureScaleU / 32768.0) / (ru / editMap_.width)),
            float((editPlane_.TextureScaleV / 32768.0) / (rv / editMap_.height))};
}

void FaceEditForm::OnCommand2Click()
{
    const QString c = Command2->text();
    // In plain magnification mode the boxes are applied to the face. In the fit modes it goes the
    // other way: the fitted scale is written into the boxes and the face stays as it is.
    if (c == QStringLiteral("倍率を適用")) {
        applyBoxes();
        if (!settingUp_)
            DrawPlane();
    } else if (c == QStringLiteral("Yﾌｨｯﾄの倍率") || c == QStringLiteral("Xﾌｨｯﾄの倍率") || c == QStringLiteral("ﾌｨｯﾄの倍率")) {
        const std::array<float, 2> m = bairitu();
        Text1[0]->setText(formatMagnification(m[0], 4));
        Text1[1]->setText(formatMagnification(m[1], 4));
    }
}

void FaceEditForm::OnCommand3Click()
{
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    // Back to real size, magnification 1: 1000 units over 256 texels give a scale of 128000. A
    // side without a real size takes the face's extent and so fits it.
    const double ru = editMap_.sizeX != 0 ? editMap_.sizeX : extX;
    const double rv = editMap_.sizeY != 0 ? editMap_.sizeY : extY;
    if (editMap_.width > 0)
        if (const auto s = nearest32(ru * 32768 / editMap_.width); s && *s != 0)
            editPlane_.TextureScaleU = *s;
    if (editMap_.height > 0)
        if (const auto s = nearest32(rv * 32768 / editMap_.height); s && *s != 0)
            editPlane_.TextureScaleV = *s;
    // The new scales may happen to fit the face, so the mode is worked out again before the option
    // is set.
    const int mode = detectMode(2);
    // The boxes are filled before the option is set below, because the handler for mode 0 reads
    // them.
    if (mode == 0) {
        if (editMap_.sizeKnown != 0) {
            const std::array<float, 2> m = bairitu();
            Text1[0]->setText(formatMagnification(m[0], 3));
            Text1[1]->setText(formatMagnification(m[1], 3));
        } else {
            Text1[0]->setText(QStringLiteral("1.0"));
            Text1[1]->setText(QStringLiteral("1.0"));
        }
    }
    if (!Option1[mode]->Value())
        selectOption(mode, true);
    if (!settingUp_)
        DrawPlane();
}

// Decides whether OK can be pressed: the text must be a number from -999 to 999.
void FaceEditForm::OnText1Change(int index)
{
    const std::optional<double> m = number(Text1[index]->Text());
    bool ok = m && std::fabs(*m) <= 999;
    // A magnification whose scale rounds to 0 cannot be stored.
    if (ok && editMap_.sizeKnown != 0 && (index == 0 ? editMap_.width : editMap_.height) > 0) {
        int32_t minX, minY, extX, extY;
        bounds(minX, minY, extX, extY);
        const double real = index == 0 ? editMap_.sizeX : editMap_.sizeY;
        const double ref = real != 0 ? real : (index == 0 ? extX : extY);
        // The same formula as in applyBoxes, so what passes here can be stored there.
        const auto s = nearest32(*m * (ref / (index == 0 ? editMap_.width : editMap_.height)) * 32768);
        ok = s && *s != 0;
    } else if (ok && nearest32(*m * 32768).value_or(0) == 0) {
        ok = false;
    }
    SSCommand1->setEnabled(ok);
}

void FaceEditForm::OnSSRibbon2Click(int index)
{
    const std::optional<double> m = number(Text1[index]->Text());
    if (!m)
        return;
    // Changing the sign mirrors the texture in that direction. 15 digits keep the typed number
    // intact, and a second click restores it.
    Text1[index]->setText(QString::number(-*m, 'g', 15));
    applyBoxes();
    if (!settingUp_)
        DrawPlane();
}

void FaceEditForm::OnCheck1Click()
{
    // The field holds the transparent colour itself: 0 is black, and -1 means none.
    editMap_.transe = Check1->Value() == 1 ? 0 : -1;
    try {
        // Goes into the shared texture record at once; the attribute file is written when OK is
        // pressed. If storing fails, the preview still follows the box through editMap_.
        TDModule::SetTextureMapRecord(editPlane_.Texture, editMap_);
    } catch (const vb::RuntimeError&) {
    }
    if (!settingUp_)
        DrawPlane();
}

// ---- texture library ----

QString FaceEditForm::GetTextureCategory(const QString& path)
{
    const QString root = backslashed(CommonModule::ExpandPathNames(gTextFolder));
    const QString p = backslashed(path);
    QStringList parts;
    if (p.left(root.size()).compare(root, Qt::CaseInsensitive) == 0 && !root.isEmpty())
        parts = p.mid(root.size() + 1).split(QLatin1Char('\\'));
    else
        parts = p.split(QLatin1Char('\\'));
    if (parts.size() < 2)
        return QString();
    return parts[0] == QStringLiteral("DL部品") ? parts[1] : parts[0];
}

void FaceEditForm::FillTextureList(const QString& tabKey)
{
    // The tab for all textures is treated as having no folder to filter by.
    const QString key = tabKey == kAll ? QString() : tabKey;
    QString root = backslashed(CommonModule::ExpandPathNames(gTextFolder));
    if (!key.isEmpty())
        root += QLatin1Char('\\') + key;
    // Hidden while it is filled, so that the rows do not appear one by one.
    List1->hide();
    List1->Clear();
    const int16_t count = TDModule::GetTextureMapCount();
    for (int16_t i = 0; i < count; ++i) {
        const TextureMapRec r = TDModule::GetTextureMapRecord(i);
        if (r.loaded == 0)
            continue;
        const QString name = backslashed(r.name);
        QString text;
        // Names inside the tab's folder are shown relative to it. Others are listed in full on the
        // tab for all textures, or matched by category: on the tab "wood", "wood\oak.bmp" shows as
        // "oak.bmp".
        if (name.left(root.size()) == root && !root.isEmpty())
            text = name.mid(root.size() + 1);
        else if (key.isEmpty())
            text = name;
        else if (GetTextureCategory(name) == key)
            text = name.section(key + QLatin1Char('\\'), 1, 1);
        else
            continue;
        List1->AddItem(text);
        // NewIndex gives the place the sorted list chose for the row, so the texture number stays
        // with its name.
        List1->setItemData(List1->NewIndex(), i);
    }
    List1->show();
    for (int i = 0; i < List1->ListCount(); ++i)
        if (List1->ItemData(i) == editPlane_.Texture) {
            List1->setListIndex(i);
            break;
        }
}

void FaceEditForm::selectTab(const QString& key)
{
    int t = tabKeys_.indexOf(key);
    // An empty or unknown category leads to the last tab, which shows all textures.
    if (t < 0 || key.isEmpty())
        t = tabKeys_.size() - 1;
    // Selecting the tab that is already current sends no signal, so the list is filled directly in
    // that case.
    if (TabStrip1->currentIndex() == t)
        FillTextureList(tabKeys_.value(t));
    else
        TabStrip1->setCurrentIndex(t);
}

void FaceEditForm::showRealSize()
{
    if (editMap_.sizeKnown != 0) {
        // A size of 0 means the texture is stretched to the face in that direction.
        auto part = [](int32_t v) { return v == 0 ? QStringLiteral("ﾌｨｯﾄ") : QString::number(v) + QStringLiteral("mm"); };
        Label4->setCaption(QStringLiteral("X=") + part(editMap_.sizeX) + QStringLiteral("  Y=") + part(editMap_.sizeY));
        Command3->setEnabled(true);
    } else {
        Label4->setCaption(QStringLiteral("---"));
        // Without a real size there is nothing to go back to.
        Command3->setEnabled(false);
    }
}

void FaceEditForm::SelectTexture(int16_t map)
{
    if (map < 0 || map >= TDModule::GetTextureMapCount())
        return;
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    // Has to be found before editMap_ is replaced: it tells how the old texture was fitted, and
    // the new one is then fitted the same way.
    const int f = detectMode(2);
    TextureMapRec r = TDModule::GetTextureMapRecord(map);
    // The flag is cleared in the stored record first, so GetTextureMap does not find it marked as
    // loaded.
    r.loaded = 0;
    TDModule::SetTextureMapRecord(map, r);
    editMap_ = TDModule::GetTextureMap(map);
    editPlane_.Texture = map;
    const int16_t w = editMap_.width, h = editMap_.height;
    auto setScale = [](int32_t& s, double ext, int16_t n) {
        if (n > 0)
            if (const auto v = nearest32(ext * 32768 / n); v && *v != 0)
                s = *v;
    };
    if (f == 1) {
        setScale(editPlane_.TextureScaleV, extY, h);
        editPlane_.TextureScaleU = editPlane_.TextureScaleV;
    } else if (f == 2) {
        setScale(editPlane_.TextureScaleU, extX, w);
        editPlane_.TextureScaleV = editPlane_.TextureScaleU;
    } else if (f == 3) {
        // One unit more than the face, so the repeated tile does not begin on the face's last
        // edge.
        setScale(editPlane_.TextureScaleV, double(extY) + 1, h);
        setScale(editPlane_.TextureScaleU, double(extX) + 1, w);
        editPlane_.TextureOffsetU = 0;
        if (const auto o = nearest16(extY))
            editPlane_.TextureOffsetV = *o;
    }
    showRealSize();
    settingUp_ = true;
    {
        QSignalBlocker b(Check1);
        Check1->setValue(editMap_.transe == 0 ? 1 : 0);
    }
    // Either control applies the mode by its own rules when its selection
    // changes; nothing is drawn while setting up.
    Combo1->setListIndex(f);
    // If the option already stands on this mode it is left alone, as its rules need not run a
    // second time.
    if (!Option1[f]->Value())
        selectOption(f, true);
    FitControl(f);
    for (int i = 0; i < List1->ListCount(); ++i)
        if (List1->ItemData(i) == map) {
            List1->setListIndex(i);
            break;
        }
    // A texture with a known real size is set to that size, which replaces the scales worked out
    // above.
    if (Command3->isEnabled())
        OnCommand3Click();
    // Draws once for all the changes and ends the set-up state.
    DrawPlane();
}

void FaceEditForm::OnSSCommand2Click()
{
    // The list shows names relative to the tab's folder, so the folder is put back in front before
    // the name goes to the selection form.
    QString start = List1->ListIndex() >= 0 ? List1->List(List1->ListIndex()) : QString();
    const QString key = tabKeys_.value(TabStrip1->currentIndex(), kAll);
    if (key != kAll)
        start = key + QLatin1Char('\\') + start;
    TextureSelectForm& t = TextureSelectForm::instance();
    t.SetInitName(start);
    t.showModal();
    if (!t.OK()) {
        TextureSelectForm::unload();
        return;
    }
    // Copied before unload, which ends the form that holds it.
    const QString file = t.GetFileName();
    TextureSelectForm::unload();
    const int16_t map = TDModule::RegisterTextureMap(file, QString(), 0);
    if (map < 0)
        return;
    TDModule::LoadMapAttributes(map);
    // The tab comes first, so that the list already holds the new texture when SelectTexture looks
    // for its row.
    selectTab(GetTextureCategory(TDModule::GetTextureMapRecord(map).name));
    SelectTexture(map);
}

// ---- results ----

void FaceEditForm::OnSSCommand1Click()
{
    // Both ends are copied out before vertices are added, because the scratch slots begin at the
    // vertex count, where new vertices may go. The face then refers to lasting vertices instead of
    // the scratch ones.
    const TDVertex a = gTDVertex[axisVertexA_], b = gTDVertex[axisVertexB_];
    editPlane_.TextureSp = TDModule::AddVertexWithBounds(a);
    editPlane_.TextureEp = TDModule::AddVertexWithBounds(b);
    TDModule::SetFace(planeIndex_, editPlane_);
    accepted_ = -1;
    // The attribute file lies beside the picture inside the text folder;
    // a name that would leave it is not written.
    const QString name = editMap_.name;
    // The last three letters are exchanged, so "oak.bmp" gives "oak.atd"; a name of three letters
    // or fewer has no such ending.
    if (name.size() > 3) {
        if (const auto atd = platform::resolveInFolder(gTextFolder, name.left(name.size() - 3) + QStringLiteral("atd")))
            platform::WritePrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("transe"),
                                                QString::number(editMap_.transe), *atd);
    }
    hide();
}

void FaceEditForm::GetMapInfo(int16_t& map, int32_t& scaleU, int32_t& scaleV) const
{
    // Read from the working copy, so changes not yet stored in the model are included.
    map = editPlane_.Texture;
    scaleU = editPlane_.TextureScaleU;
    scaleV = editPlane_.TextureScaleV;
}

// Stores the working copy in the model without closing the dialog and without adding vertices; it
// does nothing before SetupPlane has accepted a face.
void FaceEditForm::ModifyPlane()
{
    if (planeIndex_ >= 0)
        TDModule::SetFace(planeIndex_, editPlane_);
}

QString FaceEditForm::faceText() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("面番号=") + QString::number(planeIndex_) + crlf;
    s += QStringLiteral("parent=") + QString::number(editPlane_.ParentIndex) + crlf;
    s += QStringLiteral("SubPlane=") + QString::number(editPlane_.NextSub) + crlf;
    if (editPlane_.ParentIndex != -1 && editPlane_.ParentIndex >= 0 && editPlane_.ParentIndex <= gTDFace.ubound()) {
        s += QStringLiteral("Group:");
        int32_t f = gTDFace[editPlane_.ParentIndex].NextSub;
        // The counter stops a chain that runs in a circle.
        for (int guard = 0; f >= 0 && f <= gTDFace.ubound() && guard <= gTDFace.ubound(); ++guard) {
            s += QLatin1Char('(') + QString::number(f) + QLatin1Char(')');
            f = gTDFace[f].NextSub;
        }
        s += crlf;
    }
    const int32_t id = TDMarkModule::GetFaceMarkId(planeIndex_);
    if (id >= 0 && id <= gFaceMarks.ubound()) {
        const FaceMarkRec& m = gFaceMarks[id];
        s += QStringLiteral("TY=") + QString::number(m.markType) + crlf;
        s += QStringLiteral("dp=") + QString::number(m.owner) + crlf;
        s += QStringLiteral("id=") + QString::number(id) + crlf;
        s += QStringLiteral("useFlag=") + (m.inUse != 0 ? QStringLiteral("True") : QStringLiteral("False")) + crlf;
        s += QStringLiteral("flag=") + QString::number(m.faceFlags) + crlf;
    }
    return s;
}

// Ctrl+C arrives as a key with Ctrl held; the character 3 is not sent everywhere.
void FaceEditForm::OnFormKeyDown(int& keyCode, int shift)
{
    // Bit 2 of shift is the Ctrl key.
    if (keyCode == 'C' && (shift & 2) != 0)
        QApplication::clipboard()->setText(faceText());
}

void FaceEditForm::OnFormKeyPress(int& keyAscii)
{
    if (keyAscii == 's')
        smooth_ = smooth_ != 0 ? 0 : -1;
    else if (keyAscii == 'm')
        drawTextureLevels();
}

// Paints the texture's size levels over the picture, all at the top left corner, so smaller ones
// stay visible on larger ones. They remain until the next DrawPlane.
void FaceEditForm::drawTextureLevels()
{
    const int16_t start = editPlane_.Texture;
    const TextureMapRec* first = gTDTextureMap.find(start);
    if (!first)
        return;
    // The walk follows nextSmaller and ends on meeting the level above the start, which is where a
    // ring closes.
    const int16_t stop = first->nextLarger;
    QPainter p(&Picture1->image);
    // A damaged ring cannot loop: no level is visited twice.
    int16_t index = start;
    for (std::size_t steps = 0; index != stop && steps < gTDTextureMap.size(); ++steps) {
        const TextureMapRec* m = gTDTextureMap.find(index);
        if (!m)
            break;
        const int64_t n = int64_t(m->width) * m->height;
        // QImage uses the pixel buffer in place without copying, so the buffer must hold at least
        // width times height pixels.
        if (m->width > 0 && m->height > 0 && n <= int64_t(m->pixels.size())) {
            const QImage level(reinterpret_cast<const uchar*>(m->pixels.data()), m->width, m->height,
                               int(m->width) * 4, QImage::Format_RGB32);
            p.drawImage(0, 0, level);
        }
        index = m->nextSmaller;
    }
    p.end();
    Picture1->update();
}

// ---- texture drag ----

void FaceEditForm::SetNearPoint(float& x, float& y) const
{
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int32_t offX = nearest16((Picture1->scaleWidth - extX) / 2).value_or(0);
    const int32_t offY = nearest16((Picture1->scaleHeight - extY) / 2).value_or(0);
    const int n = std::max<int>(0, editPlane_.VertexMax);
    for (int i = 0; i < n && i < int(points_.size()); ++i) {
        const double px = double(points_[i][0]) + offX - minX, py = double(points_[i][1]) + offY - minY;
        if (std::nearbyint(std::hypot(x - px, y - py)) < 50) {
            x = float(px);
            y = float(py);
            return;
        }
    }
}

// Picks the tile corner nearest to where the drag began, each direction by itself; on a tie the
// right or lower edge is taken.
void FaceEditForm::nearestCorner(int32_t& cx, int32_t& cy) const
{
    cx = std::abs(TileLeft - dragStartX_) < std::abs(TileRight - dragStartX_) ? TileLeft : TileRight;
    cy = std::abs(TileTop - dragStartY_) < std::abs(TileBottom - dragStartY_) ? TileTop : TileBottom;
}

// Where that corner would be after the drag, snapped to the face. With a corner at 200 and a drag
// from 210 to 410 it comes to 400; a face corner at 420 on the same height pulls it to 420.
void FaceEditForm::movedCorner(float x, float y, float& cxOut, float& cyOut) const
{
    int32_t cx, cy;
    nearestCorner(cx, cy);
    cxOut = x - dragStartX_ + cx;
    cyOut = y - dragStartY_ + cy;
    SetNearPoint(cxOut, cyOut);
}

void FaceEditForm::pictureDown(QMouseEvent* e)
{
    const float x = float(e->position().x() * unitsPerPixelX()), y = float(e->position().y() * unitsPerPixelY());
    dragStartX_ = nearest16(x).value_or(0);
    dragStartY_ = nearest16(y).value_or(0);
    // A left click on an edge opens the axis menu instead of starting a drag, so the edge is
    // tested first.
    if (e->button() == Qt::LeftButton && PickAxisEdge(x, y, e->globalPosition().toPoint()))
        return;
    const double kx = unitsPerPixelX(), ky = unitsPerPixelY();
    Shape1->setGeometry(QRectF(QPointF(TileLeft / kx, TileTop / ky), QPointF(TileRight / kx, TileBottom / ky)).normalized().toRect());
    Shape1->show();
    dragging_ = true;
}

void FaceEditForm::pictureMove(QMouseEvent* e)
{
    if (!dragging_ || !(e->buttons() & Qt::LeftButton))
        return;
    const double kx = unitsPerPixelX(), ky = unitsPerPixelY();
    const float x = float(e->position().x() * kx), y = float(e->position().y() * ky);
    double left, top;
    // With Ctrl held the frame follows the mouse freely, without snapping.
    if (e->modifiers() & Qt::ControlModifier) {
        left = x - dragStartX_ + TileLeft;
        top = y - dragStartY_ + TileTop;
    } else {
        int32_t cx, cy;
        nearestCorner(cx, cy);
        float mx, my;
        movedCorner(x, y, mx, my);
        left = mx - cx + TileLeft;
        top = my - cy + TileTop;
    }
    // Just the frame moves during the drag; the offsets change on release, in pictureUp, which
    // repeats the same calculation.
    Shape1->move(int(std::lround(left / kx)), int(std::lround(top / ky)));
}

void FaceEditForm::pictureUp(QMouseEvent* e)
{
    if (!dragging_)
        return;
    dragging_ = false;
    Shape1->hide();
    const float x = float(e->position().x() * unitsPerPixelX()), y = float(e->position().y() * unitsPerPixelY());
    // A click without movement must not shift the texture, which snapping could otherwise do.
    if (x == dragStartX_ && y == dragStartY_)
        return;
    double dx, dy;
    if (e->modifiers() & Qt::ControlModifier) {
        dx = x - dragStartX_;
        dy = y - dragStartY_;
    } else {
        int32_t cx, cy;
        nearestCorner(cx, cy);
        float mx, my;
        movedCorner(x, y, mx, my);
        dx = mx - cx;
        dy = my - cy;
    }
    // An offset that would leave 16 bits stays.
    if (const auto u = nearest16(editPlane_.TextureOffsetU - dx))
        editPlane_.TextureOffsetU = *u;
    if (const auto v = nearest16(editPlane_.TextureOffsetV - dy))
        editPlane_.TextureOffsetV = *v;
    DrawPlane();
}

// Finds the face edge under the mouse, marks it, and lets the user lay the texture axis along it
// or at right angles to it. Returns true when an edge was hit, even if the menu was dismissed, so
// that pictureDown starts no drag.
bool FaceEditForm::PickAxisEdge(float x, float y, const QPoint& globalPos)
{
    const int n = std::min<int>(std::max<int>(0, editPlane_.VertexMax), int(points_.size()));
    if (n < 2)
        return false;
    int32_t minX, minY, extX, extY;
    bounds(minX, minY, extX, extY);
    const int32_t offX = nearest16((Picture1->scaleWidth - extX) / 2).value_or(0);
    const int32_t offY = nearest16((Picture1->scaleHeight - extY) / 2).value_or(0);
    // Five pixels expressed in units: at 8.54 units per pixel the reach is 43.
    int16_t tol = nearest16(5 * unitsPerPixelX()).value_or(5);
    if (tol < 1)
        tol = 5;
    // From picture units back to the coordinates of points_, undoing the centring of DrawPlane.
    const PlanPoint q{nearest32(double(x) - offX + minX).value_or(0), nearest32(double(y) - offY + minY).value_or(0)};
    // Begins with the last corner, so the closing edge is tested as well.
    PlanPoint prev{points_[n - 1][0], points_[n - 1][1]};
    int hit = -1;
    for (int i = 0; i < n; ++i) {
        const PlanPoint cur{points_[i][0], points_[i][1]};
        if (CommonModule::IsPointOnSegment(q, prev, cur, tol)) {
            hit = i;
            break;
        }
        prev = cur;
    }
    if (hit < 0)
        return false;
    {
        const double kx = unitsPerPixelX(), ky = unitsPerPixelY();
        QPainter p(&Picture1->image);
        p.setPen(QPen(QColor(255, 0, 0), 3));
        const PlanPoint cur{points_[hit][0], points_[hit][1]};
        p.drawLine(QPointF((double(prev.x) - minX + offX) / kx, (double(prev.y) - minY + offY) / ky),
                   QPointF((double(cur.x) - minX + offX) / kx, (double(cur.y) - minY + offY) / ky));
        Picture1->update();
    }
    // Reset before the menu opens: exec returns after it has closed, and a 0 then means nothing
    // was chosen.
    axisAlign_ = 0;
    mnuPopup->exec(globalPos);
    // The edge runs from the corner before the hit one; for corner 0 that is the last corner.
    const int j = hit == 0 ? n - 1 : hit - 1;
    auto vertexAt = [this](int k) { return k <= editPlane_.Vertex.ubound() ? editPlane_.Vertex[k] : -1; };
    const int32_t first = vertexAt(j), second = vertexAt(hit);
    const int32_t last = gTDVertex.ubound();
    if (axisAlign_ == 1 && first >= 0 && second >= 0) {
        // The edge's own vertices become the axis; ProjectPlane copies them into the scratch slots
        // at once.
        editPlane_.TextureSp = first;
        editPlane_.TextureEp = second;
        ProjectPlane();
    } else if (axisAlign_ == 2 && first >= 0 && first <= last && second >= 0 && second <= last) {
        const TDVertex E = gTDVertex[first], F = gTDVertex[second];
        float d[3] = {float(F.X - E.X), float(F.Height - E.Height), float(F.Y - E.Y)};
        const float len = CommonModule::FastHypot3(d[0], d[1], d[2]);
        // An edge of length 0 keeps a zero direction, so both axis ends coincide and ProjectPlane
        // falls back to the horizontal.
        if (len > 0)
            for (float& c : d)
                c /= len;
        const double a = editPlane_.Plane[0], b = editPlane_.Plane[1], c = editPlane_.Plane[2];
        // The normal crossed with the edge: 100 mm across the edge in the plane.
        const TDVertex B{E.X + nearest32(100 * (b * d[2] - c * d[1])).value_or(0),
                         E.Height + nearest32(100 * (c * d[0] - a * d[2])).value_or(0),
                         E.Y + nearest32(100 * (a * d[1] - b * d[0])).value_or(0)};
        // For a wall with normal (0, 0, 1) and an edge along X, the second end lies 100 straight
        // above the first, so the texture axis points upwards. The end is a made-up point, which
        // is why it goes into a scratch slot.
        gTDVertex[axisVertexA_] = E;
        gTDVertex[axisVertexB_] = B;
        editPlane_.TextureSp = axisVertexA_;
        editPlane_.TextureEp = axisVertexB_;
        ProjectPlane();
    }
    // Runs after a dismissed menu as well, to wipe the red mark off the edge.
    DrawPlane();
    return true;
}
