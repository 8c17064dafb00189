// The finish schedule as a tagged binary data file (.sgh) and as
// tab-separated text, both in CP932, both written beside the target and
// renamed over it only when complete.
#include <QDir>
#include <QtEndian>

#include "estimate/finish/preview_data.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"

namespace {

// Little-endian record writer of the data file.
class Writer {
public:
    QByteArray bytes;
    void i16(int16_t v)
    {
        // Goes through a byte buffer so the file has the same byte order on any host: 258 is
        // written as 02 01.
        char b[2];
        qToLittleEndian<int16_t>(v, b);
        bytes.append(b, 2);
    }
    void i32(int32_t v)
    {
        char b[4];
        qToLittleEndian<int32_t>(v, b);
        bytes.append(b, 4);
    }
    // Opens a block with eight bytes: the tag, then the size given by the caller, which is not
    // checked against what follows.
    void header(int32_t tag, int32_t size)
    {
        i32(tag);
        i32(size);
    }
    // A counted string; text without a CP932 form becomes "?".
    void str(const QString& s)
    {
        // The count is in CP932 bytes, not characters, so it must be taken after conversion: a
        // name of four kanji has a count of 8. It is stored as a signed 16-bit value, hence the
        // limit of 32767 and the error beyond it.
        const QByteArray b = vb::toCp932(s);
        if (b.size() > 32767)
            throw vb::RuntimeError(5, QStringLiteral("文字列が長すぎます。"));
        i16(int16_t(b.size()));
        bytes.append(b);
    }
    // Descriptor: the dimension count, then per dimension its element count
    // and lower bound, first dimension first.
    void descriptor(std::initializer_list<int32_t> counts)
    {
        // {9} gives ten bytes: 1 as the dimension count, 9 as the element count, 0 as the lower
        // bound. Two dimensions take eighteen. Exactly as many elements must be written afterwards
        // as were announced here.
        i16(int16_t(counts.size()));
        for (int32_t n : counts) {
            i32(n);
            i32(0);
        }
    }
    void textBlock(int32_t tag, const QString& text)
    {
        // Here the 32-bit size in the header is the real byte length, so the text carries no count
        // of its own and may exceed the limit in str.
        const QByteArray b = vb::toCp932(text);
        header(tag, int32_t(b.size()));
        bytes.append(b);
    }
};

const QString kTab = QStringLiteral("\t");

// Joins four name and value pairs into one line of eight fields. first is 0 for site to veranda
// area or 4 for the floor areas; anything above 4 would run past names.
QString areaLine(const std::array<QString, 9>& v, int first)
{
    static const char* const names[8] = {"敷地面積",   "建築面積",   "吹抜面積",   "ベランダ面積",
                                         "１階床面積", "２階床面積", "３階床面積", "延べ床面積"};
    QStringList parts;
    for (int i = first; i < first + 4; ++i)
        parts << QString::fromUtf8(names[i]) << v[size_t(i)];
    return parts.join(kTab);
}

// Writes through a temporary file in the target's folder; false after the
// message that fits the stage that failed.
enum class Stage { Temp, Write, Rename };

// Report is called with the stage and the error, before false is returned; only vb::RuntimeError
// is turned into a result this way.
template <class Report>
bool writeStaged(const QString& path, const QByteArray& bytes, Report report)
{
    // Moved on just before each step, so the catch block knows which one threw: a failing commit
    // finds Rename.
    Stage stage = Stage::Temp;
    try {
        platform::SafeFile file(path);
        file.create();
        stage = Stage::Write;
        file.writeAll(bytes);
        stage = Stage::Rename;
        file.commit();
        return true;
    } catch (const vb::RuntimeError& e) {
        report(stage, e);
        return false;
    }
}

} // namespace

