#pragma once
// platform::Printer: the VB printer object over one QPrinter. It keeps what a
// DEVMODE held (paper as a Windows paper code, orientation 1/2, copies,
// duplex, colour, quality, bin, TrackDefault), tells the paper's size and the
// printable area, and draws through a DeviceCanvas opened with the first
// drawing call.
//
// The printers are the CUPS queues and always the PDF printer "PDF", which
// writes a file; without a default queue the PDF printer is the current one
// (no margins, A4 portrait). Each PDF job first asks for its file (StartDoc);
// until one is chosen it is vozur.pdf in the documents folder. A PDF job is
// written to "<file>.part~" and renamed when it ends, so a killed or failed
// job never leaves a PDF behind.
#include <cstdint>
#include <functional>
#include <memory>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QPrinter;

namespace platform {

class Canvas;
class DeviceCanvas;

inline const QString kPdfPrinterName = QStringLiteral("PDF");

class Printer {
public:
    // A CUPS queue by name, or the PDF printer for kPdfPrinterName.
    explicit Printer(const QString& deviceName);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Identity.
    QString DeviceName() const;
    QString DriverName() const;   // "CUPS" or "PDF"
    QString Port() const;

    // Settings. A value the printer refuses throws vb::RuntimeError(380).
    // The Windows paper code (DMPAPER); 256 for a size without one. A code
    // Qt has no size for is kept as it was set and leaves the paper as it is.
    int16_t PaperSize() const;
    void setPaperSize(int16_t code);
    // True when the printer holds a paper of a standard size it can print
    // on: not a code kept without a size, not a size of its own.
    bool PaperAvailable() const;
    int16_t Orientation() const;   // 1 portrait, 2 landscape
    void setOrientation(int16_t v);
    int16_t Copies() const;
    void setCopies(int16_t v);
    int16_t Duplex() const;        // 1 simplex, 2 long edge, 3 short edge
    void setDuplex(int16_t v);
    int16_t ColorMode() const;     // 1 monochrome, 2 colour
    void setColorMode(int16_t v);
    int16_t PrintQuality() const;  // -1..-4 draft to high, or dots per inch
    void setPrintQuality(int16_t v);
    int16_t PaperBin() const;      // DMBIN code
    void setPaperBin(int16_t v);
    bool TrackDefault() const;
    void setTrackDefault(bool on);
    bool Collate() const;
    void setCollate(bool on);

    // Geometry. Twips of one device pixel; the paper's size in whole twips
    // in the current orientation; where the printable area starts on the
    // paper and its size, in device pixels. Width, Height and the offsets
    // throw vb::RuntimeError(482) when the printer cannot be reached.
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;
    int32_t Width() const;
    int32_t Height() const;
    QPoint PhysicalOffsetPx() const;
    QSize PrintableSizePx() const;
    int Resolution() const;

    // Whether the device can be opened (the printer's hDC).
    bool hDC() const;
    // Before a job's first drawing: the PDF printer asks where to write
    // (a save dialog beside the document being printed, its name with
    // ".pdf"); false when the user cancels, and the job must not start.
    // A printer queue, or a job already open, asks nothing.
    bool StartDoc();
    // The drawing surface of the job, opened on first use.
    Canvas& canvas();
    bool NewPage();
    // Ends the job: the PDF gets its final name. False when it could not.
    bool EndDoc();
    // Abandons the job: nothing of it is left.
    void KillDoc();
    bool jobOpen() const;

    // The PDF printer's output file (default: documents folder/vozur.pdf).
    QString OutputFileName() const;
    void setOutputFileName(const QString& path);

    // The printer the dialogs edit; copyTo gives another QPrinter the same
    // device and settings, applyFrom takes the device-independent settings
    // of one back.
    QPrinter& qprinter();
    void copyTo(QPrinter& to) const;

    // Test seams: a printer that cannot be reached (hDC, Width, Height and
    // the offsets fail), margins all round, another resolution.
    void setFailingForTests(bool on);
    void setMarginsForTests(double twips);
    void setResolution(int dpi);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The file the program prints from (the open drawing; empty for none),
// asked whenever the PDF printer offers a file name. None installed: the
// PDF printer offers its last file.
// owner identifies who installed it: a later owner's source stays when an
// earlier one is forgotten.
void SetPrintDocumentSource(std::function<QString()> source, const void* owner);
void ForgetPrintDocumentSource(const void* owner);

// The current printer of the whole program.
Printer& CurrentPrinter();
// The CUPS queues and the PDF printer.
QStringList PrinterNames();
// Makes the named printer the current one (a new printer object with its
// defaults); false when there is no such printer.
bool SelectCurrentPrinter(const QString& name);

} // namespace platform
