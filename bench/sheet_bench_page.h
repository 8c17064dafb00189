// A sheet page and the sheet window as the sheet benchmarks set them up.
#pragma once

#include <cstdint>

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
