// The perspective window's tool bars and their panes: the plan pane of the
// interior view, the rendering switches, the main tool bar, the navigation
// pads, the wheel, the turning timer and the camera film's buttons.
#include "views/pers_form.h"

#include <cmath>
#include <cstdint>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_select.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/render_values.h"
#include "model3d/store/texture_mipmaps.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/storey_extents.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "print/plan_views.h"
#include "print/view_pictures.h"
#include "sheets/document/sheet_settings.h"
#include "views/view_settei_form.h"

// Holds the user's shadow choice, set only by the "kage" switch in this code. The drawing flag
// gTDDropShadow is cleared by tool bar and film clicks, and the turning timer reloads it from here
// for each of its draws.
int16_t gDropShadow = 0;

namespace {


// A key the bar does not have reads as not pressed, so callers need no check of their own.
bool isPressed(const platform::Toolbar* bar, const QString& key)
{
    const platform::ToolbarButton* b = bar->findButton(key);
    return b && b->Value() == platform::tbrPressed;
}

// A missing key is passed over silently, which lets callers name buttons without first asking
// whether the bar has them.
void setPressed(platform::Toolbar* bar, const QString& key, bool on)
{
    if (platform::ToolbarButton* b = bar->findButton(key))
        b->setValue(on ? platform::tbrPressed : platform::tbrUnpressed);
}

// Visibility and enabling change together, so a hidden button is also a disabled one.
void showButton(platform::Toolbar* bar, const char* key, bool on)
{
    if (platform::ToolbarButton* b = bar->findButton(QString::fromLatin1(key))) {
        b->setVisible(on);
        b->setEnabled(on);
    }
}

// True is -1, VB's value with all bits set, because the int16_t switches written here follow that
// convention.
int16_t truthOf(bool on) { return on ? int16_t(-1) : int16_t(0); }

// VB's integer division of two reals: both rounded first, the quotient
// truncated.
int64_t idiv(double a, double b)
{
    // Under the default rounding mode halves go to the even neighbour, so the result can differ
    // from a plain division: idiv(7.5, 2.5) is 8 / 2 = 4, not 3. The final truncation is towards
    // zero, so idiv(-7, 2) gives -3.
    const double ra = std::nearbyint(a), rb = std::nearbyint(b);
    // The divisor is tested after rounding, so 0.4 counts as zero and throws. SetPlanPaneArea
    // relies on the exception when its canvas has no width or height.
    if (rb == 0 || !std::isfinite(ra) || !std::isfinite(rb))
        throw std::domain_error("division");
    return int64_t(std::trunc(ra / rb));
}

// The sheet and plan drawing switches the pane changes, put back on leaving.
struct SavedPlanOptions {
    // The initialisers copy the globals at the moment the object is created, so it must be
    // declared before the first switch is changed. A switch newly overridden in DrawPlanPane needs
    // a copy here and a line in the destructor, or the change leaks into the sheets.
    int16_t kai = gDispKai, ritumen = gDispRitumen, yanesen = gYanesen, sunpou = gDispSunpou,
            toorisin = gDispToorisin, grid = gYoushiGridDisp, yuka = gDispYukamoyou, tatami = gDispTatamimoyou,
            white = gDispYokaWhite, planYuka = DispYukamoyou, planTatami = DispTatamimoyou,
            planWhite = DispYokaWhite;
    int32_t scale = gPlanScale;
    double vx = gViewScaleX, vy = gViewScaleY;
    // Running as a destructor, the restore also happens when the scope is left by an exception.
    ~SavedPlanOptions()
    {
        gDispKai = kai, gDispRitumen = ritumen, gYanesen = yanesen, gDispSunpou = sunpou;
        gDispToorisin = toorisin, gYoushiGridDisp = grid, gDispYukamoyou = yuka, gDispTatamimoyou = tatami;
        gDispYokaWhite = white, DispYukamoyou = planYuka, DispTatamimoyou = planTatami, DispYokaWhite = planWhite;
        gPlanScale = scale, gViewScaleX = vx, gViewScaleY = vy;
    }
};

} // namespace

// ---- design of the bars --------------------------------------------------------------

