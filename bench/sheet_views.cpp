// Views of the house in sheet frames.
// Goals (release build):
//   - AllDraw of an A3 page with four plan views, four cached elevations and
//     200 elements, the second and later draws: under 50 ms;
//   - one elevation of the bench house (30,000 quads) rendered 600 pixels
//     wide and painted into the sheet, against Mesa's llvmpipe drawing the
//     same triangles in a parallel view into a picture of the same size and
//     pixel format, painted into a sheet alike: "ratio_1thread" (ours /
//     llvmpipe, both on one thread on the same core, the median of rounds)
//     below 1.0, and "ratio_allcores" (each on as many threads as ours
//     draws on). Ours also finds and draws the elevation's outlines, which
//     llvmpipe's one flat colour has not;
//   - an A3 sheet with three plans and four elevations printed to a PDF
//     (PrintOut, one page): under 1 s (print_ms, the median of rounds).
#include <benchmark/benchmark.h>

#include <chrono>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "house_model.h"
#include "model3d/render/render_state.h"
#include "model3d/store/face_building.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/store/td_module.h"
#include "model3d/store/texture_maps.h"
#include "model3d/support/test_house.h"
#include "osmesa_reference.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/model_stamps.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "print/model_views.h"
#include "print/sheet_page_services.h"
#include "print/view_pictures.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"
#include "sheet_bench_page.h"
#include "support/pdf_answer.h"
#include "window_bench_main.h"

namespace {

using namespace CADModule;
using Clock = std::chrono::steady_clock;

constexpr int32_t kPageW = 23811, kPageH = 16838;

// The data folder, the test house's plan and the bench house as its 3D
// model, built once.
struct HouseData {
    QTemporaryDir dir;
    HouseData()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        QDir().mkpath(dir.path() + QStringLiteral("/用紙枠"));
        for (const char* f : {"8L.qsp", "ロゴ.bmp"}) {
            const QString name = QString::fromUtf8(f);
            QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/用紙枠/") + name, dir.path() + QStringLiteral("/用紙枠/") + name);
        }
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
        TestHouse::Build(1);
        PrinterModule::CalcStoreyExtents();
        TDModule::ClearTextureMaps();
        TDModule::InitModel();
        QImage plain(4, 4, QImage::Format_RGB32);
        plain.fill(qRgb(200, 200, 200));
        plain.save(dir.filePath(QStringLiteral("plain.bmp")), "BMP");
        const int16_t map = TDModule::RegisterTextureMap(QStringLiteral("plain.bmp"), QString(), 0);
        vb::Array<TDVertex> corners(3);
        for (const HouseQuad& q : MakeHouseQuads()) {
            for (int k = 0; k < 4; ++k)
                corners[k] = q.corners[std::size_t(k)];
            TDModule::AddQuadFace(corners, 0, 1, 2, 3, map, 0);
        }
        gModelBuilt = -1;
        gNaikanExists = -1;
    }
};

HouseData& house()
{
    static HouseData d;
    return d;
}

// `count` lines and texts over the page, into the current part.
void addMix(int count)
{
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = 9;
    BenchRandom next(11);
    for (int i = 0; i < count; ++i) {
        const PlanPoint a{next(kPageW - 2000) + 500, next(kPageH - 2000) + 500};
        if (i % 4)
            AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, int16_t(i % 3), 0, 0);
        else
            AddTextElement(a, {a.x + 1500, a.y + 400}, QStringLiteral("注記%1").arg(i), font, 0x404040, 2 + 8, 0);
    }
}

void frame(PlanPoint a, PlanPoint b, int16_t code) { SetElementGroup(AddRectElement(a, b), code); }

// An A3 landscape page: plan views along the top (1/200), the four
// elevations along the bottom (1/200), 200 further elements; the window
// shown, or the page only.
struct SheetSetup {
    int16_t book = -1;
    QString pdf;

