// Walking through the three-storey house in the perspective window (30,000
// textured quads, 800 x 600): one walk step drawn as the line view (goal:
// under 16 ms), and the shaded frame the window draws into its view picture
// when the arrow key is let go, beside Mesa's llvmpipe drawing the same
// triangles from the same camera into a picture of the same size and pixel
// format (osmesa_reference.h). Each round times both on one thread on the
// same core ("ratio_1thread", ours / llvmpipe) and on as many threads as
// ours draws on ("ratio_allcores"); the ratios are the medians of the rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <cmath>
#include <ctime>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "house_model.h"
#include "textured_house.h"
#include "house_llvmpipe.h"
#include "pers_window_setup.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/images.h"
#include "program/program_globals.h"
#include "views/pers_form.h"
#include "platform/sys/uihooks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 800, kHeight = 600;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// This thread's processor time: the wall clock also counts the time other
// programs on a busy machine take from us.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}


// The house in the model store and the window opened on it, walking.
struct Walk : OpenPersWindow {
    Walk() : OpenPersWindow(kWidth, kHeight)
    {
        // Walking: the eye at 1.5 m, looking along the house.
        form->mWalkMode = -1;
        form->mYaw = 30;
        TDModule::SetLightingEnabled(-1);
        TDModule::SetFogParams(-1, 20000, 60000);
        TDModule::SetViewAngle(30);
        gTDCameraHeight = 3000;
        gTDEyeDistance = 40000;
        gTDViewPitch = 0.3;
        PersViewModule::SaveCurrentCamera(0);
    }
};

Walk& walk()
{
    static Walk w;
    return w;
}

void BM_WalkStepLineView(benchmark::State& state)
{
    Walk& w = walk();
    gTDDibMode = 0;
    double best = 1e30, bestCpu = 1e30;
    int n = 0;
    for (auto _ : state) {
        // Forward and back again, as the user holds the arrows.
        QKeyEvent press(QEvent::KeyPress, (n++ % 2) ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        const double cpu0 = threadCpuMs();
        const auto t0 = Clock::now();
        QApplication::sendEvent(w.form, &press);
        const double ms = msSince(t0);
        bestCpu = std::min(bestCpu, threadCpuMs() - cpu0);
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["ours_ms"] = best;
    state.counters["ours_cpu_ms"] = bestCpu;
    state.counters["line_drawn"] = w.form->mLineDrawn;
    if (!w.form->mLineDrawn)
        state.SkipWithError("the walk step drew no line view");
    else if (*FirstMessageBox())
        state.SkipWithError(FirstMessageBox());
}
BENCHMARK(BM_WalkStepLineView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The window with its line preview on (as it opens): the walk steps draw
// lines, and letting the key go draws the shaded frame band by band into the
// view picture.
void BM_ReleaseFrameAgainstLlvmpipe(benchmark::State& state)
{
    HouseAnchors mesa;   // forked before either side warms up
    Walk& w = walk();
    gTDDibMode = 0;
    // Each release a key event of its own time: the window takes an event
    // it has seen (same address, key and time) as one it already handled.
    unsigned long stamp = 0;
    int missed = 0;
    auto release = [&] {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        up.setTimestamp(++stamp);
        w.form->mLineDrawn = -1;
        const auto t0 = Clock::now();
        QApplication::sendEvent(w.form, &up);
        const double ms = msSince(t0);
        if (w.form->mLineDrawn != 0)
            ++missed;
        return ms;
    };
    w.form->Picture2->Image().fill(Qt::white);
    release();   // the camera of the walk, which llvmpipe takes
    const OsMesaReference::GlView view = HouseView(kWidth, kHeight);
    HouseRounds::warmUp(mesa, view, release);
    HouseRounds rounds;
    for (auto _ : state)
        state.SetIterationTime(rounds.round(mesa, view, release) / 1000);
    rounds.put(state);
    // The shaded house must be in the view picture: many colours, where the
    // line view has two.
    const QImage& picture = w.form->Picture2->Image();
    const int colours = SampledColours(picture);
    state.counters["picture_colours"] = colours;
    state.counters["releases_not_drawn"] = missed;
    if (missed || colours < 64)
        state.SkipWithError("a release drew no shaded picture into the view");
    else if (*FirstMessageBox())
        state.SkipWithError(FirstMessageBox());
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        picture.save(out);
}
BENCHMARK(BM_ReleaseFrameAgainstLlvmpipe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A message box would stop a user: none may appear.
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersForm::unload();
    const QStringList boxes = ui->msgBoxPrompts();
    for (const QString& box : boxes)
        std::fprintf(stderr, "message box: %s\n", qPrintable(box));
    return boxes.isEmpty() ? 0 : 1;
}
