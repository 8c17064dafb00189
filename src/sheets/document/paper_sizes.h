#pragma once
// The printer paper codes (Windows DMPAPER) with their names and sizes: one
// table for the paper strings of books, the printer's paper size and the
// print preview.
#include <cstdint>

#include <QString>

namespace platform {
class Printer;
}

namespace CADSubModule {

// A paper code's name and portrait size; w and h are 0 for papers without a
// fixed size (C, D and E sheets, the user-defined size).
struct PaperRow {
    int16_t code;
    const char16_t* name;
    double w, h;
    bool inches;   // else millimetres
};

// The row of a code; nullptr for codes without one (10, 42 and up but 256).
const PaperRow* FindPaperRow(int code);

// The paper string in words: "A4、210 x 297 mm 横"; "" for an empty string.
QString GetPaperSizeName(const QString& paper);
// store: the book keeps the current printer's paper size and orientation;
// otherwise the printer takes the book's, going on past what it refuses.
void ApplyBookPrinterSettings(int16_t book, int16_t store);
void ApplyBookPrinterSettings(int16_t book, int16_t store, platform::Printer& printer);

} // namespace CADSubModule