    SheetSetup(int plans, bool window)
    {
        HouseData& d = house();
        ResetSheetDocumentGlobals();
        gDataFolder = d.dir.path();
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        pdf = d.dir.filePath(QStringLiteral("views.pdf"));
        platform::CurrentPrinter().setOutputFileName(pdf);
        // The bench model stands for the plan's own: current, not rebuilt.
        gModelBuilt = -1;
        PrinterModule::CheckModelChanged(0);
        book = FindOrAddBook(QStringLiteral("平面図"));
        gCadBook[book].Paper = QStringLiteral("0082");
        SelectFirstPage(book);
        const int16_t planKinds[4] = {10, 11, 12, 18};
        for (int i = 0; i < plans; ++i)
            frame({1000 + i * 5600, 1000}, {6000 + i * 5600, 5000}, int16_t(planKinds[i] | (2 << 5)));
        for (int16_t k = 0; k < 4; ++k)
            frame({1000 + k * 5600, 9000}, {6400 + k * 5600, 12500}, int16_t((13 + k) | (2 << 5)));
        addMix(200);
        gViewCacheValid = 0;
        if (window) {
            ShowSheetWindow(1920 + 80, 1080 + 140);
            gUsePaperFrame = -1;
        }
    }
    ~SheetSetup()
    {
        if (CADForm::existing())
            CloseSheetWindow();
        else
            ResetSheetDocumentGlobals();
        PrinterModule::ReleaseViewPictures();
    }
};

void BM_AllDrawOfAnA3PageWithPlansAndCachedElevations(benchmark::State& state)
{
    SheetSetup setup(4, true);
    CADForm& f = *CADForm::existing();
    f.AllDraw();   // renders the elevations once
    const int32_t renders = PrinterModule::gSheetViewRenders;
    for (auto _ : state) {
        f.AllDraw();
        benchmark::DoNotOptimize(f.Picture1->Image().constBits());
    }
    if (PrinterModule::gSheetViewRenders != renders)
        state.SkipWithError("a cached elevation was rendered again");
    state.counters["cached_bits"] = gViewCacheValid;
}
BENCHMARK(BM_AllDrawOfAnA3PageWithPlansAndCachedElevations)->Unit(benchmark::kMillisecond);

