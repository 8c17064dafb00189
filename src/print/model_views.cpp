/*
 * Draws the model's elevations and storey top views into their frames on a sheet. Each view sets
 * the renderer up for flat line drawing, renders into a picture and paints that picture onto the
 * canvas. There are three ways: the printer gets a picture at device size, a magnified bitmap is
 * rendered anew on each call, and the screen reuses a picture while its bit in gViewCacheValid is
 * set. Frames are recomputed before drawing, and the renderer's settings are saved first and put
 * back on exit.
 */
#include "print/model_views.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QImage>

#include "model3d/render/line_views.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "plan/draw/plan_draw_part_attr.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"
#include "platform/io/registry.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/face_display.h"
#include "print/preview/preview_vozur_form.h"
#include "print/view_pictures.h"
#include "sheets/document/sheet_settings.h"

namespace PrinterModule {

// Frames in twips at the sheet scale: 0 to 3 are the four directions, 5 to 7 the storeys.
std::array<ViewFrame, 9> gViewFrames{};
// Model sizes in mm behind the frames; only the four directions are filled here.
std::array<ViewFrame, 9> gViewExtents{};
// One cache bit for each picture number: 0 to 3 elevations, 5 to 7 storeys, 8 to 11 sections.
std::array<int16_t, 17> gViewBits{};
// Goes up by one for each rendering, so a view painted from its cached picture leaves it
// unchanged.
int32_t gSheetViewRenders = 0;

namespace {

constexpr int32_t kPrintLimit = 1024;

int32_t R(double v) { return vb::CLng(v); }

void fillViewBits()
{
    // The bits are distinct, so one picture can be marked valid without the others. They do not
    // follow the index: direction 0 has 4, direction 3 has 1.
    static constexpr int16_t bits[12] = {4, 2, 8, 1, 16, 32, 64, 128, 256, 512, 1024, 2048};
    for (int k = 0; k < 12; ++k)
        gViewBits[size_t(k)] = bits[k];
}

bool modelPresent() { return gModelBuilt != 0 && gTDFaceCount != 0; }

// A step that fails is passed over and the view goes on.
template <typename F>
void step(F&& f)
{
    // Only vb::RuntimeError is held back; other exceptions pass through. Variables the step should
    // have set keep their starting values, so callers give them usable ones.
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

// The model seen from direction q: its width with 100 mm on both sides and
// its height from 0 to the top.
struct Elevation {
    int32_t width = 0, height = 0;
};

Elevation elevationOf(int q)
{
    int32_t minX = 0, minH = 0, minY = 0, maxX = 0, maxH = 0, maxY = 0;
    TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
    if (minX > maxX || minY > maxY)
        return {};   // a model without faces has no extent to frame
    const double x0 = double(minX) - 100, x1 = double(maxX) + 100;
    const double y0 = double(minY) - 100, y1 = double(maxY) + 100;
    // The box is turned about its middle and two opposite corners are projected on the picture's
    // horizontal axis. Direction 0 measures along x, direction 1 along y: a model from 0 to 9000
    // in x is 9200 wide seen from direction 0. One diagonal is enough only because the turns are
    // quarter turns.
    const double cx = R((x0 + x1) / 2), cy = R((y0 + y1) / 2);
    const double a = double((q * 90) % 360) * 3.1415927 / 180.0;
    const int32_t t = R((y0 - cy) * std::sin(a) + (x0 - cx) * std::cos(a));
    const int32_t w = R((y1 - cy) * std::sin(a) + (x1 - cx) * std::cos(a));
    return {std::abs(w - t), maxH};
}

// A storey's room extents widened by a metre on every side.
struct Widened {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double width() const { return std::fabs(maxX - minX); }
    double depth() const { return maxY - minY; }
};

Widened widenedStorey(int i)
{
    // The extents are copied, so the stored ones stay unwidened.
    const StoreyExtent& e = gStoreyExtents[size_t(i)];
    return {double(e.MinX) - 1000, double(e.MinY) - 1000, double(e.MaxX) + 1000, double(e.MaxY) + 1000};
}

// What a view changes in the renderer goes back on every exit, so that a
// perspective or an interior view drawn later looks as it did before. The
// values are put back as they were, without touching the old target (a
// window may have let it go meanwhile).
class RendererStateGuard {
public:
    // A renderer global that a view starts to change needs a member saved here and a line in the
    // destructor.
    RendererStateGuard()
        : target_(gTDTarget), targetWidth_(gTDTargetWidth), targetHeight_(gTDTargetHeight), viewport_(gTDViewport),
          centreX_(gTDScreenCenterX), centreY_(gTDScreenCenterY), viewScale_(gTDViewScale), cameraX_(gTDCameraX),
          cameraH_(gTDCameraHeight), cameraY_(gTDCameraY), yaw_(gTDViewAngle), pitch_(gTDViewPitch),
          eye_(gTDEyeDistance), perspective_(gTDPerspective), parallel_(gTDParallelScale),
          inverse_(gTDParallelInverse), fogOn_(gTDFogOn), fogStart_(gTDFogStart), fogRange_(gTDFogRange),
          lighting_(gTDLightingOn), soft_(gTDSoftShading), whiteFaces_(gRitumenBW), outline_(gTDOutlineMode),
          dibMode_(gTDDibMode), background_(TDModule::GetBackgroundPictureMode()), bandHeight_(gTDBandHeight),
          rowPitch_(gTDRowPitch), rowOffset_(gTDRowOffset), bitmapInfo_(gTDBitmapInfo)
    {
    }
    ~RendererStateGuard()
    {
        gTDTarget = target_;
        gTDTargetWidth = targetWidth_;
        gTDTargetHeight = targetHeight_;
        gTDViewport = viewport_;
        gTDScreenCenterX = centreX_;
        gTDScreenCenterY = centreY_;
        gTDViewScale = viewScale_;
        gTDCameraX = cameraX_;
        gTDCameraHeight = cameraH_;
        gTDCameraY = cameraY_;
        gTDViewAngle = yaw_;
        gTDViewPitch = pitch_;
        gTDEyeDistance = eye_;
        gTDPerspective = perspective_;
        gTDParallelScale = parallel_;
        gTDParallelInverse = inverse_;
        gTDFogOn = fogOn_;
        gTDFogStart = fogStart_;
        gTDFogRange = fogRange_;
        gTDLightingOn = lighting_;
        gTDSoftShading = soft_;
        gRitumenBW = whiteFaces_;
        gTDOutlineMode = outline_;
        gTDDibMode = dibMode_;
        TDModule::SetBackgroundPictureMode(background_);
        gTDBandHeight = bandHeight_;
        gTDRowPitch = rowPitch_;
        gTDRowOffset = rowOffset_;
        gTDBitmapInfo = bitmapInfo_;
    }
    // A copy would put the state back a second time, at a moment of its own.
    RendererStateGuard(const RendererStateGuard&) = delete;
    RendererStateGuard& operator=(const RendererStateGuard&) = delete;

private:
    platform::PictureBox* target_;
    int32_t targetWidth_, targetHeight_;
    TDViewport viewport_;
    int16_t centreX_, centreY_, viewScale_;
    int32_t cameraX_, cameraH_, cameraY_;
    double yaw_, pitch_;
    int32_t eye_;
    int16_t perspective_;
    double parallel_, inverse_;
    int16_t fogOn_;
    int32_t fogStart_, fogRange_;
    int16_t lighting_, soft_, whiteFaces_, outline_, dibMode_, background_;
    int32_t bandHeight_, rowPitch_, rowOffset_;
    TDBitmapInfo bitmapInfo_;
};

// Shows the exterior works again, and every storey's faces, on every exit.
struct FacesShownAfter {
    // Set only by the top view, the one that limits the faces to a storey.
    bool storeys = false;
    ~FacesShownAfter()
    {
        // Each call sits in its own step: a failure of the first does not skip the second, and a
        // RuntimeError leaving a destructor would end the program.
        if (storeys)
            step([] { SetFaceDisplayBits(-1); });
        step([] { CommonVozurModule::ShowWallPartFaces(-1); });
    }
};

// The registry's number, 0 when it is not one.
int32_t settingNumber(const char* key, const char* fallback)
{
    // The fallback applies only when nothing is stored. A stored text such as "abc" gives 0, not
    // the fallback.
    const QString v = vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                                     QString::fromLatin1(fallback));
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    // A number too large for 32 bits also counts as 0.
    try {
        return vb::CLng(d);
    } catch (const vb::RuntimeError&) {
        return 0;
    }
}

struct ViewSettings {
    int16_t depthMode = 0;
    int32_t depthBegin = 0, depthDist = 0;
    int16_t exterior = 0;
};

ViewSettings readSettings()
{
    ViewSettings s;
    // Any number other than 0 switches the option on, kept as -1 in the Visual Basic manner.
    s.depthMode = settingNumber("rDepthMode", "0") != 0 ? -1 : 0;
    s.depthBegin = settingNumber("rDepthBegin", "5000");
    s.depthDist = settingNumber("rDepthDist", "5000");
    s.exterior = settingNumber("DispGaikou3D", "0") != 0 ? -1 : 0;
    return s;
}

// An emptied picture of w x h pixels.
void preparePicture(platform::PictureBox& p, int32_t w, int32_t h)
{
    p.setAutoRedraw(false);
    // The qualified call takes Qt's pixel sizes whatever scale mode the box has. At least one
    // pixel a side is kept, so there is an image to fill.
    p.QWidget::resize(std::max(1, w), std::max(1, h));
    p.setScaleMode(platform::vbPixels);
    p.setAutoRedraw(true);
    p.Image().fill(Qt::white);
}

void renderWhole(int16_t yaw)
{
    // Counted before the call, so a rendering that throws is counted as well.
    ++gSheetViewRenders;
    TDModule::RenderView(yaw, -1);
}

void paintAnd(platform::Canvas& t, const QImage& image, double x, double y, double w, double h)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    // SRCAND leaves the sheet as it is under white pixels and keeps dark lines, so a view does not
    // wipe out what it overlaps. This is why the pictures are filled with white.
    t.PaintPicture(image, x, y, w, h, {}, {}, {}, {}, platform::SRCAND);
}

void groundLine(platform::Canvas& t, const ViewFrame& f)
{
    // The canvas's pen is put back after the line, since later drawing on the sheet uses it.
    const int width = t.DrawWidth(), style = t.DrawStyle();
    // 20 units of the target's own scale, but not less than one pixel.
    t.setDrawWidth(std::max(1, int(vb::CLng(t.ScaleX(20, t.ScaleMode(), platform::vbPixels)))));
    t.setDrawStyle(0);
    // The frame's lower edge stands for height 0, because elevations are framed from 0 to the
    // model's top.
    t.Line(f.X1, f.Y2, f.X2, f.Y2, 0);
    t.setDrawWidth(width);
    t.setDrawStyle(style);
}

// The frame's size in the target's device pixels, at most 1024 a side.
void printedSize(platform::Canvas& t, const ViewFrame& f, int32_t& w, int32_t& h)
{
    // Frames are in twips, 1440 to the inch: at 600 dots per inch a frame 1440 wide gives 600
    // pixels.
    w = R(t.ScaleX(f.X2 - f.X1, platform::vbTwips, platform::vbPixels));
    h = R(t.ScaleY(f.Y2 - f.Y1, platform::vbTwips, platform::vbPixels));
    FitPrintPictureSize(w, h);
}

// Renders into the work picture, paints it into the frame and empties it.
template <typename Render>
void printed(platform::Canvas& t, const ViewFrame& f, Render&& render)
{
    int32_t w = 0, h = 0;
    printedSize(t, f, w, h);
    // An empty frame has nothing to show, and both its width and the sheet scale are divisors
    // below.
    if (w <= 0 || h <= 0 || f.X2 == f.X1 || gRitumenScale == 0)
        return;
    platform::PictureBox& work = WorkPicture();
    preparePicture(work, w, h);
    // Shrinks the work picture to one pixel on every way out, a throw from the renderer included.
    struct Emptied {
        platform::PictureBox& p;
        ~Emptied() { preparePicture(p, 1, 1); }
    } emptied{work};
    const int16_t background = SetUpLineDrawing(work);
    // Pixels per mm, taken from the size after the limit so that the model still fills the
    // picture. With gRitumenScale 1000 a width of 9200 mm is a frame of 5216 twips; 1024 pixels
    // for it give about 0.111 pixels per mm.
    render(double(w) * 567.0 / double(gRitumenScale) / double(f.X2 - f.X1));
    TDModule::SetBackgroundPictureMode(background);
    paintAnd(t, work.Image(), f.X1, f.Y1, f.X2 - f.X1, f.Y2 - f.Y1);
}

double screenTwips() { return double(platform::screenTwipsPerPixelX()); }

// Pixels of the screen picture of a length in mm at 1/100 (times m).
int32_t screenPixels(double mm, double m) { return int32_t(R(mm / (1000.0 / 567.0) * m) / screenTwips()); }

} // namespace

