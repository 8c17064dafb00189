// A sheet page and the sheet window as the sheet benchmarks set them up.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "platform/draw/printer.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

// The same numbers in [0, n) on every run, so the pages compare across runs.
struct BenchRandom {
    explicit BenchRandom(uint32_t seed) : r(seed) {}
    int32_t operator()(int32_t n)
    {
        r = r * 1664525u + 1013904223u;
        return int32_t((r >> 8) % uint32_t(n));
    }
    uint32_t r;
};

// Milliseconds of rounds timed by hand: "<name>_ms" the median, with
// "_min_ms" and "_max_ms" beside it, and "<name>_cpu_ms" the median of this
// thread's processor time (on a busy machine the wall clock also counts the
// time other work had the core).
struct MsRounds {
    std::vector<double> v, cpu;
    std::chrono::steady_clock::time_point t0;
    double cpu0 = 0;
    static double threadMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    void start()
    {
        cpu0 = threadMs();
        t0 = std::chrono::steady_clock::now();
    }
    // The round's milliseconds since start(), kept.
    double stop()
    {
        v.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(threadMs() - cpu0);
        return v.back();
    }
    static double median(std::vector<double> s)
    {
        std::sort(s.begin(), s.end());
        const std::size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    template <typename Counters>
    void put(Counters& c, const std::string& name) const
    {
        if (v.empty())
            return;
        c[name + "_ms"] = median(v);
        c[name + "_min_ms"] = *std::min_element(v.begin(), v.end());
        c[name + "_max_ms"] = *std::max_element(v.begin(), v.end());
        c[name + "_cpu_ms"] = median(cpu);
    }
};

// The first page of the book, held and current.
inline int16_t SelectFirstPage(int16_t book)
{
    using namespace CADModule;
    const int16_t page = FindPart(gCadBook[book].Pages[0].PartName);
    SetPartHoldFlag(page);
    SelectPart(page);
    return page;
}

// A fresh sheet document over an empty data folder, printing to PDF, with the
// first page of "平面図" held and current. The page's index.
inline int16_t OpenBlankPlanPage(const QString& dataFolder)
{
    using namespace CADModule;
    gDataFolder = dataFolder;
    ResetSheetDocumentGlobals();
    platform::SelectCurrentPrinter(platform::kPdfPrinterName);
    const int16_t book = FindOrAddBook(QStringLiteral("平面図"));
    return SelectFirstPage(book);
}

// The sheet window shown and active, as the user has it.
inline CADForm& ShowSheetWindow(int width, int height)
{
    CADForm& f = CADForm::instance();
    f.ChangeFormStyle(0);
    f.resize(width, height);
    f.show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&f, &activate);
    QCoreApplication::processEvents();
    return f;
}

inline void CloseSheetWindow()
{
    CADForm::unload();
    QCoreApplication::processEvents();
    CADModule::ResetSheetDocumentGlobals();
}
