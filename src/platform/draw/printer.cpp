/*
 * Puts VB-style printer properties and print jobs on top of a QPrinter, which is either a system
 * print queue or a PDF file. StartDoc settles the PDF's name, canvas() opens the job on first use,
 * and EndDoc or KillDoc closes it; an existing d->canvas is what marks a job as open. A PDF is
 * written under a temporary name and takes its final name only after the job succeeded. Rejected
 * property values raise a VB runtime error. The current printer and the source of the document
 * name are shared by the whole program.
 */
#include "platform/draw/printer.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/draw/canvas.h"
#include "platform/io/folders.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

constexpr int kInvalidPropertyValue = 380;
constexpr int kPrinterError = 482;

constexpr int kDmbinAuto = 7;
// Millimetres keep the papers' own sizes (points are whole in Qt's layout).
constexpr double kTwipsPerMm = 1440.0 / 25.4;
constexpr int kDmresHigh = -4;

// A static inside the function is built on first use, so it is ready even for callers that run
// during static initialisation.
std::function<QString()>& documentSource()
{
    static std::function<QString()> source;
    return source;
}

const void*& documentOwner()
{
    static const void* owner = nullptr;
    return owner;
}

// The temporary file sits beside the target, so the final rename stays in one folder.
QString partName(const QString& file) { return file + QStringLiteral(".part~"); }

bool isPdfName(const QString& name) { return name.compare(kPdfPrinterName, Qt::CaseInsensitive) == 0; }

// DMBIN codes 1-11, 14 and 15 as Qt's paper sources.
bool paperSourceOf(int bin, QPrinter::PaperSource& out)
{
    // Codes 1 to 11 are one above Qt's values: the default bin 7 becomes 6, Qt's automatic source.
    if (bin >= 1 && bin <= 11) {
        out = QPrinter::PaperSource(bin - 1);
        return true;
    }
    if (bin == 14) {
        out = QPrinter::Cassette;
        return true;
    }
    if (bin == 15) {
        out = QPrinter::FormSource;
        return true;
    }
    // `out` is left untouched here, so callers must test the result before using it.
    return false;
}

// Qt writes a page's MediaBox in whole points. The exact paper size goes
// in its place, the top edge kept where the content counts from, in the
// same number of bytes so that every offset of the file stays right.
void exactMediaBoxes(const QString& path, double widthPt, double heightPt)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    QByteArray data = f.readAll();
    static const QByteArray key("/MediaBox [");
    bool changed = false;
    for (qsizetype at = data.indexOf(key); at >= 0; at = data.indexOf(key, at + 1)) {
        const qsizetype start = at + key.size();
        const qsizetype end = data.indexOf(']', start);
        if (end < 0)
            break;
        const QList<QByteArray> v = data.mid(start, end - start).simplified().split(' ');
        // Only a box of four numbers starting at 0 0 is handled; others stay as they are.
        if (v.size() != 4 || v[0].toDouble() != 0 || v[1].toDouble() != 0)
            continue;
        const double w = v[2].toDouble(), h = v[3].toDouble();
        // The box must be this paper rounded to points. A4 is 595.28 x 841.89, so only 595 x 842
        // matches.
        if (w != std::round(widthPt) || h != std::round(heightPt))
            continue;
        // Hundredths of a point, as documents commonly state a paper.
        const qsizetype room = end - start;
        // For A4 the height stays 842 and the lower edge rises by 842 - 841.89, giving "0 0.11
        // 595.28 842".
        const double wr = std::round(widthPt * 100) / 100, hr = std::round(heightPt * 100) / 100;
        QByteArray box;
        // Decimals are dropped until the text fits: A4 needs 17 bytes with two, 15 with one ("0
        // 0.1 595.3 842") and 11 with none. Spare room is filled with spaces.
        for (int decimals = 2; decimals >= 0; --decimals) {
            box = "0 " + QByteArray::number(h - hr, 'f', decimals) + ' ' + QByteArray::number(wr, 'f', decimals) +
                  ' ' + QByteArray::number(h, 'f', 0);
            if (box.size() <= room)
                break;
        }
        if (box.size() > room)
            continue;
        data.replace(start, room, box.leftJustified(room, ' '));
        changed = true;
    }
    if (changed) {
        // The data is as long as the file was, so writing from the start replaces it without
        // truncation.
        f.seek(0);
        f.write(data);
    }
}

} // namespace