void PersForm::BuildPaneControls()
{
    // This parent is never shown here, so the bar and the command buttons under it exist with
    // their handlers but take no place in the window.
    auto* hidden = new QWidget(this);
    hidden->hide();
    Toolbar5 = new platform::Toolbar(hidden);
    for (auto [k, tip] : {std::pair{"rot", "回転"}, {"stop", "停止"}, {"rec", "登録"}})
        Toolbar5->AddButton(QString::fromLatin1(k), {}, platform::tbrButtonGroup)
            .setToolTipText(QString::fromUtf8(tip));
    setPressed(Toolbar5, QStringLiteral("stop"), true);
    // The loop index is both the control's index and the handler's argument; the handlers read it
    // as a direction.
    for (int i = 0; i < 4; ++i) {
        SSCommand2[i] = new platform::SSCommand(hidden);
        SSCommand2[i]->setIndex(i);
        SSCommand2[i]->Click = [this, i] { OnSSCommand2Click(i); };
        SSCommand3[i] = new platform::SSCommand(hidden);
        SSCommand3[i]->setIndex(i);
        SSCommand3[i]->Click = [this, i] { OnSSCommand3Click(i); };
    }
    // Nothing starts the turning timer; its step is there for a switch of
    // its own.
    Timer1 = new platform::Timer(this);
    Timer1->setEnabled(false);
    Timer1->TimerEvent = [this] { OnTimer1Timer(); };

    // The scroll bars count in half plan units, since their handlers double the value. A small
    // step of 100 therefore moves the plan by 200 units and a large one by 2000.
    VScroll2->setSmallChange(100);
    VScroll2->setLargeChange(1000);
    HScroll1->setSmallChange(100);
    HScroll1->setLargeChange(1000);
    HScroll1->Change = [this] { OnHScroll1Change(); };
    VScroll2->Change = [this] { OnVScroll2Change(); };
    Picture3->onResize = [this] { OnPicture3Resize(); };
    VScroll1->setSmallChange(50);
    VScroll1->setLargeChange(150);
    // Change and Scroll both redraw the film, so it can follow the thumb while it is dragged as
    // well as when it settles.
    VScroll1->Change = [this] { DrawFilm(); };
    VScroll1->Scroll = [this] { DrawFilm(); };

    Toolbar3->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar3ButtonClick(b); };
    Toolbar4->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar4ButtonClick(b); };
    Toolbar8->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar8ButtonClick(b); };
    Toolbar9->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar9ButtonClick(b); };
    // Only the user's clicks act: code presses these ribbons to show state.
    for (int i = 0; i < int(SSRibbon8.size()); ++i)
        QObject::connect(SSRibbon8[i], &QAbstractButton::clicked, this,
                         [this, i] { OnSSRibbon8Click(i, SSRibbon8[i]->Value() ? -1 : 0); });
    // Here and in the loops around it the ribbon's state is turned into -1 or 0 before the call,
    // so the handlers receive VB truth values.
    for (int i = 0; i < int(SSRibbon6.size()); ++i)
        QObject::connect(SSRibbon6[i], &QAbstractButton::clicked, this,
                         [this, i] { OnSSRibbon6Click(i, SSRibbon6[i]->Value() ? -1 : 0); });
    for (int i = 0; i < int(SSRibbon7.size()); ++i)
        QObject::connect(SSRibbon7[i], &QAbstractButton::clicked, this,
                         [this, i] { OnSSRibbon7Click(i, SSRibbon7[i]->Value() ? -1 : 0); });
    for (int i = 0; i < int(SSRibbon1.size()); ++i)
        QObject::connect(SSRibbon1[i], &QAbstractButton::clicked, this,
                         [this, i] { OnSSRibbon1Click(i, SSRibbon1[i]->Value() ? -1 : 0); });
    QObject::connect(SSRibbon4, &QAbstractButton::clicked, this, [this] { OnSSRibbon4Click(SSRibbon4->Value()); });
    QObject::connect(SSRibbon5, &QAbstractButton::clicked, this, [this] { OnSSRibbon5Click(SSRibbon5->Value()); });
    // The ribbons share one group, so at most one is down, and the all-up setting lets the user
    // release the last one.
    for (platform::SSRibbon* r : SSRibbon1) {
        r->setGroupNumber(2);
        r->setGroupAllowAllUp(true);
    }
    // The pane is off when the window opens.
    for (const char* k : {"FitDisp", "ZoomIn", "ZoomOut"})
        showButton(Toolbar3, k, false);
    for (const char* k : {"sep", "fit", "zoomin", "zoomout"})
        showButton(Toolbar9, k, false);
    // Ribbons 4 to 6 are fit, zoom in and zoom out, as the key table in OnSSRibbon8Click orders
    // them. HeimenMode enables them when the plan appears.
    for (int i = 4; i <= 6; ++i)
        SSRibbon8[i]->setEnabled(false);
}

// ---- plan pane -------------------------------------------------------------------------

void PersForm::HeimenMode(bool on)
{
    // The plan and the 3D picture take turns in the same pane. No separate flag is kept: other
    // methods learn which is shown by comparing the control of "Pane F" with Picture3.
    if (on) {
        // DrawPlanPane refuses to draw while this count is below zero, so the pane starts from a
        // count that lets it draw.
        mPlanPaneLock = 0;
        SSSplitter1->setPaneControl(QStringLiteral("Pane F"), Picture3);
        Picture3->show();
    } else {
        SSSplitter1->setPaneControl(QStringLiteral("Pane F"), Picture1);
        Picture1->show();
    }
    for (const char* k : {"FitDisp", "ZoomIn", "ZoomOut"})
        showButton(Toolbar3, k, on);
    for (const char* k : {"sep", "fit", "zoomin", "zoomout"})
        showButton(Toolbar9, k, on);
    for (int i = 4; i <= 6; ++i) {
        SSRibbon8[i]->setVisible(on);
        SSRibbon8[i]->setEnabled(on);
    }
    // The main tool bar works on the 3D picture, so it is disabled for as long as the plan covers
    // it.
    Toolbar1->setEnabled(!on);
}

// The exterior and bird's-eye views show the 3D picture.
void PersForm::LeavePlanPane()
{
    // With the 3D picture already in place nothing is touched, so this may be called on every
    // change of mode.
    if (SSSplitter1->PaneControl(QStringLiteral("Pane F")) != Picture3)
        return;
    // Three buttons show the same state, on the visible bar, the hidden bar and the ribbon. All
    // are released by hand because HeimenMode does not set them.
    setPressed(Toolbar9, QStringLiteral("heimen"), false);
    setPressed(Toolbar3, QStringLiteral("Heimen"), false);
    SSRibbon8[0]->setValue(false);
    HeimenMode(false);
}

void PersForm::OnPicture3Resize()
{
    // The bars lie along the right and bottom edges and the canvas gets the rest: a 400 by 300
    // pane with bars 16 thick leaves 384 by 284. The lower limit of 0 keeps the sizes from going
    // negative in a pane thinner than its bars.
    const int w = Picture3->width(), h = Picture3->height();
    const int sw = VScroll2->sizeHint().width(), sh = HScroll1->sizeHint().height();
    VScroll2->setGeometry(std::max(0, w - sw), 0, sw, std::max(0, h - sh));
    HScroll1->setGeometry(0, std::max(0, h - sh), std::max(0, w - sw), sh);
    Picture4->setGeometry(0, 0, std::max(0, w - sw), std::max(0, h - sh));
}

