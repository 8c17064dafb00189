/*
 * Pins down the conversion between UTF-16 text and CP932 bytes in both directions. Tables of text
 * and byte pairs fix single mappings, and a sweep over the double-byte codes then checks that
 * decoding and encoding agree. Further tests cover input that cannot be converted, which yields
 * substitute characters instead of an error, and cutting to a byte limit. The last one runs both
 * directions from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/vb/cp932.h"

namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }
// The length is found by looking for the terminating zero, so data with a zero byte inside needs
// an explicit length, as in the embedded-null cases further down.
QByteArray b(const char* s) { return QByteArray(s); }

} // namespace

TEST(VbCp932, KnownCharactersMapBothWays)
{
    struct Case {
        const char16_t* text;
        const char* bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc\\~", "abc\\~"},       // 0x5C stays a backslash, 0x7E a tilde
        {u"あ", "\x82\xA0"},
        {u"～", "\x81\x60"},         // FULLWIDTH TILDE, Windows' reading of 0x8160
        {u"①", "\x87\x40"},         // NEC row 13
        {u"髙", "\xFB\xFC"},         // IBM extension
        {u"ⅰ", "\xFA\x40"},
        {u"＼", "\x81\x5F"},
        {u"￥", "\x81\x8F"},
        {u"－", "\x81\x7C"},
        {u"￢", "\x81\xCA"},
        {u"ｱｶﾞ｡ﾟ", "\xB1\xB6\xDE\xA1\xDF"},
        {u"図面データ", "\x90\x7D\x96\xCA\x83\x66\x81\x5B\x83\x5E"},
        {u"\r\n\t", "\r\n\t"},
    };
    for (const Case& c : cases) {
        const QString text = u(c.text);
        EXPECT_EQ(vb::toCp932(text), b(c.bytes)) << text.toStdString();
        EXPECT_EQ(vb::fromCp932(b(c.bytes)), text) << text.toStdString();
        // The length function must agree with the encoder, because callers can use it without
        // encoding first.
        EXPECT_EQ(vb::cp932Length(text), qsizetype(strlen(c.bytes))) << text.toStdString();
    }
}

TEST(VbCp932, EncoderPrefersWindowsCodesForDuplicates)
{
    // NEC-selected IBM rows (0xED/0xEE) and NEC row 13 duplicates decode, but
    // encode to the codes Windows writes.
    EXPECT_EQ(vb::fromCp932(b("\xED\x40")), u(u"纊"));
    EXPECT_EQ(vb::toCp932(u(u"纊")), b("\xFA\x5C"));
    EXPECT_EQ(vb::fromCp932(b("\xEE\xEF")), u(u"ⅰ"));
    EXPECT_EQ(vb::toCp932(u(u"ⅰ")), b("\xFA\x40"));
    EXPECT_EQ(vb::fromCp932(b("\x87\x90")), u(u"≒"));
    EXPECT_EQ(vb::toCp932(u(u"≒")), b("\x81\xE0"));
    // Code points Linux input methods produce for the same marks.
    EXPECT_EQ(vb::toCp932(u(u"〜")), b("\x81\x60")); // WAVE DASH
    EXPECT_EQ(vb::toCp932(u(u"−")), b("\x81\x7C")); // MINUS SIGN
}

TEST(VbCp932, UnmappableBecomesQuestionMark)
{
    EXPECT_EQ(vb::toCp932(u(u"a€b")), b("a?b"));
    EXPECT_EQ(vb::toCp932(u(u"😀x")), b("?x")); // one "?" for a surrogate pair
    EXPECT_EQ(vb::toCp932(u(u"한")), b("?"));
    EXPECT_EQ(vb::cp932Length(u(u"😀")), 1);
    // Encoding reports a missing character as -1 and decoding reports a missing code as 0xFFFF.
    // Both lie outside the valid results.
    EXPECT_EQ(vb::cp932Encode(u'€'), -1);
    EXPECT_EQ(vb::cp932Encode(u'あ'), 0x82A0);
    EXPECT_EQ(vb::cp932Decode(0x82A0), u'あ');
    EXPECT_EQ(vb::cp932Decode(0x8540), char16_t(0xFFFF));
}

TEST(VbCp932, BrokenBytesDecodeSafely)
{
    struct Case {
        QByteArray bytes;
        const char16_t* text;
    };
    // Whether the second byte is a possible trail byte decides how much is consumed. A space
    // (0x20) is not one, so just the lead byte becomes "?" and the space survives. "A" (0x41) is
    // one, so the pair becomes a single mark. The literal is split there because "A" would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {b("a\x82"), u"a?"},             // lead byte at the end
        {b("\x82 A"), u"? A"},           // lead byte with a bad trail byte
        {b("\x82" "A"), u"・"},          // trail in range, code unassigned
        {b("\x85\x40"), u"・"},          // well-formed but unassigned
        {b("\x80\xA0\xFD\xFE\xFF"), u"?????"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::fromCp932(c.bytes), u(c.text)) << c.bytes.toHex().toStdString();
    EXPECT_EQ(vb::fromCp932(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
    EXPECT_EQ(vb::fromCp932(nullptr, 5), QString());
    EXPECT_EQ(vb::fromCp932("abc", -1), QString());
    // The field variant stops at the first zero byte, as in fixed-size records, and a character
    // cut off by the end of the field becomes "?".
    EXPECT_EQ(vb::fromCp932Field("ab\0cd", 5), QStringLiteral("ab"));
    EXPECT_EQ(vb::fromCp932Field("\x82\xA0\x82", 3), u(u"あ?"));
}

TEST(VbCp932, EveryAssignedCodeRoundTripsThroughItsCharacter)
{
    // Decoding then encoding gives back the code, except for the duplicate
    // rows whose characters Windows writes with another code.
    int assigned = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // The range of the loop also spans single-byte codes such as the half-width katakana,
        // which cannot start a pair.
        if (!vb::isCp932LeadByte(uint8_t(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const uint16_t code = uint16_t(lead << 8 | trail);
            const char16_t c = vb::cp932Decode(code);
            if (c == 0xFFFF)
                continue;
            ++assigned;
            const int32_t back = vb::cp932Encode(c);
            // This rules out -1 and single-byte results, so the narrowing cast below is valid.
            ASSERT_GT(back, 0xFF) << std::hex << code;
            // Duplicates may come back as another code, but that code must still stand for the
            // same character.
            EXPECT_EQ(vb::cp932Decode(uint16_t(back)), c) << std::hex << code;
            const bool duplicateRow = lead == 0xED || lead == 0xEE || lead == 0xFA
                || (lead == 0x87 && trail >= 0x90);
            if (!duplicateRow) {
                EXPECT_EQ(back, code) << std::hex << code;
            }
        }
    }
    EXPECT_GT(assigned, 7900); // JIS X 0208 + NEC + IBM + user area
}

TEST(VbCp932, CuttingNeverSplitsADoubleByteCharacter)
{
    const QString s = u(u"aあｱ①b");
    struct Case {
        qsizetype max;
        const char* bytes;
        const char16_t* prefix;
    };
    // The characters end at bytes 1, 3, 4, 6 and 7. A limit of 5 therefore gives the same as 4,
    // since "①" needs bytes 5 and 6. A negative limit counts as 0.
    const Case cases[] = {
        {0, "", u""},
        {1, "a", u"a"},
        {2, "a", u"a"}, // "あ" would need bytes 2 and 3
        {3, "a\x82\xA0", u"aあ"},
        {4, "a\x82\xA0\xB1", u"aあｱ"},
        {5, "a\x82\xA0\xB1", u"aあｱ"},
        {6, "a\x82\xA0\xB1\x87\x40", u"aあｱ①"},
        {7, "a\x82\xA0\xB1\x87\x40" "b", u"aあｱ①b"},
        {100, "a\x82\xA0\xB1\x87\x40" "b", u"aあｱ①b"},
        {-3, "", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::toCp932(s, c.max), b(c.bytes)) << c.max;
        EXPECT_EQ(vb::cutCp932(s, c.max), u(c.prefix)) << c.max;
    }
    EXPECT_EQ(vb::toCp932(u(u"abc"), 2), b("ab"));
    EXPECT_EQ(vb::toCp932(u(u"😀😀"), 1), b("?"));
    // A surrogate pair is one "?" in bytes, so a limit of 1 keeps both of its UTF-16 units and
    // never half of the pair.
    EXPECT_EQ(vb::cutCp932(u(u"😀😀"), 1), u(u"😀"));
}

TEST(VbCp932, ThreadsShareTheTables)
{
    const QString text = u(u"図面データ～①髙ｶﾞabc");
    const QByteArray expected = vb::toCp932(text);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The workers just count mismatches, in an atomic because they share it. The check
            // itself runs once, after the threads are joined.
            for (int i = 0; i < 2000; ++i)
                if (vb::toCp932(text) != expected || vb::fromCp932(expected) != text)
                    ++failures;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}