bool ResetViewBits()
{
    // Needs no model, and the result is the same on every call.
    fillViewBits();
    return false;
}

bool ResetViewBitsAndCamera()
{
    fillViewBits();
    // The bits are filled even without a model; the result tells whether there was one to frame.
    if (!modelPresent())
        return false;
    ComputeViewFrames();
    return true;
}

void ComputeViewFrames()
{
    if (!modelPresent() || gRitumenScale == 0)
        return;
    // Model mm per twip of paper. With gRitumenScale 1000 it is about 1.764, so 9200 mm become
    // 5216 twips.
    const double s = double(gRitumenScale) / 567.0;
    for (int q = 0; q < 4; ++q) {
        const Elevation e = elevationOf(q);
        gViewExtents[size_t(q)] = {0, 0, e.width, e.height};
        ViewFrame& f = gViewFrames[size_t(q)];
        // Only the far corner is set: an elevation's frame keeps the position it has.
        f.X2 = f.X1 + R(e.width / s);
        f.Y2 = f.Y1 + R(e.height / s);
    }
    // A copy is widened: the plan views read the storey extents as they are.
    for (int i = 0; i < 3; ++i) {
        // A storey without rooms keeps its old frame, as its extents mean nothing.
        if (!((gStoreyRoomMask >> i) & 1))
            continue;
        const Widened w = widenedStorey(i);
        ViewFrame& f = gViewFrames[size_t(i + 5)];
        // The frame begins a metre before the origin, matching the widened extents: -567 twips
        // with gRitumenScale 1000.
        f.X1 = R(-1000 / s);
        f.Y1 = R(-1000 / s);
        f.X2 = f.X1 + R(w.width() / s);
        f.Y2 = f.Y1 + R(w.depth() / s);
    }
}