void BM_ElevationAgainstLlvmpipe(benchmark::State& state)
{
    // The same triangles, parallel, one colour, depth-tested, back faces
    // culled; forked before either side warms up.
    const OsMesaReference::GlScene gl = OsMesaReference::glScene(MakeHouseQuads(), 4);
    const std::vector<QImage> untextured;
    OsMesaReference::Llvmpipe mesaOne(1, gl, untextured);
    OsMesaReference::Llvmpipe mesaAll(OsMesaReference::OurThreads(), gl, untextured);
    house();
    int32_t minX, minH, minY, maxX, maxH, maxY;
    TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
    // The picture 600 pixels wide: the magnification of the 1/100 picture.
    gRitumenScale = 1000;
    const double widthMm = double(maxX - minX) + 200;
    const float mag = float(600.0 / (widthMm / (1000.0 / 567.0) / 15.0));
    QImage sheet(700, 500, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&sheet);
    canvas.setScaleMode(platform::vbTwips);
    auto draw = [&] {
        sheet.fill(Qt::white);
        gBitmapMag = mag;
        const auto t0 = Clock::now();
        PrinterModule::Draw3DView(canvas, 0, false);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        gBitmapMag = 0;
        return ms;
    };
    draw();   // warm-up; it also gives the picture's size
    const int width = PrinterModule::ViewPicture(0).Image().width();
    const int height = PrinterModule::ViewPicture(0).Image().height();
    OsMesaReference::GlView view;
    view.width = width;
    view.height = height;
    view.ortho = true;
    view.halfWidth = widthMm / 2;
    view.halfHeight = widthMm / 2 * height / std::max(width, 1);
    view.target[0] = (minX + maxX) / 2, view.target[1] = maxH / 2, view.target[2] = (minY + maxY) / 2;
    view.eye[0] = view.target[0], view.eye[1] = view.target[1], view.eye[2] = maxY + 30000;
    // llvmpipe's picture painted into a sheet of its own as ours is: into
    // the view's frame, ANDed.
    QImage mesaSheet(sheet.size(), sheet.format());
    platform::ImageCanvas mesaCanvas(&mesaSheet);
    mesaCanvas.setScaleMode(platform::vbTwips);
    const PrinterModule::ViewFrame f = PrinterModule::gViewFrames[0];
    OsMesaReference::Frame last;
    auto drawMesa = [&](OsMesaReference::Llvmpipe& side) {
        mesaSheet.fill(Qt::white);
        last = side.draw(view);
        const QImage picture = side.picture();
        if (last.ms < 0 || picture.isNull())
            return -1.0;
        const auto t0 = Clock::now();
        mesaCanvas.PaintPicture(picture, f.X1, f.Y1, mag + f.X2 - f.X1, mag + f.Y2 - f.Y1, {}, {}, {}, {},
                                platform::SRCAND);
        return last.ms + std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    {
        const OsMesaReference::OurOneThread threads;
        draw();
        drawMesa(mesaOne);
    }
    drawMesa(mesaAll);
    OsMesaReference::Pairing one("1thread"), all("allcores");
    int round = 0;
    for (auto _ : state) {
        double ours = -1, theirs = -1;
        {
            const OsMesaReference::OurOneThread threads;
            OsMesaReference::InTurn(round, [&] { theirs = drawMesa(mesaOne); }, [&] { ours = draw(); });
            one.add(ours, theirs);
        }
        OsMesaReference::InTurn(round++, [&] { theirs = drawMesa(mesaAll); }, [&] { ours = draw(); });
        all.add(ours, theirs);
        state.SetIterationTime(ours / 1000);
    }
    const QImage picture = PrinterModule::ViewPicture(0).Image().convertToFormat(QImage::Format_RGB32);
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x)
            drawn = qGray(picture.pixel(x, y)) < 100;
    if (!drawn)
        state.SkipWithError("nothing was rendered (is libRastel.so beside the program?)");
    else if (last.ms < 0)
        state.SkipWithError("llvmpipe drew nothing (no OSMesa context on llvmpipe)");
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        picture.save(out), sheet.save(out + QStringLiteral(".sheet.png")),
            mesaSheet.save(out + QStringLiteral(".llvmpipe.sheet.png"));
    one.put(state.counters);
    all.put(state.counters);
    state.counters["threads"] = OsMesaReference::OurThreads();
    state.counters["rounds"] = double(one.ratio.v.size());
    double triangles = 0;
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
        if (gTDFace[i].VertexMax >= 3)
            triangles += gTDFace[i].VertexMax - 2;
    state.counters["ours_triangles"] = triangles;
    state.counters["llvmpipe_triangles"] = last.triangles;
    state.counters["llvmpipe_samples"] = last.samples;
    state.counters["width"] = width;
    state.counters["height"] = height;
    PrinterModule::ReleaseViewPictures();
}
BENCHMARK(BM_ElevationAgainstLlvmpipe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// What poppler's tools say of a PDF: its pages and its pictures; -1 each
// when a tool is missing or fails.
struct PdfFacts {
    int pages = -1, pictures = -1;
};
PdfFacts pdfFacts(const QString& pdf)
{
    auto run = [](const QString& tool, const QStringList& args) {
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    PdfFacts f;
    for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            f.pages = line.mid(6).trimmed().toInt();
    // pdfimages -list: two heading lines, then a line a picture or mask.
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() >= 2) {
        f.pictures = 0;
        for (int i = 2; i < lines.size(); ++i)
            f.pictures += lines[i].simplified().section(QLatin1Char(' '), 2, 2) == QStringLiteral("image");
    }
    return f;
}

// The print as the user makes it: the PDF printer asks for its file, which
// is answered; each round starts without the file and must leave a one-page
// PDF holding the four elevations' pictures.
void BM_PrintOutOfAnA3SheetWithThreePlansAndFourElevations(benchmark::State& state)
{
    SheetSetup setup(3, true);
    platform::ScopedUiHandler ui(std::make_shared<PdfAnsweringUiHandler>(setup.pdf));
    CADForm& f = *CADForm::existing();
    PdfFacts facts;
    OsMesaReference::Rounds rounds;
    for (auto _ : state) {
        QFile::remove(setup.pdf);
        const auto t0 = Clock::now();
        f.PrintOut(setup.book, 1, 1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000);
        rounds.add(ms);
        facts = pdfFacts(setup.pdf);
        if (qEnvironmentVariableIsSet("VOZUR_BENCH_KEEP_PDF"))
            QFile::copy(setup.pdf, qEnvironmentVariable("VOZUR_BENCH_KEEP_PDF"));
        if (facts.pages != 1 || facts.pictures < 4) {
            state.SkipWithError("the PDF was not written with one page and the elevations (pdfinfo and pdfimages "
                                "from poppler-utils read it)");
            break;
        }
    }
    rounds.put(state.counters, "print");
    state.counters["pdf_pages"] = facts.pages;
    state.counters["pdf_pictures"] = facts.pictures;
}
BENCHMARK(BM_PrintOutOfAnA3SheetWithThreePlansAndFourElevations)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    PrinterModule::InstallPageRendererServices();
    PageRendererServices s = GetPageRendererServices();
    s.companyInfo = [](int16_t) { return QStringLiteral("山田工務店"); };
    SetPageRendererServices(s);
    return RunWindowBenchmarks(argc, argv);
}