void PersForm::FitPlanPane()
{
    {
        // Measuring the rooms must not change the sheets' plan scale.
        const int32_t scale = gPlanScale;
        PrinterModule::CalcStoreyExtents();
        gPlanScale = scale;
    }
    // Only storeys 1 to 3 have a plan here; any other number falls back to storey 1, as it does in
    // DrawPlanPane, so the extents and the drawing belong to the same storey.
    const int16_t s = mFloor >= 1 && mFloor <= 3 ? mFloor : 1;
    const StoreyExtent& e = gStoreyExtents[size_t(s - 1)];
    mStoreyBox = {e.MinX, e.MinY, e.MaxX, e.MaxY};
    // The margin is added in 64 bits and then limited, so extents close to the int32 range cannot
    // overflow.
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // A margin of 1000 plan units is left on each side of the rooms. SetPlanPaneArea then picks
    // the scale and centres the area.
    SetPlanPaneArea(Picture4, clamp32(int64_t(e.MinX) - 1000), clamp32(int64_t(e.MinY) - 1000),
                    clamp32(int64_t(e.MaxX) + 1000), clamp32(int64_t(e.MaxY) + 1000));
    // The scale was set with drawing locked, so the plan must be drawn explicitly afterwards.
    DrawPlanPane(Picture4);
}

void PersForm::ZoomPlanPane(bool in)
{
    // The current window is moved inwards or outwards by the same amount on both sides, so its
    // centre stays put. From 0 to 10000, zooming in gives 1000 to 9000 and zooming out gives -2000
    // to 12000. On a canvas 500 pixels wide, 20 units per pixel become 16 or 28.
    const double w = Picture4->ScaleWidth(), h = Picture4->ScaleHeight();
    const double l = Picture4->ScaleLeft(), t = Picture4->ScaleTop();
    const double dx = std::nearbyint(w / (in ? 10 : 5)), dy = std::nearbyint(h / (in ? 10 : 5));
    const double s = in ? 1 : -1;
    const double px = l + s * dx, py = t + s * dy;
    const double qx = px + w - 2 * s * dx, qy = py + h - 2 * s * dy;
    // The limit is applied while the value is still a double, because converting an out-of-range
    // double to int32_t is undefined.
    auto to32 = [](double v) { return int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0)); };
    SetPlanPaneArea(Picture4, to32(px), to32(py), to32(qx), to32(qy));
    DrawPlanPane(Picture4);
}

// Turns a wanted area into a whole number of plan units per pixel, equal on both axes, and centres
// the area in the canvas. The area is a request: the scale limits and the canvas shape decide what
// is really shown.
void PersForm::SetPlanPaneArea(platform::PictureBox* picture, int32_t px, int32_t py, int32_t qx, int32_t qy)
{
    // A canvas of no size or an empty storey's extents leave the scale as it is.
    try {
        const int cw = picture->width(), ch = picture->height();
        // The axis needing more units per pixel wins. An area of 20000 by 12000 on 500 by 400
        // pixels needs 40 and 30, so f is 40. A canvas side of 0 throws here, before anything has
        // been changed.
        int64_t f = std::max(idiv(double(qx) - px, cw), idiv(double(qy) - py, ch));
        // The limits 6 and 48 are the same ones UpdatePlanZoomButtons tests; change them together.
        f = std::clamp<int64_t>(f, 6, 48);
        UpdatePlanZoomButtons(int32_t(f));
        const double sw = double(f) * cw, sh = double(f) * ch;
        // Half of what is left over goes to each side. For y from 0 to 12000 with a window 16000
        // high, top is (12000 - 16000) / 2 = -2000.
        const int64_t left = idiv(double(px) + qx - sw, 2), top = idiv(double(py) + qy - sh, 2);
        // Setting the scroll bars can run their Change handlers, each of which ends in
        // DrawPlanPane. The negative count holds those draws back until scale and origin are all
        // in place.
        --mPlanPaneLock;
        // Gives the count back on every way out, including an exception from one of the setters,
        // which would otherwise leave the pane unable to draw.
        struct Raise {
            int16_t& lock;
            ~Raise() { ++lock; }
        } raise{mPlanPaneLock};
        picture->setScaleWidth(sw);
        picture->setScaleHeight(sh);
        picture->setScaleLeft(double(left));
        picture->setScaleTop(double(top));
        // The bars store half the coordinate, so the handlers' doubling leads back to it. The
        // value is limited to the bar's own range first.
        HScroll1->setValue(int(std::clamp<int64_t>(idiv(double(left), 2), HScroll1->Min(), HScroll1->Max())));
        VScroll2->setValue(int(std::clamp<int64_t>(idiv(double(top), 2), VScroll2->Min(), VScroll2->Max())));
    } catch (...) {
    }
}

void PersForm::UpdatePlanZoomButtons(int32_t f)
{
    // At 48 units per pixel the plan cannot get smaller and at 6 it cannot get larger, so the
    // button for that direction is disabled.
    Toolbar3->Buttons(QStringLiteral("ZoomOut")).setEnabled(f < 48);
    Toolbar3->Buttons(QStringLiteral("ZoomIn")).setEnabled(f > 6);
    // The visible bars follow the stored state while the pane is shown.
    const bool shown = SSSplitter1->PaneControl(QStringLiteral("Pane F")) == Picture3;
    Toolbar9->Buttons(QStringLiteral("zoomout")).setEnabled(shown && f < 48);
    Toolbar9->Buttons(QStringLiteral("zoomin")).setEnabled(shown && f > 6);
    // Ribbon 6 is zoom out and ribbon 5 zoom in, the reverse of the order of these two lines.
    SSRibbon8[6]->setEnabled(shown && f < 48);
    SSRibbon8[5]->setEnabled(shown && f > 6);
}

void PersForm::OnHScroll1Change()
{
    // The lock is a count, not a flag. When SetPlanPaneArea moves the bar, the count goes from -1
    // to -2 and back to -1, so the draw below is still skipped; on a user's scroll it returns to 0
    // and the plan is drawn once.
    --mPlanPaneLock;
    Picture4->setScaleLeft(2.0 * HScroll1->Value());
    ++mPlanPaneLock;
    DrawPlanPane(Picture4);
}

