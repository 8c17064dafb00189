#pragma once
// The main of the benchmarks that open the plan window: offscreen, with the
// message boxes answered by a recording handler so that nothing waits.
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
