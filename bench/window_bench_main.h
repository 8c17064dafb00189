#pragma once
// The main of the benchmarks that need a Qt application: offscreen, with the
// message boxes answered by a recording handler so that nothing waits. The
// application lives in main and ends before the program's statics (the SQL
// and font drivers among them), so every run ends cleanly.
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/sys/uihooks.h"

inline int RunWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ScopedUiHandler ui(std::make_shared<platform::RecordingUiHandler>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