void PersForm::OnVScroll2Change()
{
    // Same locking as for the horizontal bar.
    --mPlanPaneLock;
    Picture4->setScaleTop(2.0 * VScroll2->Value());
    ++mPlanPaneLock;
    DrawPlanPane(Picture4);
}

void PersForm::DrawPlanPane(platform::PictureBox* picture)
{
    // A negative count means that the scale or origin is being changed; whoever took the lock is
    // responsible for the draw that follows.
    if (mPlanPaneLock < 0 || !picture)
        return;
    picture->Cls();
    const double sw = picture->ScaleWidth(), sh = picture->ScaleHeight();
    // The scale is divided by the pixel size below, and a window of no extent has nothing to show,
    // so the picture is left cleared.
    if (!(sw != 0 && sh != 0) || picture->width() <= 0 || picture->height() <= 0)
        return;
    {
        // The inner block ends before the camera mark is drawn, so the sheets' own settings are
        // back by then, even if the plan drawing fails.
        SavedPlanOptions saved;
        gDispSunpou = 0;
        gDispToorisin = 0;
        // The floor and tatami pattern switches exist twice, once for the sheets and once for the
        // plan. Both copies are set so that they agree during this drawing.
        gDispYukamoyou = 1, DispYukamoyou = 1;
        gDispTatamimoyou = 1, DispTatamimoyou = 1;
        gDispYokaWhite = 0, DispYokaWhite = 0;
        gYoushiGridDisp = 0;
        gPlanScale = 1000;
        // The plan drawing counts its scale in millimetres per pixel.
        gViewScaleX = sw / picture->width();
        gViewScaleY = sh / picture->height();
        // Layer 0 is the ordinary storey. After one of the "s" buttons it is 2 for s05F and 1 for
        // the others, matching the layer column in SetEyeExtraLayer.
        int16_t layer = 0;
        if (mPlanStoreyS)
            layer = isPressed(Toolbar3, QStringLiteral("s05F")) ? 2 : 1;
        // Pens keep their pixel width whatever the zoom.
        const float ratio = float(gViewScaleX * 567.0 / (1000.0 * platform::kTwipsPerPixel));
        // mFloor counts from 1 while DrawPlan takes the storey from 0, hence the subtraction in
        // the call.
        const int16_t storey = mFloor >= 1 && mFloor <= 3 ? mFloor : 1;
        // A failure in the plan drawing is dropped here, so the camera mark is still drawn over
        // whatever was finished.
        try {
            PrinterModule::DrawPlan(*picture, int16_t(storey - 1), ratio, layer);
        } catch (...) {
        }
    }
    int32_t x = 0, h = 0, y = 0;
    TDModule::GetCameraPosition(x, h, y);
    // The plan is drawn on this same picture and may leave another pen style or mode behind, so
    // both are set again before the mark.
    picture->setDrawStyle(0);
    picture->setDrawMode(13);
    picture->Circle(x, y, 200, 255);
    // The viewing direction and the edges of the field of view are drawn only in walk mode;
    // otherwise the circle alone marks the camera.
    if (mWalkMode != 0) {
        const double a = TDModule::GetViewAngle();
        const double s = TDModule::GetViewScale(), v = TDModule::GetViewportWidth();
        // Half the horizontal field of view follows from half the viewport width over the view
        // scale. A viewport twice as wide as the scale gives atan2(1, 1), that is 45 degrees to
        // each side.
        const double half = std::atan2(v / 2, s);   // angle between (0, S) and (V / 2, S)
        const struct {
            double th;
            int64_t colour;
        } lines[3] = {{a, 255}, {a + half, 0xFF0000}, {a - half, 0xFF0000}};
        // Angle 0 points towards smaller y and a quarter turn towards larger x, hence the sine on
        // x and the subtracted cosine on y.
        for (const auto& l : lines)
            picture->Line(x, y, x + 50000 * std::sin(l.th), y - 50000 * std::cos(l.th), l.colour);
    }
    picture->Refresh();
}

// The storey buttons of the sub-bar and of the hidden bar.
void PersForm::SetEyeStorey(int16_t storey)
{
    // mFloor also chooses the storey that FitPlanPane measures and DrawPlanPane draws, so the eye
    // and the plan change together.
    mFloor = storey;
    // Storey 1 has a fixed eye height. The others stand 1500 above their base level: a level of
    // 3000 gives 4500.
    const int32_t height = storey == 1 ? 1605 : CommonETCModule::GetStoreyBaseLevel(storey) + 1500;
    TDModule::SetEyeHeight(height);
}

void PersForm::SetEyeExtraLayer(const QString& key)
{
    struct Row {
        const char* key;
        int16_t storey, layer;
        int32_t add;
    };
    // Each row ties a button key to its storey, the layer within it and the height to add. Two
    // keys lead to storey 1, told apart by the layer. A key not in the table changes nothing.
    static const Row rows[4] = {{"s05F", 1, 2, 1500}, {"s1F", 1, 1, 1500}, {"s2F", 2, 1, 1605}, {"s3F", 3, 1, 1605}};
    for (const Row& r : rows)
        if (key == QLatin1String(r.key)) {
            mFloor = r.storey;
            mPlanStoreyS = true;
            // The eye height is the layer's table value plus the storey's base level plus the
            // row's addition. For s2F with a value of 400 and a base of 3000 that is 400 + 3000 +
            // 1605 = 5005. The sum is formed in 64 bits and narrowed last.
            TDModule::SetEyeHeight(int32_t(int64_t(FileIOModule::GetStoreyTableValue(r.storey, r.layer))
                                           + CommonETCModule::GetStoreyBaseLevel(r.storey) + r.add));
        }
}