QByteArray PreviewHeyaData::SiageDataBytes() const
{
    Writer w;
    w.textBlock(0, QStringLiteral("tamrixpro\t仕上一覧表データ"));
    w.textBlock(0, QStringLiteral("version\t1"));

    // The size stays 24 whatever the length of the strings below, so a reader must parse this
    // record field by field and cannot skip it by size.
    w.header(2, 24);
    w.i32(8);
    w.i32(7);
    w.descriptor({9});
    for (size_t i = 0; i < 8; ++i)
        w.str(OutlineLabels[i]);
    // Eight labels and this empty string make up the nine elements announced.
    w.str(QString());
    w.descriptor({9});
    for (size_t i = 0; i < 5; ++i)
        w.str(OutlineValues[i]);
    // Slots 5 and 6 take the joined area lines in place of OutlineValues[5] and [6]; with the five
    // values before, OutlineValues[7] and an empty string, the count is again nine.
    w.str(areaLine(AreaValues, 0));
    w.str(areaLine(AreaValues, 4));
    w.str(OutlineValues[7]);
    w.str(QString());
    w.descriptor({8});
    for (size_t i = 8; i < 16; ++i)
        w.str(OutlineLabels[i]);
    w.descriptor({8});
    for (size_t i = 0; i < 8; ++i)
        w.str(ExteriorValues[i][0] + kTab + ExteriorValues[i][1]);

    // The total stands ahead of the room records, so it needs a pass of its own over the pages.
    // Page numbers without a page are passed over in both loops.
    int32_t rooms = 0;
    for (int32_t p = 0; p < PageCount; ++p)
        if (const SchedulePage* page = SchedulePages.find(p))
            rooms += page->RoomCount;
    w.header(3, 4);
    w.i32(rooms);
    for (int32_t p = 0; p < PageCount; ++p) {
        const SchedulePage* page = SchedulePages.find(p);
        if (!page)
            continue;
        for (int32_t k = 0; k < page->RoomCount; ++k) {
            const ScheduleRoom* r = page->Rooms.find(k);
            if (!r)
                continue;
            // As with the outline record, 82 is a fixed value and does not grow with the strings.
            w.header(4, 82);
            w.i16(r->Storey);
            w.i16(r->SheetNo);
            w.str(r->RoomName);
            // Nine finish rows by however many entry slots this room has, so the second dimension
            // can differ from room to room.
            w.descriptor({9, r->Finishes.entrySlots()});
            for (const QString& s : r->Finishes.cells)
                w.str(s);
            // These counts and the fitting strings go out without a descriptor; a reader has to
            // know their number in advance.
            for (int16_t n : r->FinishCounts)
                w.i16(n);
            for (const QString& s : r->FittingCounts)
                w.str(s);
            w.descriptor({int32_t(r->Accessories.size())});
            for (const QString& s : r->Accessories)
                w.str(s);
            w.i16(r->AccessoryCount);
            w.i16(r->LineCount);
            w.i16(r->UpperLines);
            w.i16(r->LowerLines);
        }
    }
    // Written as a text block, so long remarks are not held to the 16-bit string count.
    w.textBlock(5, Remarks);
    // Tag -1 with size 0 marks the end of the data.
    w.header(-1, 0);
    return w.bytes;
}

