/*
 * Fixes the results of the numeric, formatting, date, colour, random and timer functions that
 * follow Visual Basic's rules. Most tests run tables of input and expected output, and failures
 * are checked by error number through errorOf. Two rounding rules live side by side: conversions
 * and Round take halves to the even neighbour, while Format takes them away from zero on the
 * printed digits. The random generator keeps its state between calls, so its test resets that
 * state before and after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QColor>
#include <QDateTime>

#include "platform/vb/clock.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "support/test_helpers.h"

TEST(VbNumeric, CIntAndCLngRoundHalvesToEven)
{
    struct Case {
        double v;
        int32_t expected;
    };
    const Case cases[] = {
        {2.5, 2},   {3.5, 4},    {-2.5, -2}, {-3.5, -4}, {0.5, 0},      {1.5, 2},
        {-0.5, 0},  {2.4999, 2}, {2.5001, 3}, {-1.6, -2}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::CInt(c.v), c.expected) << c.v;
        EXPECT_EQ(vb::CLng(c.v), c.expected) << c.v;
    }
    EXPECT_EQ(vb::CLng(2147483647.4), 2147483647);
    // The tie goes to the even -2147483648, which still fits. The range must therefore be checked
    // after rounding, not before.
    EXPECT_EQ(vb::CLng(-2147483648.5), -2147483648LL);
    EXPECT_EQ(vb::CLng(1e9 + 0.5), 1000000000);
}

TEST(VbNumeric, ConversionsOverflowWithError6)
{
    // 32767.5 is a tie that rounds to the even 32768, one past the 16-bit range. NaN compares
    // false with everything, so a range check has to be written so that NaN fails it.
    const double bad16[] = {32767.5, 32768.0, -32768.6, 1e10, std::nan(""),
                            std::numeric_limits<double>::infinity()};
    for (double v : bad16)
        EXPECT_EQ(errorOf([&] { vb::CInt(v); }), vb::ErrOverflow) << v;
    const double bad32[] = {2147483647.5, 2147483648.0, -2147483648.6, 1e300, std::nan("")};
    for (double v : bad32)
        EXPECT_EQ(errorOf([&] { vb::CLng(v); }), vb::ErrOverflow) << v;
    // -0.6 rounds to -1 and is out of range, while -0.5 rounds to 0 and is accepted.
    EXPECT_EQ(errorOf([] { vb::CByte(-0.6); }), vb::ErrOverflow);
    EXPECT_EQ(vb::CByte(-0.5), 0);
    EXPECT_EQ(errorOf([] { vb::CByte(255.5); }), vb::ErrOverflow); // 256 after rounding
    EXPECT_EQ(errorOf([] { vb::CSng(1e39); }), vb::ErrOverflow);
}

TEST(VbNumeric, StringConversionsNeedNumericText)
{
    EXPECT_EQ(vb::CInt(QStringLiteral(" 2.5 ")), 2);
    EXPECT_EQ(vb::CLng(QStringLiteral("1,000")), 1000);
    EXPECT_EQ(vb::CLng(QStringLiteral("&HFF")), 255);
    EXPECT_EQ(vb::CInt(QStringLiteral("１２３")), 123); // full-width digits from the IME
    EXPECT_DOUBLE_EQ(vb::CDbl(QStringLiteral("-1.5E+3")), -1500.0);
    EXPECT_EQ(errorOf([] { vb::CInt(QStringLiteral("12abc")); }), vb::ErrTypeMismatch);
    EXPECT_EQ(errorOf([] { vb::CDbl(QString()); }), vb::ErrTypeMismatch);
    // The text is numeric, so it passes the text check and fails on the 16-bit range, with a
    // different error from "12abc".
    EXPECT_EQ(errorOf([] { vb::CInt(QStringLiteral("40000")); }), vb::ErrOverflow);
    EXPECT_TRUE(vb::CBool(QStringLiteral("True")));
    EXPECT_FALSE(vb::CBool(QStringLiteral("0")));
    EXPECT_TRUE(vb::CBool(QStringLiteral("-1")));
}

// Fix cuts towards zero and Int goes down to the next whole number, so they differ for negative
// values: -2.7 gives -2 and -3.
TEST(VbNumeric, FixIntAndRound)
{
    EXPECT_EQ(vb::Fix(-2.7), -2.0);
    EXPECT_EQ(vb::Int(-2.7), -3.0);
    EXPECT_EQ(vb::Fix(2.7), 2.0);
    EXPECT_EQ(vb::Int(2.7), 2.0);
    // 0.0 and -0.0 compare equal, so this does not pin the sign of the zero.
    EXPECT_EQ(vb::Fix(-0.5f), -0.0f);
    EXPECT_EQ(vb::Int(7), 7);
    EXPECT_EQ(vb::Round(2.5), 2.0);
    EXPECT_EQ(vb::Round(3.5), 4.0);
    EXPECT_EQ(vb::Round(-2.5), -2.0);
    EXPECT_EQ(vb::Round(1.4999999999999998), 1.0);
    EXPECT_EQ(errorOf([] { vb::Round(1.0, -1); }), vb::ErrInvalidCall);
    // 0.125 is exact in binary and so a real tie, which goes to the even digit 2. Format gives
    // 0.13 for the same value.
    EXPECT_DOUBLE_EQ(vb::Round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::Round(1.005, 2), 1.0); // 1.005 is below the tie in binary, prints as the tie
    EXPECT_DOUBLE_EQ(vb::Round(-1.2345, 3), -1.234);
    EXPECT_EQ(vb::Sgn(-3.0), -1);
}

TEST(VbNumeric, IntDivAndModRoundOperandsFirst)
{
    struct Case {
        double a, b;
        int32_t q, r;
    };
    // Both operands are rounded half to even, then divided towards zero, and the remainder takes
    // the sign of the left operand. 6.5 becomes 6, giving 3 and 0; 10 and 3.5 become 10 and 4,
    // giving 2 and 2; -7 and 2 give -3 and -1.
    const Case cases[] = {
        {7, 2, 3, 1},     {-7, 2, -3, -1},   {7, -2, -3, 1},   {7.5, 2, 4, 0}, // 7.5 -> 8
        {6.5, 2, 3, 0},   {10, 2.5, 5, 0},   {10, 3.5, 2, 2},  {-7.5, 2, -4, 0},
        {5, 1.4, 5, 0},   {2147483647, 1, 2147483647, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::IntDiv(c.a, c.b), c.q) << c.a << " \\ " << c.b;
        EXPECT_EQ(vb::Mod(c.a, c.b), c.r) << c.a << " Mod " << c.b;
    }
    EXPECT_EQ(errorOf([] { vb::IntDiv(5, 0.4); }), vb::ErrDivisionByZero); // 0.4 rounds to 0
    EXPECT_EQ(errorOf([] { vb::Mod(5, 0); }), vb::ErrDivisionByZero);
    // The quotient would be 2147483648, one more than 32 bits hold.
    EXPECT_EQ(errorOf([] { vb::IntDiv(-2147483648.0, -1); }), vb::ErrOverflow);
    // The remainder is well defined although the quotient is not. In C++ the % operator is
    // undefined for this pair in 32 bits, so the case needs its own handling.
    EXPECT_EQ(vb::Mod(-2147483648.0, -1), 0);
    // Here the operand itself does not fit, although the quotient would.
    EXPECT_EQ(errorOf([] { vb::IntDiv(3e9, 2); }), vb::ErrOverflow);
}

// Val never complains about text it cannot read: it takes the longest numeric beginning, skips
// blanks even between digits, and gives 0 when there is nothing to take. A number that is too
// large still raises an error.
TEST(VbNumeric, ValReadsWhatItCan)
{
    struct Case {
        const char16_t* text;
        double expected;
    };
    // An exponent without digits is dropped, so "1e+" is 1. Hex numbers that fit in 16 bits are
    // read as signed 16-bit values: &HFFFF is 65535 - 65536 = -1, while &H10000 needs more bits
    // and stays 65536. &O8 has no octal digit and gives 0.
    const Case cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u"  12", 12},
        {u"12abc", 12},
        {u" 1615 198th Street N.E.", 1615198},
        {u"1 2 3", 123},
        {u"\t-3.5", -3.5},
        {u"- 3", -3},
        {u"+4", 4},
        {u"--1", 0},
        {u".5", 0.5},
        {u"-.5", -0.5},
        {u"1.2.3", 1.2},
        {u"1.5e3", 1500},
        {u"1.5E-2x", 0.015},
        {u"2D2", 200},
        {u"1e", 1},
        {u"1e+", 1},
        {u"12,345", 12},
        {u"&H1F", 31},
        {u"&h1f", 31},
        {u"&HFFFF", -1},
        {u"&H8000", -32768},
        {u"&H10000", 65536},
        {u"&HFFFFFFFF", -1},
        {u"&O17", 15},
        {u"&O8", 0},
        {u"&H", 0},
        {u"&", 0},
        {u"&HG", 0},
        {u"\u3000" u"7", 7},
        {u"１２", 0}, // full-width digits are not Val's digits
        {u"1e-400", 0},
        {u"-0", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
    // The table compares with EXPECT_DOUBLE_EQ, which treats both zeros as equal, so the sign bit
    // needs a check of its own.
    EXPECT_FALSE(std::signbit(vb::Val(QStringLiteral("-0"))));
    EXPECT_EQ(errorOf([] { vb::Val(QStringLiteral("1e400")); }), vb::ErrOverflow);
    EXPECT_EQ(errorOf([] { vb::Val(QStringLiteral("&H123456789")); }), vb::ErrOverflow);
}

// Unlike Val, the whole text must be a number, so "12abc" fails. Thousands separators and
// full-width digits, which Val does not read, are accepted.
TEST(VbNumeric, IsNumericAcceptsWholeNumbersOnly)
{
    const char16_t* yes[] = {u"0", u" 12 ", u"-1.5", u"+.5", u"1,000", u"1e5", u"1.5E-3", u"&HFF",
                             u"&O17", u"5.", u"１２３", u"- 4"};
    // Values too large for their type, such as "1e400", answer False and do not raise the overflow
    // error.
    const char16_t* no[] = {u"", u" ", u"abc", u"12abc", u"1e", u"&H", u"&HFFFFFFFFF", u".", u"-",
                            u"1.2.3", u",5", u"&HG", u"1e400"};
    for (auto s : yes)
        EXPECT_TRUE(vb::IsNumeric(QString::fromUtf16(s))) << QString::fromUtf16(s).toStdString();
    for (auto s : no)
        EXPECT_FALSE(vb::IsNumeric(QString::fromUtf16(s))) << QString::fromUtf16(s).toStdString();
}

TEST(VbNumeric, CStrPrintsAsTheRuntime)
{
    struct Case {
        double v;
        const char* expected;
    };
    // Doubles print with up to 15 significant digits, so 0.1 + 0.2 loses its error in the 17th
    // digit and prints as 0.3. Whole numbers switch to an exponent at 1E+15. A Single widened to
    // Double shows the digits of its binary value, which is why Single has its own overload.
    const Case doubles[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1 / 3.0, "0.333333333333333"},
        {2 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {1.5e16, "1.5E+16"},
        {1.5e-5, "1.5E-05"},
        {1e-5, "1E-05"},
        {0.0001, "0.0001"},
        {0.000123, "0.000123"},
        {-2.5e-7, "-2.5E-07"},
        {1e100, "1E+100"},
        {0.1 + 0.2, "0.3"},
        {double(0.1f), "0.100000001490116"},
        {1820.0, "1820"},
        {9.9999999999999999e14, "1E+15"},
    };
    for (const Case& c : doubles)
        EXPECT_EQ(vb::CStr(c.v).toStdString(), c.expected) << c.v;

    struct FCase {
        float v;
        const char* expected;
    };
    // A Single gets 7 significant digits: 12345678 has 8, so it is rounded and printed with an
    // exponent.
    const FCase singles[] = {
        {0.1f, "0.1"},   {1 / 3.0f, "0.3333333"}, {1234567.0f, "1234567"}, {1e7f, "1E+07"},
        {12345678.0f, "1.234568E+07"}, {1.5e-5f, "1.5E-05"}, {3.3f, "3.3"}, {-0.75f, "-0.75"},
    };
    for (const FCase& c : singles)
        EXPECT_EQ(vb::CStr(c.v).toStdString(), c.expected) << c.v;

    EXPECT_EQ(vb::CStr(int32_t(-5)), QStringLiteral("-5"));
    EXPECT_EQ(vb::CStr(true), QStringLiteral("True"));
}

// The first place is kept for the sign, so numbers that are not negative start with a blank. The
// zero before the decimal point is dropped.
TEST(VbNumeric, StrAddsBlankAndDropsLeadingZero)
{
    EXPECT_EQ(vb::Str(5), QStringLiteral(" 5"));
    EXPECT_EQ(vb::Str(-5), QStringLiteral("-5"));
    EXPECT_EQ(vb::Str(0), QStringLiteral(" 0"));
    EXPECT_EQ(vb::Str(0.5), QStringLiteral(" .5"));
    EXPECT_EQ(vb::Str(-0.5), QStringLiteral("-.5"));
    EXPECT_EQ(vb::Str(1e16), QStringLiteral(" 1E+16"));
    EXPECT_EQ(vb::Str(0.1f), QStringLiteral(" .1"));
}

// Rounding works on the decimal digits as printed, with halves away from zero. 2.675 is slightly
// less than that in binary but prints as 2.675, so two places give 2.68.
TEST(VbNumeric, FormatNumberCodes)
{
    struct Case {
        double v;
        const char* fmt;
        const char16_t* expected;
    };
    // "0" forces a digit and "#" drops a zero, but the point stays even with nothing after it, so
    // 910 under "#.#" is "910.". A value that rounds to zero loses its sign and moves to the zero
    // section: -0.001 under three sections prints "zero". Rounding can also carry into the
    // exponent: 9.999 to two places is 10.00, written 1.00E+01.
    const Case cases[] = {
        {3.14159, "0.00", u"3.14"},
        {0.005, "0.00", u"0.01"}, // half away from zero on the printed value
        {2.675, "0.00", u"2.68"},
        {-2.675, "0.00", u"-2.68"},
        {1234.5, "0.00", u"1234.50"},
        {-0.001, "0.00", u"0.00"},
        {42, "00000", u"00042"},
        {123456, "00000", u"123456"},
        {-5, "0000", u"-0005"},
        {7, "000", u"007"},
        {2.5, "0", u"3"},
        {3.5, "0", u"4"},
        {-2.5, "0", u"-3"},
        {0, "#", u""},
        {0, "###", u""},
        {5, "#", u"5"},
        {910, "#.#", u"910."},
        {227.5, "#.#", u"227.5"},
        {0.25, "#.#", u".3"},
        {910, "#.0", u"910.0"},
        {0.5, "#.0", u".5"},
        {303.33333, "#.0", u"303.3"},
        {3, "0.##", u"3."},
        {3.14159, "0.##", u"3.14"},
        {3.1, "0.##", u"3.1"},
        {1234567, "#,##0", u"1,234,567"},
        {12, "#,##0", u"12"},
        {0, "#,##0", u"0"},
        {-1234.5, "#,##0", u"-1,235"},
        {1234567, "###,###,###", u"1,234,567"},
        {0, "###,###,###", u""},
        {1234567, "###,###,##0", u"1,234,567"},
        {1234567, "##############,##0", u"1,234,567"},
        {1.5, "##0.00", u"1.50"},
        {1.5, "#0.00", u"1.50"},
        {0.5, "#0.0#", u"0.5"},
        {0.125, "#0.0#", u"0.13"},
        {12.3456, "#0.0", u"12.3"},
        {7.6, "#0", u"8"},
        {1, "#####.####", u"1."},
        {0.5, "#####.####", u".5"},
        {1.23456789, "#####.####", u"1.2346"},
        {1.23456, "#####.###", u"1.235"},
        {2.5, "Fixed", u"2.50"},
        {1234.5, "Standard", u"1,234.50"},
        {0.256, "0%", u"26%"},
        {0.256, "Percent", u"25.60%"},
        {12345, "0.00E+00", u"1.23E+04"},
        {0.00012345, "0.00E+00", u"1.23E-04"},
        {9.999, "0.00E+00", u"1.00E+01"},
        {5e-324, "0.0E+00", u"4.9E-324"},
        {1.7e308, "0.0E+00", u"1.7E+308"},
        {123456, "00.0E+0", u"12.3E+4"},
        {0, "0.00E+00", u"0.00E+00"},
        {5, "0\"mm\"", u"5mm"},
        {5, "\\(0\\)", u"(5)"},
        {5, "0;(0)", u"5"},
        {-5, "0;(0)", u"(5)"},
        {0, "0;(0);\"zero\"", u"zero"},
        {-0.001, "0.0;(0.0);\"zero\"", u"zero"},
        {1234, "0,", u"1"},
        {3, "", u"3"},
        {0.5, "", u"0.5"},
        {1e16, "", u"1E+16"},
        {12345678, "0", u"12345678"},
        {1e20, "0", u"100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::Format(c.v, QString::fromLatin1(c.fmt)), QString::fromUtf16(c.expected))
            << c.v << " with " << c.fmt;

    EXPECT_EQ(vb::Format(int32_t(42), QStringLiteral("00000")), QStringLiteral("00042"));
    // The digits come from the 7 of a Single, then zeros are filled in; going through Double would
    // show 0.1000000015.
    EXPECT_EQ(vb::Format(0.1f, QStringLiteral("0.0000000000")), QStringLiteral("0.1000000000"));
    // Text that is numeric is converted and formatted as a number. Other text passes a number
    // format unchanged, and "@" places pad it on the left.
    EXPECT_EQ(vb::Format(QStringLiteral("12.5"), QStringLiteral("0.00")), QStringLiteral("12.50"));
    EXPECT_EQ(vb::Format(QStringLiteral("abc"), QStringLiteral("0.00")), QStringLiteral("abc"));
    EXPECT_EQ(vb::Format(QStringLiteral("ab"), QStringLiteral("@@@@")), QStringLiteral("  ab"));
}

// Values at the ends of the Single and Double ranges under the codes that
// scale them ("%" by a hundred, "," by a thousandth): the scaling moves the
// decimal point of the printed digits, so nothing overflows to infinity.
TEST(VbNumeric, FormatScalesValuesAtTheEndsOfTheRange)
{
    // Builds long results from leading digits, a run of zeros and a tail, since literals with some
    // 300 digits could not be checked by eye.
    const auto digits = [](const char* lead, int zeros, const char* tail) {
        return QString::fromLatin1(lead) + QString(zeros, u'0') + QString::fromLatin1(tail);
    };
    struct Case {
        double v;
        bool single; // formatted as a Single (7 digits)
        const char* fmt;
        QString expected;
    };
    const double dmax = std::numeric_limits<double>::max();
    const float fmax = std::numeric_limits<float>::max();
    // The largest Single has the digits 3402823 followed by 32 zeros, and "%" adds two more to
    // make 34. The largest Double has 15 digits and 294 zeros: "%" makes that 296, and three
    // scaling commas take off nine to leave 285.
    const Case cases[] = {
        {3.0e38, true, "0%", digits("3", 40, "%")},
        {fmax, true, "0%", digits("3402823", 34, "%")},
        {-fmax, true, "0%", digits("-3402823", 34, "%")},
        {fmax, true, "0.0E+00%", QStringLiteral("3.4E+40%")},
        {fmax, true, "0%%", digits("3402823", 36, "%%")},
        {1e307, false, "0%", digits("1", 309, "%")},
        {1e307, false, "0.00%", digits("1", 309, ".00%")},
        {dmax, false, "0%", digits("179769313486232", 296, "%")},
        {-dmax, false, "0%;(0%)", digits("(179769313486232", 296, "%)")},
        {dmax, false, "0.0E+00%", QStringLiteral("1.8E+310%")},
        {1e307, false, "#,##0%", QString(103, u'X').replace(u'X', QStringLiteral(",000")).prepend(u'1') + u'%'},
        {5e-324, false, "0%", QStringLiteral("0%")},
        {5e-324, false, "0.0E+00%", QStringLiteral("4.9E-322%")},
        {1e-300, false, "0,", QStringLiteral("0")},
        {dmax, false, "0,,,", digits("179769313486232", 285, "")},
        {0.0, false, "0%", QStringLiteral("0%")},
        {0.0005, false, "0.0%", QStringLiteral("0.1%")},
        {0.125, true, "0%", QStringLiteral("13%")},
    };
    for (const Case& c : cases) {
        const QString fmt = QString::fromLatin1(c.fmt);
        // The cast picks the Single overload. The table can hold its values as double because
        // every float converts to double exactly.
        const QString got = c.single ? vb::Format(float(c.v), fmt) : vb::Format(c.v, fmt);
        EXPECT_EQ(got, c.expected) << c.v << " with " << c.fmt << (c.single ? " as Single" : "");
    }
}

TEST(VbNumeric, FormatDateCodes)
{
    const QDateTime t(QDate(2026, 3, 7), QTime(14, 5, 9));
    struct Case {
        const char16_t* fmt;
        const char16_t* expected;
    };
    // "m" means minutes after an hour code and months elsewhere, so "hh:mm:ss" gives 05 but
    // "yyyy/mm/dd" gives 03; "n" is minutes in either place. AM/PM switches the hour to the
    // 12-hour clock, turning 14 into 02.
    const Case cases[] = {
        {u"yyyy/mm/dd", u"2026/03/07"},
        {u"yyyymmdd", u"20260307"},
        {u"hh:nn:ss", u"14:05:09"},
        {u"hh:mm:ss", u"14:05:09"},
        {u"h:m:s", u"14:5:9"},
        {u"yy/m/d", u"26/3/7"},
        {u"yyyymmddhhnnss", u"20260307140509"},
        {u"yyyy\"年\"m\"月\"d\"日\"", u"2026年3月7日"},
        {u"Long Date", u"2026年3月7日"},
        {u"Short Date", u"2026/03/07"},
        {u"ddd dddd", u"Sat Saturday"},
        {u"aaa aaaa", u"土 土曜日"},
        {u"mmm mmmm", u"Mar March"},
        {u"hh:nn AM/PM", u"02:05 PM"},
        {u"", u"2026/03/07 14:05:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::Format(t, QString::fromUtf16(c.fmt)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.fmt).toStdString();
    // With an empty format a date alone prints without a time, unlike the QDateTime in the table.
    EXPECT_EQ(vb::Format(QDate(2026, 12, 1), QString()), QStringLiteral("2026/12/01"));
    EXPECT_EQ(vb::Format(QTime(9, 0, 5), QStringLiteral("hh:nn:ss")), QStringLiteral("09:00:05"));
}

TEST(VbNumeric, HexAndColours)
{
    EXPECT_EQ(vb::Hex(int16_t(-1)), QStringLiteral("FFFF"));
    EXPECT_EQ(vb::Hex(int32_t(-1)), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(vb::Hex(255), QStringLiteral("FF"));
    EXPECT_EQ(vb::Hex(-1.0), QStringLiteral("FFFF"));
    EXPECT_EQ(vb::Hex(65535.0), QStringLiteral("FFFF"));
    // The width follows the value: -1 fits 16 bits and gives four digits, but -40000 does not and
    // is written as a 32-bit number, 4294967296 - 40000.
    EXPECT_EQ(vb::Hex(-40000.0), QStringLiteral("FFFF63C0"));
    EXPECT_EQ(vb::Hex(uint32_t(0x80000005u)), QStringLiteral("80000005"));
    EXPECT_EQ(vb::Oct(8), QStringLiteral("10"));

    EXPECT_EQ(vb::RGB(255, 0, 0), 0x0000FF);
    EXPECT_EQ(vb::RGB(0, 0, 128), 0x800000);
    // Red is the lowest byte and blue the highest of the three: 3 * 65536 + 2 * 256 + 1.
    EXPECT_EQ(vb::RGB(1, 2, 3), 0x030201);
    // Components outside 0 to 255 are clamped, 300 to 255 and -4 to 0, so they cannot spill into
    // their neighbours.
    EXPECT_EQ(vb::RGB(300, -4, 255), 0xFF00FF);
    const uint32_t c = uint32_t(vb::RGB(10, 20, 30));
    EXPECT_EQ(vb::RedOf(c), 10);
    EXPECT_EQ(vb::GreenOf(c), 20);
    EXPECT_EQ(vb::BlueOf(c), 30);
    EXPECT_EQ(vb::toQColor(c), QColor(10, 20, 30));
    // The packed form has no place for alpha, so 100 is lost on the way.
    EXPECT_EQ(vb::fromQColor(QColor(10, 20, 30, 100)), c);
    EXPECT_EQ(vb::fromQColor(vb::toQColor(0xFFFFFF)), 0xFFFFFFu);
    // The top bit marks a number that names a system colour instead of holding one; it must be
    // resolved before the colour bytes mean anything.
    EXPECT_TRUE(vb::isSystemColor(0x8000000Fu));
    EXPECT_TRUE(vb::toQColor(0x8000000Fu).isValid()); // button face from the palette
    EXPECT_EQ(vb::toQColor(0x8000000Fu).alpha(), 255);
}

TEST(VbNumeric, RndFollowsTheRuntimeGenerator)
{
    vb::ResetRnd();
    EXPECT_FLOAT_EQ(vb::Rnd(), 0.7055475f);
    EXPECT_FLOAT_EQ(vb::Rnd(), 0.533424f);
    EXPECT_FLOAT_EQ(vb::Rnd(0), 0.533424f); // the last number again
    EXPECT_FLOAT_EQ(vb::Rnd(-1), 0.224007f);
    EXPECT_FLOAT_EQ(vb::Rnd(-1), 0.224007f); // the same seed gives the same number

    // Randomize with a seed makes a repeatable sequence after Rnd(-1).
    vb::Rnd(-1);
    vb::Randomize(42);
    // Declarators are evaluated from left to right, so a1 is surely the first number and a2 the
    // second.
    const float a1 = vb::Rnd(), a2 = vb::Rnd();
    vb::Rnd(-1);
    vb::Randomize(42);
    EXPECT_EQ(vb::Rnd(), a1);
    EXPECT_EQ(vb::Rnd(), a2);
    vb::Rnd(-1);
    vb::Randomize(43);
    EXPECT_NE(vb::Rnd(), a1);

    vb::ResetRnd();
    for (int i = 0; i < 10000; ++i) {
        const float r = vb::Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
    // Leaves the generator at its starting point for whatever test runs next in the same process.
    vb::ResetRnd();
}

TEST(VbNumeric, TickCountIsSteady)
{
    const uint32_t a = vb::GetTickCount();
    uint32_t b = a;
    for (int i = 0; i < 1000; ++i)
        b = vb::GetTickCount();
    // Unsigned subtraction gives the right distance across the wrap: from 0xFFFFFFFE to 5 it is 7.
    EXPECT_LT(uint32_t(b - a), 10000u); // unsigned difference survives the wrap
    const double t = vb::Timer();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
    EXPECT_TRUE(vb::Now().isValid());
}

// Much of this test happens at compile time: an integer type without a matching overload would
// make the call ambiguous and stop the build.
TEST(VbNumeric, OverloadsCoverEveryIntegerType)
{
    const qsizetype n = 12;
    const long long ll = -7;
    const std::size_t z = 3;
    const int16_t i16 = -2;
    EXPECT_EQ(vb::CStr(n), QStringLiteral("12"));
    EXPECT_EQ(vb::CStr(ll), QStringLiteral("-7"));
    EXPECT_EQ(vb::CStr(z), QStringLiteral("3"));
    EXPECT_EQ(vb::CStr(i16), QStringLiteral("-2"));
    EXPECT_EQ(vb::Str(n), QStringLiteral(" 12"));
    EXPECT_EQ(vb::Str(ll), QStringLiteral("-7"));
    EXPECT_EQ(vb::Str(z), QStringLiteral(" 3"));
    EXPECT_EQ(vb::Format(n, QStringLiteral("000")), QStringLiteral("012"));
    EXPECT_EQ(vb::Format(z), QStringLiteral("3"));
    EXPECT_EQ(vb::Format(i16, QStringLiteral("0000")), QStringLiteral("-0002"));
    EXPECT_EQ(vb::Fix(int64_t(5)), 5);
    EXPECT_EQ(vb::Int(ll), -7);
    EXPECT_EQ(vb::Fix(i16), -2);
    EXPECT_EQ(vb::IntDiv(n, 5), 2);
}

TEST(VbNumeric, FormatLiteralsAndGroupsInPlace)
{
    EXPECT_EQ(vb::Format(1234.5678, QStringLiteral("#,##0.00")), QStringLiteral("1,234.57"));
    // Digits fill the places from the right, across the literal: 4567 goes behind the dash and the
    // remaining 123 before it.
    EXPECT_EQ(vb::Format(1234567, QStringLiteral("000-0000")), QStringLiteral("123-4567"));
    // The minus sign goes in front of the whole result, literals included, not directly before the
    // digit.
    EXPECT_EQ(vb::Format(-5, QStringLiteral("\"x\"0")), QStringLiteral("-x5"));
    EXPECT_EQ(vb::Format(-0.5, QStringLiteral("0")), QStringLiteral("-1"));
    EXPECT_EQ(vb::Format(0.5f, QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(vb::Format(1e300, QStringLiteral("0")).size(), 301);
    EXPECT_EQ(vb::Format(1e-300, QStringLiteral("0.00")), QStringLiteral("0.00"));
    EXPECT_EQ(vb::Format(std::nan(""), QStringLiteral("0.00")), QStringLiteral("NaN"));
    // The format has no digit place, so the value does not appear at all.
    EXPECT_EQ(vb::Format(5, QStringLiteral("abc")), QStringLiteral("abc"));
    // "," replaced by "." afterwards, as the dimension labels do.
    EXPECT_EQ(vb::Format(1820, QStringLiteral("###,###,###")).replace(u',', u'.'), QStringLiteral("1.820"));
}