struct Printer::Impl {
    QString name;
    bool pdf = false;
    QPrinter printer{QPrinter::HighResolution};
    // Declared after the printer it draws on, so it is destroyed first. Null means no job is open.
    std::unique_ptr<DeviceCanvas> canvas;
    // The final name. While a PDF job is open the QPrinter itself writes to the temporary one.
    QString outputFile;
    int16_t unmappedPaper = 0;   // a paper code Qt has no size for, as set
    int16_t quality = kDmresHigh;
    int16_t bin = kDmbinAuto;
    int16_t duplex = 1;   // kept here too: a PDF has no duplex of its own
    bool trackDefault = false;
    bool failing = false;

    // Size queries call this first, so a printer marked as failing raises an error instead of
    // returning numbers.
    void requireReachable() const
    {
        if (failing)
            throw vb::RuntimeError(kPrinterError);
    }
    QPageLayout layout() const { return printer.pageLayout(); }
};

Printer::Printer(const QString& deviceName) : d(std::make_unique<Impl>())
{
    d->pdf = isPdfName(deviceName);
    if (d->pdf) {
        d->name = kPdfPrinterName;
        d->printer.setOutputFormat(QPrinter::PdfFormat);
        d->outputFile = documentsFolder() + QStringLiteral("/vozur.pdf");
        d->printer.setOutputFileName(d->outputFile);
        d->printer.setFullPage(false);
        // With zero margins the printable area is the whole sheet, so PhysicalOffsetPx starts at
        // 0,0.
        d->printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                             QPageLayout::Point));
    } else {
        d->name = deviceName;
        d->printer.setOutputFormat(QPrinter::NativeFormat);
        d->printer.setPrinterName(deviceName);
    }
}

Printer::~Printer()
{
    // A job still open is dropped, not finished, and its temporary PDF is removed.
    if (d->canvas)
        KillDoc();
}

QString Printer::DeviceName() const { return d->name; }
QString Printer::DriverName() const { return d->pdf ? QStringLiteral("PDF") : QStringLiteral("CUPS"); }
QString Printer::Port() const { return d->pdf ? QStringLiteral("FILE:") : d->name; }

// A remembered unmapped code wins over the layout. Otherwise the layout's Windows code is returned
// (9 for A4), or 256 for a size without one.
int16_t Printer::PaperSize() const
{
    if (d->unmappedPaper)
        return d->unmappedPaper;
    const int code = d->layout().pageSize().windowsId();
    return code > 0 && code < 256 ? int16_t(code) : int16_t(256);
}

bool Printer::PaperAvailable() const
{
    if (d->unmappedPaper)
        return false;
    const int code = d->layout().pageSize().windowsId();
    return code > 0 && code < 256;
}

void Printer::setPaperSize(int16_t code)
{
    if (code <= 0)
        throw vb::RuntimeError(kInvalidPropertyValue);
    // Only a size whose own code is this one: Qt maps some codes (A4 small)
    // onto another paper.
    const QPageSize::PageSizeId id = QPageSize::id(int(code));
    if (id == QPageSize::Custom || QPageSize(id).windowsId() != code) {
        // The code is kept so that PaperSize reads it back and PaperAvailable says no, while the
        // printer stays on its previous size. Code 10 ends here: it maps to A4, whose own code is
        // 9.
        d->unmappedPaper = code;
        return;
    }
    if (!d->printer.setPageSize(QPageSize(id)))
        throw vb::RuntimeError(kInvalidPropertyValue);
    // Cleared only once the printer took the size, so a refused one leaves the earlier state.
    d->unmappedPaper = 0;
}

int16_t Printer::Orientation() const { return d->layout().orientation() == QPageLayout::Landscape ? 2 : 1; }