int16_t SetUpLineDrawing(platform::PictureBox& target)
{
    gTDDibMode = 0;
    TDModule::SetPerspectiveMode(0);
    TDModule::SetLightingEnabled(0);
    TDModule::SetWhiteFaceMode(-1);
    TDModule::SetSoftShading(0);
    // The former mode is handed back and the caller sets it again after rendering. The other
    // switches go back through RendererStateGuard, so a caller needs one in place.
    const int16_t background = TDModule::SetBackgroundPictureMode(0);
    TDModule::SetViewTarget(&target);
    return background;
}

void FitPrintPictureSize(int32_t& w, int32_t& h)
{
    PreviewVozurForm::CapRenderSize(w, h, kPrintLimit);
}

void Draw3DView(platform::Canvas& t, int16_t direction, bool section)
{
    if (direction < 0 || direction > 3)
        return;
    // Destroyed in reverse order: the faces are shown again first, then the renderer's state goes
    // back.
    RendererStateGuard keep;
    FacesShownAfter shown;
    // Done for each drawing, so a changed model or sheet scale shows in the frame at once.
    step([] { ResetViewBitsAndCamera(); });
    gTDDibMode = 0;
    gTDViewPitch = 0;
    ViewSettings st;
    step([&] { st = readSettings(); });
    // A section has its own picture and cache bit, so it never passes for the elevation of that
    // direction. The frame is shared by both.
    const int k = section ? direction + 8 : direction;
    step([&] { CommonVozurModule::ShowWallPartFaces(st.exterior); });
    step([] {
        TDModule::SetMarkTypeVisible(40, 0);
        TDModule::SetMarkTypeVisible(21, gTDNoDrawMune != 0 ? 0 : -1);
        TDModule::SetMarkTypeVisible(47, 0);
    });
    step([&] { TDModule::SetFogParams(st.depthMode, st.depthBegin, st.depthDist); });

    const int16_t yaw = int16_t((direction * 90) % 360);
    Elevation e;
    step([&] { e = elevationOf(direction); });
    // The eye stands at half height and looks level, which puts the model in the picture's
    // vertical middle: a height of 8000 gives 4000.
    const int32_t eye = R(e.height / 2.0);
    ViewFrame& f = gViewFrames[size_t(direction)];
    const int16_t bit = gViewBits[size_t(k)];

    if (t.isPrinter()) {
        step([&] {
            printed(t, f, [&](double scale) {
                TDModule::CenterViewOnModel();
                TDModule::SetParallelScale(scale);
                TDModule::SetEyeHeight(eye);
                gTDViewPitch = 0;
                renderWhole(yaw);
            });
        });
    } else if (gBitmapMag > 0) {
        const double m = gBitmapMag;
        step([&] {
            platform::PictureBox& p = ViewPicture(k);
            preparePicture(p, screenPixels(e.width, m), screenPixels(e.height, m));
            const int16_t background = SetUpLineDrawing(p);
            // Pixels per mm at the same scale as screenPixels, so model and picture agree in size:
            // 0.0378 * m at 15 twips per pixel.
            TDModule::SetParallelScale(567.0 / 1000.0 / screenTwips() * m);
            TDModule::SetEyeHeight(eye);
            gTDViewPitch = 0;
            // Counted here because this way does not go through renderWhole.
            ++gSheetViewRenders;
            TDModule::RenderOrDrawView(yaw, 0);
            TDModule::SetBackgroundPictureMode(background);
            paintAnd(t, p.Image(), f.X1, f.Y1, m + f.X2 - f.X1, m + f.Y2 - f.Y1);
        });
    } else {
        if (!(gViewCacheValid & bit))
            step([&] {
                platform::PictureBox& p = ViewPicture(k);
                // One mm more on each side length than the model needs; the frame set below gets
                // the same addition, so picture and frame keep one scale.
                preparePicture(p, screenPixels(e.width + 1, 1), screenPixels(e.height + 1, 1));
                const int16_t background = SetUpLineDrawing(p);
                TDModule::CenterViewOnModel();
                TDModule::SetParallelScale(567.0 / 1000.0 / screenTwips());
                TDModule::SetEyeHeight(eye);
                gTDViewPitch = 0;
                renderWhole(yaw);
                TDModule::SetBackgroundPictureMode(background);
                if (gRitumenScale != 0) {
                    const double s = double(gRitumenScale) / 567.0;
                    f = {0, 0, R((e.width + 1) / s), R((e.height + 1) / s)};
                }
                // Marked valid as the last act: a throw earlier in the step leaves the bit clear,
                // and the next drawing renders again.
                gViewCacheValid = int16_t(gViewCacheValid | bit);
            });
        step([&] { paintAnd(t, ViewPicture(k).Image(), f.X1, f.Y1, f.X2 - f.X1 + 1, f.Y2 - f.Y1 + 1); });
    }
    // Drawn for all three ways, and on its own even when the picture failed. A top view has no
    // such line.
    step([&] { groundLine(t, f); });
}