// The common end of the visible bar, the hidden bar and the ribbons, which all translate their
// buttons to these keys. "fit" has no branch of its own: it falls through to FitPlanPane below.
void PersForm::PlanPaneClick(const QString& key, bool pressed)
{
    // A running render is asked to stop before the view it works from is changed.
    TDModule::RequestRenderAbort();
    RestoreView0();
    bool zoom = false;
    if (key == QLatin1String("heimen")) {
        if (!pressed)
            Picture2->Cls();
        setPressed(Toolbar3, QStringLiteral("Heimen"), pressed);
        HeimenMode(pressed);
    } else if (key == QLatin1String("1F") || key == QLatin1String("2F") || key == QLatin1String("3F")) {
        // The storey is the key's first character, so "2F" gives 2.
        SetEyeStorey(int16_t(key.at(0).digitValue()));
        setPressed(Toolbar3, key, true);
    } else if (key.startsWith(QLatin1Char('s'))) {
        SetEyeExtraLayer(key);
    } else if (key == QLatin1String("zoomin") || key == QLatin1String("zoomout")) {
        ZoomPlanPane(key == QLatin1String("zoomin"));
        zoom = true;
    }
    PersViewModule::SaveCurrentCamera(0);
    if (SSSplitter1->PaneControl(QStringLiteral("Pane F")) == Picture3) {
        // Every key except the zoom keys fits the storey again; doing so after a zoom would undo
        // it at once.
        if (!zoom)
            FitPlanPane();
    } else {
        // With the 3D picture in the pane, the render target is matched to Picture2 before the new
        // view is saved and drawn.
        TDModule::ResizeViewTarget(Picture2);
        PersViewModule::SaveCurrentCamera(0);
        Draw3DThenSettle();
    }
}

void PersForm::OnToolbar9ButtonClick(platform::ToolbarButton& button)
{
    if (!Toolbar9->isEnabled())
        return;
    PlanPaneClick(button.Key(), button.Value() == platform::tbrPressed);
}

void PersForm::OnSSRibbon8Click(int index, int value)
{
    if (index < 0 || index > 6 || !SSRibbon8[size_t(index)]->isEnabled())
        return;
    // The order is that of the ribbons' indexes: 0 switches the pane, 1 to 3 are storeys and 4 to
    // 6 act on the scale.
    static const char* keys[7] = {"heimen", "1F", "2F", "3F", "fit", "zoomin", "zoomout"};
    if (index >= 4) {
        // These act as they go down and come up again at once.
        if (value == 0)
            return;
        // Releasing the ribbon does not change the value received, so the call below still passes
        // a press.
        SSRibbon8[size_t(index)]->setValue(false);
    }
    PlanPaneClick(QString::fromLatin1(keys[index]), value != 0);
}

void PersForm::OnToolbar3ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    // The hidden bar spells four keys differently. The storey and "s" keys are the same on both
    // and pass unchanged.
    QString mapped = key;
    if (key == QLatin1String("Heimen"))
        mapped = QStringLiteral("heimen");
    else if (key == QLatin1String("FitDisp"))
        mapped = QStringLiteral("fit");
    else if (key == QLatin1String("ZoomIn"))
        mapped = QStringLiteral("zoomin");
    else if (key == QLatin1String("ZoomOut"))
        mapped = QStringLiteral("zoomout");
    // A plain storey button ends the extra layer chosen by an "s" button, so DrawPlanPane goes
    // back to layer 0.
    if (key == QLatin1String("1F") || key == QLatin1String("2F") || key == QLatin1String("3F"))
        mPlanStoreyS = false;
    PlanPaneClick(mapped, button.Value() == platform::tbrPressed);
}

// ---- rendering switches ---------------------------------------------------------------

