// Paper strings of books: the printer's paper code ("000") and its
// orientation digit (1 portrait, 2 landscape).
#include "sheets/document/paper_sizes.h"

#include <iterator>

#include "platform/draw/printer.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace CADSubModule {

namespace {

// Sizes as the names spell them: Executive is 7 1/2 x 10 1/2 inches and
// envelope #12 4 1/2 x 11 inches here.
constexpr PaperRow kPapers[] = {
    {1, u"レター、8 1/2 x 11 インチ", 8.5, 11, true},
    {2, u"レター スモール、8 1/2 x 11 インチ", 8.5, 11, true},
    {3, u"タブロイド、11 x 17 インチ", 11, 17, true},
    {4, u"レジャー、17 x 11 インチ", 17, 11, true},
    {5, u"リーガル、8 1/2 x 14 インチ", 8.5, 14, true},
    {6, u"ステートメント、5 1/2 x 8 1/2 インチ", 5.5, 8.5, true},
    {7, u"エグゼクティブ、7 1/2 x 10 1/2 インチ", 7.5, 10.5, true},
    {8, u"A3、297 x 420 mm", 297, 420, false},
    {9, u"A4、210 x 297 mm", 210, 297, false},
    {11, u"A5、148 x 210 mm", 148, 210, false},
    {12, u"B4、250 x 354 mm", 250, 354, false},
    {13, u"B5、182 x 257 mm", 182, 257, false},
    {14, u"フォリオ、8 1/2 x 13 インチ", 8.5, 13, true},
    {15, u"クォート、215 x 275 mm", 215, 275, false},
    {16, u"10 x 14 インチ", 10, 14, true},
    {17, u"11 x 17 インチ", 11, 17, true},
    {18, u"ノート、8 1/2 x 11 インチ", 8.5, 11, true},
    {19, u"封筒 #9、3 7/8 x 8 7/8 インチ", 3.875, 8.875, true},
    {20, u"封筒 #10、4 1/8 x 9 1/2 インチ", 4.125, 9.5, true},
    {21, u"封筒 #11、4 1/2 x 10 3/8 インチ", 4.5, 10.375, true},
    {22, u"封筒 #12、4 1/2 x 11 インチ", 4.5, 11, true},
    {23, u"封筒 #14、5 x 11 1/2 インチ", 5, 11.5, true},
    {24, u"C サイズ シート", 0, 0, true},
    {25, u"D サイズ シート", 0, 0, true},
    {26, u"E サイズ シート", 0, 0, true},
    {27, u"封筒 DL、110 x 220 mm", 110, 220, false},
    {28, u"封筒 C5、162 x 229 mm", 162, 229, false},
    {29, u"封筒 C3、324 x 458 mm", 324, 458, false},
    {30, u"封筒 C4、229 x 324 mm", 229, 324, false},
    {31, u"封筒 C6、114 x 162 mm", 114, 162, false},
    {32, u"封筒 C65、114 x 229 mm", 114, 229, false},
    {33, u"封筒 B4、250 x 353 mm", 250, 353, false},
    {34, u"封筒 B5、176 x 250 mm", 176, 250, false},
    {35, u"封筒 B6、176 x 125 mm", 176, 125, false},
    {36, u"封筒、110 x 230 mm", 110, 230, false},
    {37, u"封筒 Monarch、3 7/8 x 7 1/2 インチ", 3.875, 7.5, true},
    {38, u"封筒、3 5/8 x 6 1/2 インチ", 3.625, 6.5, true},
    {39, u"U.S. スタンダード ファンフォールド、14 7/8 x 11 インチ", 14.875, 11, true},
    {40, u"ドイツ スタンダード ファンフォールド、8 1/2 x 12 インチ", 8.5, 12, true},
    {41, u"ドイツ リーガル ファンフォールド、8 1/2 x 13 インチ", 8.5, 13, true},
    {256, u"ユーザ定義", 0, 0, false},
};

// The paper code of the first three characters; -1 when they are not digits.
int paperCode(const QString& paper)
{
    // Longer strings are fine, as only the first three characters are read: "0092" gives 9.
    if (paper.size() < 3)
        return -1;
    int v = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar c = paper.at(i);
        // The plain range test lets in ASCII digits alone. QChar::isDigit would also accept
        // full-width digits, for which the subtraction below gives nonsense.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and is not the
// caller's to free. The -1 that paperCode gives for a malformed string matches no row and ends as
// nullptr.
const PaperRow* FindPaperRow(int code)
{
    for (const PaperRow& r : kPapers)
        if (r.code == code)
            return &r;
    return nullptr;
}

// The name comes from the code and the suffix from the last character, each on its own: "0422" has
// no row but still gives "未知の用紙 横".
QString GetPaperSizeName(const QString& paper)
{
    if (paper.isEmpty())
        return QString();
    const PaperRow* row = FindPaperRow(paperCode(paper));
    QString name = row ? QString::fromUtf16(row->name) : QStringLiteral("未知の用紙");
    if (paper.endsWith(QLatin1Char('1')))
        name += QStringLiteral(" 縦");
    else if (paper.endsWith(QLatin1Char('2')))
        name += QStringLiteral(" 横");
    return name;
}

void ApplyBookPrinterSettings(int16_t book, int16_t store)
{
    ApplyBookPrinterSettings(book, store, platform::CurrentPrinter());
}

void ApplyBookPrinterSettings(int16_t book, int16_t store, platform::Printer& printer)
{
    // A book of -1 leaves early, before the printer is touched at all.
    if (book == -1)
        return;
    CADModule::CadBookRec& b = CADModule::gCadBook[book];
    if (store) {
        // The zero padding keeps the code three characters wide, as paperCode needs: paper 9 in
        // landscape is stored as "0092", a user-defined paper in portrait as "2561".
        b.Paper = QStringLiteral("%1").arg(printer.PaperSize(), 3, 10, QLatin1Char('0')) +
                  QString::number(printer.Orientation());
    } else if (!b.Paper.isEmpty()) {
        // Whatever the printer refuses it keeps, and a paper without a size
        // here (A4 small, the C to E sheets, a size of its own) leaves the
        // printer's; the book is still shown.
        const int code = paperCode(b.Paper);
        const PaperRow* row = FindPaperRow(code);
        // Paper and orientation have a try block each, so a printer that refuses the paper is
        // still asked for the orientation.
        try {
            if (row && row->w > 0 && code != printer.PaperSize())
                printer.setPaperSize(int16_t(code));
        } catch (const vb::RuntimeError&) {
        }
        try {
            // digitValue gives -1 when the last character is no digit; if the printer throws at
            // such a value, the catch below drops the error.
            const int orientation = b.Paper.back().digitValue();
            if (orientation != printer.Orientation())
                printer.setOrientation(int16_t(orientation));
        } catch (const vb::RuntimeError&) {
        }
    }
    // Reached when storing and when applying alike, and also for a book without a paper string. It
    // stands outside the try blocks, so an error raised here goes to the caller.
    printer.setOrientation(printer.Orientation());
}

} // namespace CADSubModule