void Draw3DViewWithMarks(platform::Canvas& t, int16_t storeyIndex)
{
    if (storeyIndex < 0 || storeyIndex > 2)
        return;
    RendererStateGuard keep;
    FacesShownAfter shown;
    step([] { ResetViewBitsAndCamera(); });
    // A storey without rooms has no extents to look at.
    if (!((gStoreyRoomMask >> storeyIndex) & 1))
        return;
    // Builds the interior once when there is none yet; a failure is passed over and the view shows
    // the model as it stands.
    step([] {
        auto driver = std::make_shared<TDClass>();
        if (driver->IsExistNaikan() != 0)
            return;
        // No event handler: no progress window shows.
        SetTDClass(driver);
        platform::setScreenMousePointer(11);
        // Pending events are handled now, because the build below keeps this thread busy.
        QCoreApplication::processEvents();
        struct Pointer {
            ~Pointer() { platform::setScreenMousePointer(0); }
        } pointer;
        driver->MakeNaikan();
    });
    gTDDibMode = 0;
    gTDViewPitch = 0;
    ViewSettings st;
    step([&] { st = readSettings(); });
    const int k = storeyIndex + 5;
    // Set before the call, so the faces are shown again even when the call fails halfway.
    shown.storeys = true;
    step([&] { SetFaceDisplayBits(storeyIndex); });
    step([&] { TDModule::SetFogParams(st.depthMode, st.depthBegin, st.depthDist); });

    const Widened w = widenedStorey(storeyIndex);
    // The widening is equal on both sides, so this is also the middle of the unwidened storey.
    const int32_t cx = R((w.minX + w.maxX) / 2), cy = R((w.minY + w.maxY) / 2);
    // Stays 0 when the bounds cannot be read. The projection is parallel, so the camera's height
    // does not change the size of the picture.
    int32_t halfHeight = 0;
    step([&] {
        int32_t minX = 0, minH = 0, minY = 0, maxX = 0, maxH = 0, maxY = 0;
        TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
        halfHeight = maxH / 2;
    });
    ViewFrame& f = gViewFrames[size_t(k)];
    const int16_t bit = gViewBits[size_t(k)];
    // Straight down over the storey's middle.
    const auto aim = [&](double scale, int32_t height) {
        // Must run after SetUpLineDrawing, which chooses the picture that is rendered into.
        TDModule::SetCameraPosition(cx, height, cy);
        TDModule::SetParallelScale(scale);
        gTDViewPitch = 3.1415927 / 2;
        renderWhole(0);
    };

    if (t.isPrinter()) {
        step([&] { printed(t, f, [&](double scale) { aim(scale, halfHeight); }); });
    } else if (gBitmapMag > 0) {
        const double m = gBitmapMag;
        step([&] {
            platform::PictureBox& p = ViewPicture(k);
            preparePicture(p, screenPixels(w.width(), m), screenPixels(w.depth(), m));
            const int16_t background = SetUpLineDrawing(p);
            aim(567.0 / 1000.0 / screenTwips() * m, halfHeight);
            TDModule::SetBackgroundPictureMode(background);
            paintAnd(t, p.Image(), f.X1, f.Y1, m + f.X2 - f.X1, m + f.Y2 - f.Y1);
        });
    } else {
        // Storey 0 is picture 5 with bit 32. As with the elevations, the bit is set only after a
        // complete rendering.
        if (!(gViewCacheValid & bit))
            step([&] {
                platform::PictureBox& p = ViewPicture(k);
                preparePicture(p, screenPixels(w.width() + 1, 1), screenPixels(w.depth() + 1, 1));
                const int16_t background = SetUpLineDrawing(p);
                aim(567.0 / 1000.0 / screenTwips(), 0);
                TDModule::SetBackgroundPictureMode(background);
                if (gRitumenScale != 0) {
                    const double s = double(gRitumenScale) / 567.0;
                    // The same origin as in ComputeViewFrames, with one mm added to width and
                    // depth to match the picture.
                    const int32_t x1 = R(-1000 / s), y1 = R(-1000 / s);
                    f = {x1, y1, x1 + R((w.width() + 1) / s), y1 + R((w.depth() + 1) / s)};
                }
                gViewCacheValid = int16_t(gViewCacheValid | bit);
            });
        step([&] { paintAnd(t, ViewPicture(k).Image(), f.X1, f.Y1, f.X2 - f.X1 + 1, f.Y2 - f.Y1 + 1); });
    }
}

} // namespace PrinterModule