QByteArray PreviewHeyaData::SiageTextBytes() const
{
    QStringList lines;
    // Fields are joined with tabs; an empty list gives a blank line, which separates the sections.
    auto line = [&](const QStringList& fields) { lines << fields.join(kTab); };
    line({QStringLiteral("設計概要書")});
    for (size_t k = 0; k < 5; ++k)
        line({OutlineLabels[k], OutlineValues[k]});
    line({OutlineLabels[5], areaLine(AreaValues, 0)});
    line({OutlineLabels[6], areaLine(AreaValues, 4)});
    line({OutlineLabels[7], OutlineValues[7]});
    line({});
    line({QStringLiteral("外部仕上表")});
    // Seven exterior rows here, labels 8 to 14, while the data file stores eight.
    for (size_t i = 0; i < 7; ++i)
        line({OutlineLabels[8 + i], ExteriorValues[i][0], ExteriorValues[i][1]});
    line({});
    // The printed schedule heads part 160 TV and part 170 TEL: so does this.
    line({QString(), QStringLiteral("部屋名"), QStringLiteral("天井仕上"), QStringLiteral("壁仕上"), QStringLiteral("床仕上"),
          QStringLiteral("廻り縁"), QStringLiteral("照明Ａ"), QStringLiteral("照明Ｂ"), QStringLiteral("照明Ｃ"),
          QStringLiteral("ＳＷ"), QStringLiteral("ＳＷ３"), QStringLiteral("コンセント"), QStringLiteral("専用コンセント"),
          QStringLiteral("ＴＶ"), QStringLiteral("ＴＥＬ"), QString(), QStringLiteral("付帯付属品")});
    // Under the first heading row, this one names what the second line of each room holds: the
    // base below each finish, and the skirting below the cornice.
    QStringList second(17);
    second[2] = QStringLiteral("天井下地");
    second[3] = QStringLiteral("壁下地");
    second[4] = QStringLiteral("床下地");
    second[5] = QStringLiteral("巾　木");
    line(second);

    // The storey is printed only when it changes: rooms on 1, 1, 2 give "1階", blank, "2階". Both
    // variables live outside the page loop, so a storey running on to the next page is not
    // repeated. first makes the opening room print even if its storey equals the starting -1.
    int16_t previous = -1;
    bool first = true;
    for (int32_t p = 0; p < PageCount; ++p) {
        const SchedulePage* page = SchedulePages.find(p);
        if (!page)
            continue;
        for (int32_t k = 0; k < page->RoomCount; ++k) {
            const ScheduleRoom* r = page->Rooms.find(k);
            if (!r)
                continue;
            // Takes only entry 0 of a finish row; a missing cell becomes an empty field, so later
            // columns stay in place.
            auto finish = [&](int row) {
                const QString* s = r->Finishes.find(row, 0);
                return s ? *s : QString();
            };
            auto accessory = [&](int i) {
                const QString* s = r->Accessories.find(i);
                return s ? *s : QString();
            };
            QStringList a, b;
            a << (first || r->Storey != previous ? QString::number(r->Storey) + QStringLiteral("階") : QString())
              << r->RoomName;
            b << QString() << QString();
            // Even rows go on the upper line, odd rows below: c = 1 puts row 2, the wall finish,
            // above row 3, the wall base.
            for (int c = 0; c < 4; ++c) {
                a << finish(2 * c);
                b << finish(2 * c + 1);
            }
            // Fittings fill only the upper line; the lower one gets blanks to keep the accessories
            // aligned.
            for (size_t f = 0; f < 9; ++f) {
                a << r->FittingCounts[f];
                b << QString();
            }
            // Six accessories at most, 0 to 2 above 3 to 5, in fields 15 to 17. Their heading sits
            // in field 16, over the middle column.
            for (int i = 0; i < 3; ++i) {
                a << accessory(i);
                b << accessory(3 + i);
            }
            line(a);
            line(b);
            previous = r->Storey;
            first = false;
        }
    }

    line({QStringLiteral("備　　考")});
    // One line more than there are carriage returns, so empty remarks still give one row.
    const int32_t crs = CharCount(Remarks, QStringLiteral("\r"));
    qsizetype at = 0;
    for (int32_t j = 0; j <= crs; ++j) {
        // For "AB\r\nCD" the first pass finds the break at 2, writes "AB" and moves to 4, past
        // both CR and LF; the second finds none, and the length -1 takes the rest, "CD".
        const qsizetype cr = Remarks.indexOf(QLatin1Char('\r'), at);
        line({QString(), Remarks.mid(at, cr < 0 ? -1 : cr - at)});
        if (cr < 0)
            at = Remarks.size();
        else
            at = cr + 2;
    }
    QByteArray out;
    for (const QString& l : lines)
        out += vb::toCp932(l) + "\r\n";
    return out;
}

// The bytes are built while the arguments are evaluated, before writeStaged enters its try block.
// An overlong string therefore reaches the caller as an exception, with no file begun.
bool PreviewHeyaData::SaveSiageData(const QString& path)
{
    return writeStaged(path, SiageDataBytes(), [](Stage stage, const vb::RuntimeError& e) {
        // This stage shows two messages, the error's own text and then the general one; a failed
        // write shows only a general one, a failed rename only the error's text.
        if (stage == Stage::Temp) {
            vb::MsgBox(e.description(), vb::vbCritical, gAppTitle);
            vb::MsgBox(QStringLiteral("一時ファイルの取得に失敗しました。"), vb::vbCritical, gAppTitle);
        } else if (stage == Stage::Write) {
            vb::MsgBox(QStringLiteral("ファイルの保存中にエラーが発生しました。"), vb::vbCritical, gAppTitle);
        } else {
            vb::MsgBox(e.description(), vb::vbCritical, gAppTitle);
        }
    });
}

bool PreviewHeyaData::SaveSiageText(const QString& path)
{
    // Whatever the stage, the message names the file the user chose.
    return writeStaged(path, SiageTextBytes(), [&path](Stage stage, const vb::RuntimeError& e) {
        // An error raised without a text falls back on the description for its number, so the
        // message always tries to give a reason.
        const QString why = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
        const QString text = QStringLiteral("「") + QDir::toNativeSeparators(path) +
                             QStringLiteral("」を保存できませんでした。\r") + why;
        if (stage == Stage::Write)
            vb::MsgBox(QStringLiteral("SaveSiageText\r") + text, vb::vbExclamation, gAppTitle);
        else
            vb::MsgBox(text, vb::vbCritical, gAppTitle);
    });
}
