// Paper strings of books: the printer's paper code ("000") and its
// orientation digit (1 portrait, 2 landscape).
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "sheets/document/cad_module.h"

namespace CADSubModule {

namespace {

QString paperName(int code)
{
    static const char16_t* const kNames[] = {
        nullptr,
        u"レター、8 1/2 x 11 インチ",
        u"レター スモール、8 1/2 x 11 インチ",
        u"タブロイド、11 x 17 インチ",
        u"レジャー、17 x 11 インチ",
        u"リーガル、8 1/2 x 14 インチ",
        u"ステートメント、5 1/2 x 8 1/2 インチ",
        u"エグゼクティブ、7 1/2 x 10 1/2 インチ",
        u"A3、297 x 420 mm",
        u"A4、210 x 297 mm",
        nullptr,
        u"A5、148 x 210 mm",
        u"B4、250 x 354 mm",
        u"B5、182 x 257 mm",
        u"フォリオ、8 1/2 x 13 インチ",
        u"クォート、215 x 275 mm",
        u"10 x 14 インチ",
        u"11 x 17 インチ",
        u"ノート、8 1/2 x 11 インチ",
        u"封筒 #9、3 7/8 x 8 7/8 インチ",
        u"封筒 #10、4 1/8 x 9 1/2 インチ",
        u"封筒 #11、4 1/2 x 10 3/8 インチ",
        u"封筒 #12、4 1/2 x 11 インチ",
        u"封筒 #14、5 x 11 1/2 インチ",
        u"C サイズ シート",
        u"D サイズ シート",
        u"E サイズ シート",
        u"封筒 DL、110 x 220 mm",
        u"封筒 C5、162 x 229 mm",
        u"封筒 C3、324 x 458 mm",
        u"封筒 C4、229 x 324 mm",
        u"封筒 C6、114 x 162 mm",
        u"封筒 C65、114 x 229 mm",
        u"封筒 B4、250 x 353 mm",
        u"封筒 B5、176 x 250 mm",
        u"封筒 B6、176 x 125 mm",
        u"封筒、110 x 230 mm",
        u"封筒 Monarch、3 7/8 x 7 1/2 インチ",
        u"封筒、3 5/8 x 6 1/2 インチ",
        u"U.S. スタンダード ファンフォールド、14 7/8 x 11 インチ",
        u"ドイツ スタンダード ファンフォールド、8 1/2 x 12 インチ",
        u"ドイツ リーガル ファンフォールド、8 1/2 x 13 インチ",
    };
    if (code == 256)
        return QStringLiteral("ユーザ定義");
    if (code > 0 && code < int(std::size(kNames)) && kNames[code])
        return QString::fromUtf16(kNames[code]);
    return QStringLiteral("未知の用紙");
}

// The paper code of the first three characters; -1 when they are not digits.
int paperCode(const QString& paper)
{
    if (paper.size() < 3)
        return -1;
    int v = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar c = paper.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

QString GetPaperSizeName(const QString& paper)
{
    if (paper.isEmpty())
        return QString();
    QString name = paperName(paperCode(paper));
    if (paper.endsWith(QLatin1Char('1')))
        name += QStringLiteral(" 縦");
    else if (paper.endsWith(QLatin1Char('2')))
        name += QStringLiteral(" 横");
    return name;
}

void ApplyBookPrinterSettings(int16_t book, int16_t store, QPrinter& printer)
{
    if (book == -1)
        return;
    CADModule::CadBookRec& b = CADModule::gCadBook[book];
    const QPageLayout layout = printer.pageLayout();
    if (store) {
        int code = layout.pageSize().windowsId();
        if (code <= 0)
            code = 256;   // a size the printer codes do not name
        const int orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
        b.Paper = QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')) + QString::number(orientation);
        return;
    }
    if (b.Paper.isEmpty())
        return;
    // A paper without a name here ("未知の用紙", "ユーザ定義") leaves the
    // printer's own size.
    const int code = paperCode(b.Paper);
    const bool known = code > 0 && code != 256 && paperName(code) != QStringLiteral("未知の用紙");
    if (known && code != layout.pageSize().windowsId()) {
        const QPageSize::PageSizeId id = QPageSize::id(code);
        if (id != QPageSize::Custom)
            printer.setPageSize(QPageSize(id));
    }
    const QChar last = b.Paper.back();
    const QPageLayout::Orientation wanted = last == QLatin1Char('2') ? QPageLayout::Landscape : QPageLayout::Portrait;
    if ((last == QLatin1Char('1') || last == QLatin1Char('2')) && printer.pageLayout().orientation() != wanted)
        printer.setPageOrientation(wanted);
}

} // namespace CADSubModule