void PersForm::RenderNow()
{
    // Drawing can be suspended through mNoDraw, and this method respects it; StoreCameraAndRender
    // draws regardless.
    if (mNoDraw != 0)
        return;
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::StoreCameraAndRender()
{
    // The camera is saved before rendering, so slot 0 holds the view that is about to be shown.
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::PrepareLights()
{
    // An existing light list is reused and only switched on; building one is the slow path, shown
    // by the wait cursor.
    if (gLightCount > 0) {
        gPointLightsOn = -1;
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TDX5Module::MakeLightList();
    QGuiApplication::restoreOverrideCursor();
    // An empty list is reported to the user but not returned as a result, so callers test
    // gLightCount again afterwards.
    if (gLightCount == 0)
        vb::MsgBox(QStringLiteral("照明が配置されていません。"), vb::vbOKOnly);
}

// One switch of the top bar; false when it stopped without a change to show.
bool PersForm::SwitchKey(const QString& key, bool pressed, const std::function<void()>& release)
{
    // The caller passes in how to release its own button, because the same switch may be a tool
    // bar button or a ribbon. A true result tells the caller that a redraw is due.
    if (key == QLatin1String("mipmap")) {
        TDModule::RequestRenderAbort();
        // The mode is set only when it differs from the present one, sparing the work of setting
        // it again.
        if (pressed && !TDMarkModule::IsMipmapOn()) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            TDMarkModule::SetMipmapMode(-1);
            QGuiApplication::restoreOverrideCursor();
        } else if (!pressed && TDMarkModule::IsMipmapOn()) {
            TDMarkModule::SetMipmapMode(0);
        }
    } else if (key == QLatin1String("aa")) {
        TDModule::RequestRenderAbort();
        gTDAntiAlias = truthOf(pressed);
        TDModule::ResizeViewTarget(Picture2);
    } else if (key == QLatin1String("nowire")) {
        TDModule::RequestRenderAbort();
        gTDDibMode = truthOf(pressed);
        // Picture2's automatic redraw is the opposite of this mode, and the render target is set
        // up again afterwards to match.
        Picture2->setAutoRedraw(!pressed);
        TDModule::ResizeViewTarget(Picture2);
    } else if (key == QLatin1String("light")) {
        TDModule::RequestRenderAbort();
        if (pressed) {
            if (gLightCount > 0)
                gPointLightsOn = -1;
            else
                PrepareLights();
            // With no lights placed the switch cannot stay down: the button comes up again and
            // false keeps the caller from redrawing.
            if (gLightCount == 0) {
                release();
                return false;
            }
        } else {
            gPointLightsOn = 0;
        }
        Toolbar7->Buttons(QStringLiteral("night")).setEnabled(true);
    } else if (key == QLatin1String("night")) {
        TDModule::RequestRenderAbort();
        // Night needs lights, so the list is built on demand, and the light button is then pressed
        // to show it.
        if (gLightCount == 0) {
            PrepareLights();
            if (gLightCount == 0) {
                release();
                return false;
            }
            setPressed(Toolbar7, QStringLiteral("light"), true);
        }
        // Night leaves 0.3 of the ambient light; releasing it brings back the full 1.0.
        gAmbientFactor = pressed ? 0.3f : 1.0f;
    } else if (key == QLatin1String("edge")) {
        TDModule::RequestRenderAbort();
        // Outlines exclude both anti-aliasing and the "nowire" mode. Whichever is on is cleared in
        // the flags and on the buttons, and automatic redraw comes back before the target is
        // rebuilt.
        if (pressed && (isPressed(Toolbar7, QStringLiteral("aa")) || isPressed(Toolbar7, QStringLiteral("nowire")))) {
            gTDDibMode = 0;
            gTDAntiAlias = 0;
            setPressed(Toolbar7, QStringLiteral("aa"), false);
            setPressed(Toolbar7, QStringLiteral("nowire"), false);
            Picture2->setAutoRedraw(true);
            TDModule::ResizeViewTarget(Picture2);
        }
        gTDOutlineMode = truthOf(pressed);
    } else {
        return false;
    }
    return true;
}

void PersForm::OnToolbar7ButtonClick(platform::ToolbarButton& button)
{
    // Buttons tagged "mode" choose a view rather than a switch, so they never reach SwitchKey.
    if (button.Tag == QLatin1String("mode")) {
        OnToolbar7ModeClick(button);
        return;
    }
    if (SwitchKey(button.Key(), button.Value() == platform::tbrPressed,
                  [&button] { button.setValue(platform::tbrUnpressed); }))
        StoreCameraAndRender();
}

// The hidden twins of the top bar's switches; they do not redraw unless
// noted.
void PersForm::OnSSRibbon6Click(int index, int value)
{
    if (index < 0 || index > 8 || !SSRibbon6[size_t(index)]->isEnabled())
        return;
    platform::SSRibbon* r = SSRibbon6[size_t(index)];
    const bool pressed = value != 0;
    auto release = [r] { r->setValue(false); };
    switch (index) {
    case 0: SwitchKey(QStringLiteral("mipmap"), pressed, release); break;
    case 1: SwitchKey(QStringLiteral("nowire"), pressed, release); break;
    case 2:
        SwitchKey(QStringLiteral("aa"), pressed, release);
        // Anti-aliasing and outlines exclude each other here by disabling the other ribbon, where
        // the top bar clears the other switch instead.
        SSRibbon6[3]->setEnabled(!pressed);
        break;
    case 3:
        TDModule::RequestRenderAbort();
        gTDOutlineMode = truthOf(pressed);
        SSRibbon6[2]->setEnabled(!pressed);
        break;
    case 4:
        TDModule::RequestRenderAbort();
        gAmbientFactor = pressed ? 0.3f : 1.0f;
        TDModule::RenderView(mYaw, -1);
        mLineDrawn = 0;
        break;
    case 5:
        if (pressed) {
            if (gLightCount > 0) {
                gPointLightsOn = -1;
            } else {
                // Builds the list as PrepareLights does, but without its message when no lights
                // are found.
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                TDX5Module::MakeLightList();
                QGuiApplication::restoreOverrideCursor();
            }
            if (gLightCount == 0) {
                release();
                return;
            }
            // The night ribbon is available only while the lights are on; switching them off below
            // also releases it and restores the full ambient light.
            SSRibbon6[4]->setEnabled(true);
        } else {
            gPointLightsOn = 0;
            SSRibbon6[4]->setValue(false);
            SSRibbon6[4]->setEnabled(false);
            gAmbientFactor = 1.0f;
        }
        RenderNow();
        break;
    case 6:
        if (pressed) {
            // The plan must leave the pane before the exterior mode starts, so that the 3D picture
            // is there to show it. A release does nothing.
            PressToolbar7Mode(QStringLiteral("gaikan"));
            LeavePlanPane();
            GaikanMode();
        }
        break;
    default:
        break;
    }
}

void PersForm::SwitchExteriorKey(const QString& key, bool pressed)
{
    if (key == QLatin1String("chihyou")) {
        TDModule::RequestRenderAbort();
        PersViewModule::SaveCurrentCamera(0);
        gTDGroundOn = truthOf(pressed);
    } else if (key == QLatin1String("mune")) {
        // This flag says "do not draw", so it is the opposite of the button, while the visibility
        // of mark type 21 follows the button directly.
        gTDNoDrawMune = truthOf(!pressed);
        TDModule::RequestRenderAbort();
        PersViewModule::SaveCurrentCamera(0);
        TDModule::SetMarkTypeVisible(21, truthOf(pressed));
    } else if (key == QLatin1String("kage")) {
        TDModule::RequestRenderAbort();
        // The choice is stored for later draws and also copied to the drawing flag, so that the
        // next render uses it.
        gDropShadow = truthOf(pressed);
        gTDDropShadow = gDropShadow;
    }
}

void PersForm::OnToolbar8ButtonClick(platform::ToolbarButton& button)
{
    SwitchExteriorKey(button.Key(), button.Value() == platform::tbrPressed);
    StoreCameraAndRender();
}

void PersForm::OnSSRibbon7Click(int index, int value)
{
    // The ribbon order differs from the order of the tests in SwitchExteriorKey. Unlike the tool
    // bar, these ribbons do not redraw.
    static const char* keys[3] = {"kage", "chihyou", "mune"};
    if (index >= 0 && index <= 2)
        SwitchExteriorKey(QString::fromLatin1(keys[index]), value != 0);
}

// ---- main tool bar ------------------------------------------------------------------

void PersForm::ClearSelectionBeforeTool()
{
    // With no face selected there is nothing to clear, and the extra render is saved.
    if (TDXModule::IsFaceSelected(-1) == 0)
        return;
    TDModule::RequestRenderAbort();
    TDXModule::ClearFaceSelect();
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::OnToolbar1ButtonClick(platform::ToolbarButton& button)
{
    // Only the drawing flag is cleared; the user's choice stays in gDropShadow.
    gTDDropShadow = 0;
    ClearSelectionBeforeTool();
    Toolbar1->Refresh();
    const QString key = button.Key();
    // The position in this table becomes the value of mTool, so kMapping is tool 2 and the order
    // must not change.
    static const char* tools[5] = {"kYokoKaiten", "kTateKaiten", "kMapping", "kZoom", "kDEBUG"};
    try {
        bool done = false;
        for (int i = 0; i < 5 && !done; ++i)
            if (key == QLatin1String(tools[i])) {
                mTool = int16_t(i);
                done = true;
            }
        if (done) {
        } else if (key == QLatin1String("kDepth")) {
            TDModule::RequestRenderAbort();
            RestoreView0();
            // The present fog values are read into the members before InitViewSettei, so the
            // dialog can start from them.
            TDModule::GetFogParams(mDepthMode, mDepthBegin, mDepthDist);
            InitViewSettei();
            ViewSetteiForm& dlg = ViewSetteiForm::instance();
            dlg.SetForm(this);
            dlg.showModal();
            // Events left over from the closing dialog are handled before the settings are applied
            // and the view is rendered.
            QCoreApplication::processEvents();
            // The settings are applied before the dialog is unloaded.
            SetViewSettei();
            ViewSetteiForm::unload();
            StoreCameraAndRender();
        } else if (key == QLatin1String("kNaikan")) {
            OnNaikanPanelClick(button.Value() == platform::tbrPressed);
        } else if (key == QLatin1String("kBMPWrite")) {
            SaveBMP();
        } else if (key == QLatin1String("kVRML")) {
            SaveVRML();
        } else if (key == QLatin1String("kPrint")) {
            PrintPreview();
        } else if (key == QLatin1String("kPovOut")) {
            PovOutClick();
        }
    } catch (...) {
    }
    // Reached after every key, even when the action failed, so slot 0 is always brought up to
    // date.
    PersViewModule::SaveCurrentCamera(0);
}

// The side panel of storey and option buttons; the buttons carry no action.
void PersForm::OnNaikanPanelClick(bool pressed)
{
    if (pressed) {
        TDModule::RequestRenderAbort();
        RestoreView0();
        // The pane is emptied first and then given Picture1, whatever it held before.
        SSSplitter1->setPaneControl(QStringLiteral("Pane F"), nullptr);
        SSSplitter1->setPaneControl(QStringLiteral("Pane F"), Picture1);
        Picture1->show();
        // The side pane is added only when missing, so pressing again does not create a second
        // one.
        if (!SSSplitter1->hasPane(QStringLiteral("Heimen")))
            SSSplitter1->AddPane(QStringLiteral("Heimen"), QStringLiteral("Pane F"), platform::ssPaneRight);
        SSSplitter1->setPaneControl(QStringLiteral("Heimen"), Frame1);
        Frame1->show();
        mWalkMode = -1;
        mYaw = 90;
        TDModule::SetSoftShading(-1);
        // The argument is a change, not a target: a scale of 800 and a distance of 5000 give
        // -4200, which makes the distance equal to the scale.
        TDModule::ChangeViewDistance(int32_t(TDModule::GetViewScale()) - TDModule::GetViewDistance());
        PersViewModule::SaveCurrentCamera(0);
        Draw3D(-1);
    } else {
        if (SSSplitter1->hasPane(QStringLiteral("Heimen"))) {
            // Frame1 is taken out of the pane before the pane is removed, so the frame can be used
            // again the next time.
            SSSplitter1->setPaneControl(QStringLiteral("Heimen"), nullptr);
            SSSplitter1->RemovePane(QStringLiteral("Heimen"));
        }
        Frame1->hide();
        mWalkMode = 0;
    }
}

// ---- navigation ---------------------------------------------------------------------

void PersForm::WheelUp()
{
    mWheelUpBusy = true;
    TDModule::RequestRenderAbort();
    if (mWalkMode != 0) {
        int16_t dx = 0;
        WalkMove(dx, 5, -1);
    } else {
        // Drag distance gathered so far is spent together with the wheel step: 3 gives 100 * 3 +
        // 1000 = 1300. It is then zeroed so that it is not applied twice. The sum is limited in 64
        // bits before narrowing.
        TDModule::ChangeViewDistance(int32_t(std::clamp<int64_t>(100 * int64_t(mDragDist) + 1000, INT32_MIN, INT32_MAX)));
        mDragDist = 0;
    }
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
    mWheelUpBusy = false;
}

void PersForm::WheelDown()
{
    mWheelDownBusy = true;
    TDModule::RequestRenderAbort();
    if (mWalkMode != 0) {
        int16_t dx = 0;
        WalkMove(dx, -5, -1);
    } else {
        // The wheel step is subtracted here while the drag keeps its sign: a drag of 3 gives 300 -
        // 1000 = -700.
        TDModule::ChangeViewDistance(int32_t(std::clamp<int64_t>(100 * int64_t(mDragDist) - 1000, INT32_MIN, INT32_MAX)));
        mDragDist = 0;
    }
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
    mWheelDownBusy = false;
}

void PersForm::OnTimer1Timer()
{
    // A tick that arrives while a picture is still being made is dropped, not queued, so slow
    // views turn more slowly instead of piling up draws.
    if (TDModule::IsRendering() != 0 || mTimerBusy)
        return;
    mTimerBusy = true;
    // The remainder keeps its sign in C++, so the angle runs 0, -10 and so on to -350 and then
    // back to 0. Code using mYaw must accept negative angles.
    mYaw = int16_t((mYaw - 10) % 360);
    // Shadows follow the user's choice for this draw alone; the flag is cleared again after it.
    gTDDropShadow = gDropShadow;
    Draw3D(-1);
    gTDDropShadow = 0;
    mTimerBusy = false;
}

void PersForm::OnSSCommand2Click(int index) { RotateStep(int16_t(index)); }

void PersForm::OnSSCommand3Click(int index)
{
    TDModule::RequestRenderAbort();
    // Buttons 0 and 2 move along x, 1 and 3 along y, by 10 one way or the other. In walk mode the
    // step is five times as large, that is 50.
    const int16_t x = index == 0 ? 10 : index == 2 ? -10 : 0;
    const int16_t y = index == 1 ? 10 : index == 3 ? -10 : 0;
    if (mWalkMode != 0) {
        WalkSlide(5 * x, 5 * y);
    } else {
        TDModule::PanViewY(y);
        TDModule::PanViewX(x);
    }
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::OnSSRibbon4Click(int value)
{
    gTDNoDrawMune = truthOf(value == 0);
    TDModule::RequestRenderAbort();
    PersViewModule::SaveCurrentCamera(0);
    // Visibility is the reverse of the "do not draw" flag just set. Nothing is rendered here; the
    // change shows with the next draw.
    TDModule::SetMarkTypeVisible(21, truthOf(gTDNoDrawMune == 0));
}

void PersForm::OnSSRibbon5Click(int value)
{
    TDModule::RequestRenderAbort();
    PersViewModule::SaveCurrentCamera(0);
    gTDGroundOn = truthOf(value != 0);
}

void PersForm::OnSSRibbon1Click(int index, int value)
{
    // Coming up is ignored, so releasing a size button leaves the window as it is.
    if (value == 0 || index < 0 || index > 2)
        return;
    // Raised before the window changes size, so code run by the resize can already see it.
    mRibbonResize = true;
    if (index == 2) {
        if (!isMaximized())
            showMaximized();
        return;
    }
    // The sizes are in twips. At 15 twips per pixel they come to about 342 by 257 and 512 by 386
    // pixels.
    const int w = index == 0 ? 5130 : 7680, h = index == 0 ? 3860 : 5790;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int sw = platform::pixelsToTwips(area.width()), sh = platform::pixelsToTwips(area.height());
    // The window leaves the maximised state first, so that the geometry set below applies to a
    // normal window.
    showNormal();
    // Centred on the screen, still in twips: a screen 15360 wide and a window of 7680 give a left
    // edge of 3840.
    const int left = (sw - w) / 2, top = (sh - h) / 2;
    setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top), platform::twipsToPixels(w),
                platform::twipsToPixels(h));
}

// ---- film buttons ---------------------------------------------------------------------

void PersForm::OnToolbar4ButtonClick(platform::ToolbarButton& button)
{
    gTDDropShadow = 0;
    const QString key = button.Key();
    if (key == QLatin1String("kCamera")) {
        TDModule::RequestRenderAbort();
        TDViewSettings rec;
        platform::PictureBox* target = nullptr;
        TDModule::GetViewSettings(rec, target);
        if (mChoukanMode != 0) {
            // Packs the buttons 1F to 3F into bits 0 to 2, so 1F and 3F pressed together give 1 +
            // 4, stored as "5".
            auto mask = [](const platform::Toolbar* bar) {
                int m = 0;
                for (int i = 0; i < 3; ++i)
                    if (isPressed(bar, QStringLiteral("%1F").arg(i + 1)))
                        m |= 1 << i;
                return QString::number(m);
            };
            TDModule::SetViewSettingValue(rec, QStringLiteral("bview"), mask(Toolbar10));
            TDModule::SetViewSettingValue(rec, QStringLiteral("bviewr"), mask(Toolbar11));
            TDModule::SetViewSettingValue(rec, QStringLiteral("bviewre"),
                                          SSCheck1->Value() ? QStringLiteral("1") : QStringLiteral("0"));
        }
        const int16_t id = PersViewModule::AddPersView(rec);
        // An id of 0 means that no view was added, so there is nothing to make a thumbnail for.
        if (id != 0) {
            platform::PictureBox& work = PrinterModule::WorkPicture();
            work.setScaleMode(3);
            work.Cls();
            work.setGeometry(0, 0, 100, 100);
            work.setBackColor(0xFFFFFF);
            work.Cls();
            try {
                // The thumbnail is rendered by pointing the renderer at the work picture with the
                // recorded settings. A failure leaves the film entry without a new thumbnail.
                TDModule::ApplyViewSettings(&work, rec);
                TDModule::ResizeViewTarget(&work);
                TDModule::RenderView(mYaw, -1);
                PersViewModule::SetPersViewThumbnail(id, work.Image());
            } catch (...) {
            }
            work.Cls();
            // The renderer still points at the work picture, so the window's view and target are
            // put back, after a failed render as well.
            RestoreView0();
            TDModule::ResizeViewTarget(Picture2);
        }
        DrawFilm();
        return;
    }
    // The remaining buttons act on the selected film entry, and -1 means that none is selected.
    if (mFilmIndex == -1)
        return;
    // The selection is a position in the film, which moves with the order, so it is turned into
    // the view's id before anything is changed.
    const int16_t id = PersViewModule::GetPersViewByOrder(mFilmIndex);
    if (key == QLatin1String("kDelete")) {
        if (id != 0)
            PersViewModule::DeletePersView(id);
        // The position would now point at another view or past the end, so the selection is
        // dropped.
        mFilmIndex = -1;
        DrawFilm();
    } else if (id != 0 && (key == QLatin1String("kUp") || key == QLatin1String("kDown"))) {
        if (key == QLatin1String("kUp"))
            PersViewModule::MovePersViewUp(id);
        else
            PersViewModule::MovePersViewDown(id);
        // The position is read back from the id, so the selection stays on the same view wherever
        // the move left it.
        mFilmIndex = PersViewModule::GetPersViewOrder(id);
        DrawFilm();
    }
}