void Printer::setOrientation(int16_t v)
{
    if (v != 1 && v != 2)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->printer.setPageOrientation(v == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Limited to the range of int16_t, with at least one copy.
int16_t Printer::Copies() const { return int16_t(std::clamp(d->printer.copyCount(), 1, 32767)); }

void Printer::setCopies(int16_t v)
{
    if (v < 1)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->printer.setCopyCount(v);
}

int16_t Printer::Duplex() const { return d->duplex; }

void Printer::setDuplex(int16_t v)
{
    switch (v) {
    case 1: d->printer.setDuplex(QPrinter::DuplexNone); break;
    case 2: d->printer.setDuplex(QPrinter::DuplexLongSide); break;
    case 3: d->printer.setDuplex(QPrinter::DuplexShortSide); break;
    default: throw vb::RuntimeError(kInvalidPropertyValue);
    }
    // Reached only for 1 to 3; a bad value throws above and leaves the old setting.
    d->duplex = v;
}

int16_t Printer::ColorMode() const { return d->printer.colorMode() == QPrinter::GrayScale ? 1 : 2; }

void Printer::setColorMode(int16_t v)
{
    if (v != 1 && v != 2)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->printer.setColorMode(v == 1 ? QPrinter::GrayScale : QPrinter::Color);
}

int16_t Printer::PrintQuality() const { return d->quality; }

void Printer::setPrintQuality(int16_t v)
{
    // Accepts -4 to -1 and any positive number. The value is only remembered; the resolution is
    // set through setResolution.
    if (v == 0 || v < -4)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->quality = v;
}

int16_t Printer::PaperBin() const { return d->bin; }

void Printer::setPaperBin(int16_t v)
{
    QPrinter::PaperSource source;
    const bool known = paperSourceOf(v, source);
    // Codes from 256 up are a driver's own bins and are accepted but only remembered. An unknown
    // lower code, such as 12, is an error.
    if (!known && v < 256)
        throw vb::RuntimeError(kInvalidPropertyValue);
    if (known && !d->pdf)
        d->printer.setPaperSource(source);
    d->bin = v;
}

bool Printer::TrackDefault() const { return d->trackDefault; }
void Printer::setTrackDefault(bool on) { d->trackDefault = on; }
bool Printer::Collate() const { return d->printer.collateCopies(); }
void Printer::setCollate(bool on) { d->printer.setCollateCopies(on); }

// Never zero or negative, so the twips divisions below hold: 1200 dpi gives 1.2 twips per pixel.
int Printer::Resolution() const { return d->printer.resolution() > 0 ? d->printer.resolution() : 72; }
double Printer::TwipsPerPixelX() const { return 1440.0 / Resolution(); }
double Printer::TwipsPerPixelY() const { return 1440.0 / Resolution(); }

// Full paper width in the current orientation: 210 mm x 1440 / 25.4 is 11905.5, rounded to 11906.
int32_t Printer::Width() const
{
    d->requireReachable();
    return int32_t(std::lround(d->layout().fullRect(QPageLayout::Millimeter).width() * kTwipsPerMm));
}

int32_t Printer::Height() const
{
    d->requireReachable();
    return int32_t(std::lround(d->layout().fullRect(QPageLayout::Millimeter).height() * kTwipsPerMm));
}

// Distance in device pixels from the paper's corner to the printable area's corner.
QPoint Printer::PhysicalOffsetPx() const
{
    d->requireReachable();
    const QPageLayout l = d->layout();
    return l.paintRectPixels(Resolution()).topLeft() - l.fullRectPixels(Resolution()).topLeft();
}

QSize Printer::PrintableSizePx() const
{
    d->requireReachable();
    return d->layout().paintRectPixels(Resolution()).size();
}

// Tells whether a job could start, without opening one. A PDF needs an existing, writable target
// folder; a queue must still be listed and valid.
bool Printer::hDC() const
{
    if (d->failing)
        return false;
    if (d->pdf) {
        const QFileInfo dir(QFileInfo(d->outputFile).absolutePath());
        return dir.isDir() && dir.isWritable();
    }
    return !QPrinterInfo::printerInfo(d->name).isNull() && d->printer.isValid();
}

// Only a PDF with no open job asks for a file. False means the dialog was cancelled or gave no
// name, and nothing has changed then.
bool Printer::StartDoc()
{
    if (!d->pdf || d->canvas)
        return true;
    const QString document = documentSource() ? documentSource()() : QString();
    QString preset = d->outputFile;
    if (!document.isEmpty()) {
        const QFileInfo drawing(document);
        // completeBaseName drops only the last suffix, so plan.v2.dxf is offered as plan.v2.pdf.
        preset = drawing.absolutePath() + QLatin1Char('/') + drawing.completeBaseName() + QStringLiteral(".pdf");
    }
    FileDialogRequest req;
    req.save = true;
    req.title = QStringLiteral("PDFファイルに印刷");
    req.filter = QStringLiteral("PDFファイル (*.pdf)|*.pdf");
    req.initDir = QFileInfo(preset).absolutePath();
    req.fileName = preset;
    req.defaultExt = QStringLiteral("pdf");
    req.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    const FileDialogResult answer = uiHandler().fileDialog(req);
    if (!answer.accepted || answer.fileName.isEmpty())
        return false;
    QString chosen = answer.fileName;
    // Only a name without a suffix gets .pdf; another suffix is kept as chosen.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".pdf");
    setOutputFileName(chosen);
    return true;
}

Canvas& Printer::canvas()
{
    if (!d->canvas) {
        if (d->pdf) {
            // A leftover from an earlier job is removed, and the temporary name is set before the
            // canvas starts on the printer.
            QFile::remove(partName(d->outputFile));
            d->printer.setOutputFileName(partName(d->outputFile));
        }
        d->canvas = std::make_unique<DeviceCanvas>(&d->printer);
    }
    return *d->canvas;
}

bool Printer::jobOpen() const { return d->canvas != nullptr; }

// Goes through canvas(), so it opens the job if none is open yet.
bool Printer::NewPage()
{
    return static_cast<DeviceCanvas&>(canvas()).NewPage();
}

bool Printer::EndDoc()
{
    if (!d->canvas)
        return true;
    // The canvas finishes the output before the printer state is read; an earlier look could miss
    // an error raised while closing.
    d->canvas->EndDoc();
    d->canvas.reset();
    const bool failed = d->printer.printerState() == QPrinter::Error;
    if (!d->pdf)
        return !failed;
    d->printer.setOutputFileName(d->outputFile);
    const QString part = partName(d->outputFile);
    // No temporary file means nothing was written, which counts as failure.
    if (!QFileInfo::exists(part))
        return false;
    if (failed) {
        QFile::remove(part);
        return false;
    }
    // Millimetres to points, 72 to the inch: 210 mm gives 595.28.
    exactMediaBoxes(part, d->layout().fullRect(QPageLayout::Millimeter).width() * 72 / 25.4,
                    d->layout().fullRect(QPageLayout::Millimeter).height() * 72 / 25.4);
    // QFile::rename does not overwrite, so the old file goes first, and only now that its
    // replacement is complete.
    QFile::remove(d->outputFile);
    return QFile::rename(part, d->outputFile);
}

void Printer::KillDoc()
{
    if (!d->canvas)
        return;
    // Aborting comes before EndDoc, which would otherwise complete the job. An existing PDF under
    // the final name is not touched.
    if (d->printer.printerState() == QPrinter::Active)
        d->printer.abort();
    d->canvas->EndDoc();
    d->canvas.reset();
    if (d->pdf) {
        QFile::remove(partName(d->outputFile));
        d->printer.setOutputFileName(d->outputFile);
    }
}

QString Printer::OutputFileName() const { return d->outputFile; }

void Printer::setOutputFileName(const QString& path)
{
    d->outputFile = path;
    if (!d->canvas)
        d->printer.setOutputFileName(path);
}

QPrinter& Printer::qprinter() { return d->printer; }

void Printer::copyTo(QPrinter& to) const
{
    const QPrinter& from = d->printer;
    // Format and printer name select the print engine, so they come before the settings that apply
    // to it.
    to.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    to.setOutputFileName(d->outputFile);
    to.setFullPage(from.fullPage());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setResolution(from.resolution());
}

void Printer::setFailingForTests(bool on) { d->failing = on; }

void Printer::setMarginsForTests(double twips)
{
    // A point is 20 twips, so 1440 twips make 72 points. The minimum margins are zeroed first, as
    // the layout would refuse margins below them.
    const double pt = twips / 20.0;
    QPageLayout l = d->layout();
    l.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    l.setMargins(QMarginsF(pt, pt, pt, pt));
    d->printer.setPageLayout(l);
}

void Printer::setResolution(int dpi)
{
    // Zero or negative values are ignored without an error.
    if (dpi > 0)
        d->printer.setResolution(dpi);
}

// ---- the printer list

namespace {

std::unique_ptr<Printer>& currentStore()
{
    static std::unique_ptr<Printer> current;
    return current;
}

} // namespace

// The owner is kept only for comparison in ForgetPrintDocumentSource and is never dereferenced.
void SetPrintDocumentSource(std::function<QString()> source, const void* owner)
{
    documentSource() = std::move(source);
    documentOwner() = owner;
}

void ForgetPrintDocumentSource(const void* owner)
{
    // A newer owner may have replaced the source; a late call from the previous one must not
    // remove it.
    if (documentOwner() != owner)
        return;
    documentSource() = {};
    documentOwner() = nullptr;
}

// Created on first use from the system's default queue, or as the PDF printer if there is none.
// The reference holds until SelectCurrentPrinter replaces the object.
Printer& CurrentPrinter()
{
    auto& p = currentStore();
    if (!p) {
        const QString queue = QPrinterInfo::defaultPrinterName();
        p = std::make_unique<Printer>(queue.isEmpty() ? kPdfPrinterName : queue);
    }
    return *p;
}

QStringList PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << kPdfPrinterName;
    return names;
}

bool SelectCurrentPrinter(const QString& name)
{
    for (const QString& n : PrinterNames()) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // The new printer starts with fresh settings under the listed spelling of the name.
            // The old one is destroyed, which drops its open job and invalidates references to it.
            currentStore() = std::make_unique<Printer>(n);
            return true;
        }
    }
    return false;
}

} // namespace platform
