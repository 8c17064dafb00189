/*
 * Checks the vb string functions against exact results, with Japanese text as well as ASCII. Two
 * rules run through the cases: positions count from one, with 0 for "not found", and a bad
 * argument throws, which errorOf turns into a code to compare with vb::ErrInvalidCall. Sizes that
 * are too large are clipped rather than refused. The tests share no state, so their order does not
 * matter. Byte lengths and the Chr and Asc codes rest on code page 932, while ChrW and AscW use
 * UTF-16 values.
 */
#include <gtest/gtest.h>

#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "support/test_helpers.h"

namespace {

// fromUtf16 without a length reads up to the terminating null, so a literal with a null inside
// would be cut short there.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

TEST(VbStrings, LeftMidRightCountFromOne)
{
    const QString s = u(u"あいうえお");
    EXPECT_EQ(vb::Left(s, 2), u(u"あい"));
    EXPECT_EQ(vb::Left(s, 99), s);
    EXPECT_EQ(vb::Left(s, 0), QString());
    EXPECT_EQ(vb::Right(s, 2), u(u"えお"));
    EXPECT_EQ(vb::Right(s, 99), s);
    EXPECT_EQ(vb::Mid(s, 2), u(u"いうえお"));
    EXPECT_EQ(vb::Mid(s, 2, 2), u(u"いう"));
    // Start 5 is the last character, so the length of 10 is clipped to the one that is left.
    EXPECT_EQ(vb::Mid(s, 5, 10), u(u"お"));
    // A start past the end gives an empty string, while a start of 0 throws.
    EXPECT_EQ(vb::Mid(s, 6), QString());
    EXPECT_EQ(vb::Mid(s, 100, 1), QString());
    EXPECT_EQ(vb::Len(s), 5);

    EXPECT_EQ(errorOf([&] { vb::Left(s, -1); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { vb::Right(s, -1); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { vb::Mid(s, 0); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { vb::Mid(s, 1, -1); }), vb::ErrInvalidCall);

    QString m = QStringLiteral("abcdef");
    // From position 5 of six characters there is room for two, so "XYZ" loses its Z.
    vb::MidAssign(m, 5, QStringLiteral("XYZ"));
    EXPECT_EQ(m, QStringLiteral("abcdXY")); // never grows
    // The explicit length of 2 limits the copy although all of "12345" would fit.
    vb::MidAssign(m, 1, QStringLiteral("12345"), 2);
    EXPECT_EQ(m, QStringLiteral("12cdXY"));
    // Position 7 is one past the end. Mid would return an empty string there, but an assignment
    // has nothing to overwrite and throws.
    EXPECT_EQ(errorOf([&] { vb::MidAssign(m, 7, QStringLiteral("x")); }), vb::ErrInvalidCall);
}

TEST(VbStrings, InStrAndInStrRev)
{
    const QString s = QStringLiteral("abcABCabc");
    EXPECT_EQ(vb::InStr(s, QStringLiteral("bc")), 2);
    // The match at 2 lies before the start, so the next one counts. The result is measured from
    // the beginning of the string, not from the start position.
    EXPECT_EQ(vb::InStr(3, s, QStringLiteral("bc")), 8);
    EXPECT_EQ(vb::InStr(s, QStringLiteral("BC")), 5);
    EXPECT_EQ(vb::InStr(s, QStringLiteral("BC"), vb::vbTextCompare), 2);
    EXPECT_EQ(vb::InStr(s, QStringLiteral("x")), 0);
    // An empty search text is found at once, at the start position itself.
    EXPECT_EQ(vb::InStr(4, s, QString()), 4);
    // A start past the end means "not found"; a start of 0 is an error.
    EXPECT_EQ(vb::InStr(20, s, QStringLiteral("a")), 0);
    EXPECT_EQ(vb::InStr(QString(), QStringLiteral("a")), 0);
    EXPECT_EQ(errorOf([&] { vb::InStr(0, s, QStringLiteral("a")); }), vb::ErrInvalidCall);

    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("bc")), 8);
    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("bc"), 8), 2); // must end by position 8
    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("bc"), 9), 8);
    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("a"), 1), 1);
    // Two characters cannot end by position 1, so nothing is found.
    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("bc"), 1), 0);
    // A start of -1 means the end of the string, so the last "abc" matches when case is ignored.
    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("ABC"), -1, vb::vbTextCompare), 7);
    // A start past the end is not pulled back to the last character; the answer is 0.
    EXPECT_EQ(vb::InStrRev(s, QStringLiteral("a"), 50), 0);
    EXPECT_EQ(vb::InStrRev(s, QString(), 3), 3);
    EXPECT_EQ(vb::InStrRev(QStringLiteral("a\\b\\c"), QStringLiteral("\\")), 4);
    EXPECT_EQ(errorOf([&] { vb::InStrRev(s, QStringLiteral("a"), 0); }), vb::ErrInvalidCall);
}

TEST(VbStrings, TrimRemovesHalfAndFullWidthSpaces)
{
    EXPECT_EQ(vb::Trim(u(u"\u3000 ab c \u3000")), QStringLiteral("ab c"));
    EXPECT_EQ(vb::LTrim(QStringLiteral("  x ")), QStringLiteral("x "));
    EXPECT_EQ(vb::RTrim(QStringLiteral("  x ")), QStringLiteral("  x"));
    EXPECT_EQ(vb::Trim(QStringLiteral("\tx\t")), QStringLiteral("\tx\t")); // tabs stay
    EXPECT_EQ(vb::Trim(QStringLiteral("   ")), QString());
}

TEST(VbStrings, ReplaceSplitJoin)
{
    EXPECT_EQ(vb::Replace(QStringLiteral("a,b,c"), QStringLiteral(","), QStringLiteral(".")),
              QStringLiteral("a.b.c"));
    EXPECT_EQ(vb::Replace(QStringLiteral("a,b,c"), QStringLiteral(","), QStringLiteral("."), 1, 1),
              QStringLiteral("a.b,c"));
    // The result starts at the start position, as the runtime's does.
    EXPECT_EQ(vb::Replace(QStringLiteral("a,b,c"), QStringLiteral(","), QStringLiteral("."), 3),
              QStringLiteral("b.c"));
    EXPECT_EQ(vb::Replace(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("x"), 1, -1,
                          vb::vbTextCompare),
              QStringLiteral("xxx"));
    // The scan goes on after the replaced pair and does not look at its own output: "aa" becomes
    // "a" and the third "a" stays. Rescanning would shrink the result to "a".
    EXPECT_EQ(vb::Replace(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("aa"));
    EXPECT_EQ(vb::Replace(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    // The result begins at the start position, so a start past the end leaves nothing, even though
    // no match was needed.
    EXPECT_EQ(vb::Replace(QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("x"), 9), QString());
    EXPECT_EQ(errorOf([] { vb::Replace(QStringLiteral("a"), QStringLiteral("a"), QString(), 0); }),
              vb::ErrInvalidCall);

    EXPECT_EQ(vb::Split(QStringLiteral("1,2,,3"), QStringLiteral(",")),
              (QStringList{"1", "2", "", "3"}));
    // An empty source gives a list without elements, not a list with one empty string. A lone
    // delimiter, by contrast, gives two empty strings.
    EXPECT_TRUE(vb::Split(QString(), QStringLiteral(",")).isEmpty());
    EXPECT_EQ(vb::Split(QStringLiteral("a b"), QString()), QStringList{"a b"});
    EXPECT_EQ(vb::Split(QStringLiteral("a b c")), (QStringList{"a", "b", "c"}));
    // The limit counts pieces, not cuts, and the last piece keeps the delimiters that remain.
    EXPECT_EQ(vb::Split(QStringLiteral("a,b,c"), QStringLiteral(","), 2), (QStringList{"a", "b,c"}));
    EXPECT_EQ(vb::Split(QStringLiteral("aXbxc"), QStringLiteral("x"), -1, vb::vbTextCompare),
              (QStringList{"a", "b", "c"}));
    EXPECT_EQ(vb::Split(QStringLiteral(","), QStringLiteral(",")), (QStringList{"", ""}));
    EXPECT_EQ(vb::Join(QStringList{"a", "b"}, QStringLiteral("-")), QStringLiteral("a-b"));
    // The default compares character codes, where "a" (97) comes after "B" (66). Text comparison
    // ignores case and reverses the order.
    EXPECT_EQ(vb::StrComp(QStringLiteral("a"), QStringLiteral("B")), 1);
    EXPECT_EQ(vb::StrComp(QStringLiteral("a"), QStringLiteral("B"), vb::vbTextCompare), -1);
    EXPECT_EQ(vb::StrComp(QStringLiteral("a"), QStringLiteral("A"), vb::vbTextCompare), 0);
}

TEST(VbStrings, CaseSpaceStringLike)
{
    EXPECT_EQ(vb::UCase(u(u"abcａ")), u(u"ABCＡ"));
    EXPECT_EQ(vb::LCase(QStringLiteral("ABC")), QStringLiteral("abc"));
    EXPECT_EQ(vb::Space(3), QStringLiteral("   "));
    // Only the first character of the text is repeated, which is why an empty text is an error
    // below.
    EXPECT_EQ(vb::String(3, QStringLiteral("xy")), QStringLiteral("xxx"));
    EXPECT_EQ(vb::String(2, 65), QStringLiteral("AA"));
    // A number is taken as a code page 932 code, so a two-byte code gives one full-width character
    // per repeat.
    EXPECT_EQ(vb::String(2, 0x815B), u(u"ーー"));
    EXPECT_EQ(errorOf([] { vb::Space(-1); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([] { vb::String(2, QString()); }), vb::ErrInvalidCall);
    EXPECT_EQ(vb::StrReverse(QStringLiteral("abc")), QStringLiteral("cba"));

    EXPECT_TRUE(vb::Like(QStringLiteral("aBBBa"), QStringLiteral("a*a")));
    EXPECT_TRUE(vb::Like(QStringLiteral("F"), QStringLiteral("[A-Z]")));
    EXPECT_FALSE(vb::Like(QStringLiteral("F"), QStringLiteral("[!A-Z]")));
    EXPECT_TRUE(vb::Like(QStringLiteral("a2a"), QStringLiteral("a#a")));
    // A question mark stands for exactly one character, and there is none between the two letters.
    EXPECT_FALSE(vb::Like(QStringLiteral("aa"), QStringLiteral("a?a")));
    EXPECT_TRUE(vb::Like(u(u"図面1.qsz"), u(u"図面?.qsz")));
    EXPECT_EQ(errorOf([] { vb::Like(QStringLiteral("a"), QStringLiteral("[a")); }), vb::ErrInvalidCall);
}

TEST(VbStrings, StrConvWidthAndKana)
{
    struct Case {
        const char16_t* in;
        int conv;
        const char16_t* out;
    };
    // Lengths may change: a half-width kana and its voicing mark are two characters that widen
    // into one, and narrowing splits them again. Where kana and width flags are combined, the row
    // needs full-width katakana as the middle step, because hiragana has no half-width form.
    const Case cases[] = {
        {u"ABC 123", vb::vbWide, u"ＡＢＣ\u3000１２３"},
        {u"ＡＢＣ\u3000１２３", vb::vbNarrow, u"ABC 123"},
        {u"ｶﾞｷﾞｸﾞﾊﾟﾋﾟﾌﾟﾀﾞﾂﾞﾄﾞｳﾞ", vb::vbWide, u"ガギグパピプダヅドヴ"},
        {u"ガギグパピプダヅドヴ", vb::vbNarrow, u"ｶﾞｷﾞｸﾞﾊﾟﾋﾟﾌﾟﾀﾞﾂﾞﾄﾞｳﾞ"},
        {u"ｱｲｳｴｵｧｯｬｰ｡｢｣､･ｦﾝ", vb::vbWide, u"アイウエオァッャー。「」、・ヲン"},
        {u"アイウエオァッャー。「」、・ヲン", vb::vbNarrow, u"ｱｲｳｴｵｧｯｬｰ｡｢｣､･ｦﾝ"},
        {u"ｱﾞﾏﾟﾞ", vb::vbWide, u"ア゛マ゜゛"}, // marks that cannot combine stay as marks
        {u"ヰヱヵヶ", vb::vbNarrow, u"ヰヱヵヶ"}, // no half-width forms
        {u"ひらがな", vb::vbNarrow, u"ひらがな"},
        {u"ひらがなゝ", vb::vbKatakana, u"ヒラガナヽ"},
        {u"カタカナヴヽ", vb::vbHiragana, u"かたかなヴゝ"}, // ゔ is not in the code page
        {u"ひらがな", vb::vbKatakana | vb::vbNarrow, u"ﾋﾗｶﾞﾅ"},
        {u"ﾋﾗｶﾞﾅ", vb::vbHiragana | vb::vbWide, u"ひらがな"},
        {u"\\\"'`~", vb::vbWide, u"￥”’｀～"},
        {u"￥”’｀～－", vb::vbNarrow, u"\\\"'`~-"},
        {u"hello WORLD", vb::vbProperCase, u"Hello World"},
        {u"abc", vb::vbUpperCase | vb::vbWide, u"ＡＢＣ"},
        {u"", vb::vbWide, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::StrConv(u(c.in), c.conv), u(c.out)) << u(c.in).toStdString() << " / " << c.conv;

    // Flags that ask for opposite results are refused instead of one of them winning.
    EXPECT_EQ(errorOf([] { vb::StrConv(QStringLiteral("a"), vb::vbWide | vb::vbNarrow); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([] { vb::StrConv(QStringLiteral("a"), vb::vbKatakana | vb::vbHiragana); }),
              vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([] { vb::StrConv(QStringLiteral("a"), 128); }), vb::ErrInvalidCall);
}

TEST(VbStrings, ChrAscUseCp932Codes)
{
    EXPECT_EQ(vb::Asc(u(u"あ")), -32096); // &H82A0 as a signed 16-bit value
    EXPECT_EQ(vb::Asc(QStringLiteral("A")), 65);
    // Half-width kana take one byte, so the code stays positive.
    EXPECT_EQ(vb::Asc(u(u"ｱ")), 0xB1);
    EXPECT_EQ(vb::Asc(u(u"～")), int16_t(0x8160));
    EXPECT_EQ(vb::Asc(u(u"€")), 63); // no code: "?"
    // The surrogate pair counts as one character without a code, so it gives 63 as well.
    EXPECT_EQ(vb::Asc(u(u"😀")), 63);
    EXPECT_EQ(errorOf([] { vb::Asc(QString()); }), vb::ErrInvalidCall);

    EXPECT_EQ(vb::Chr(0x82A0), u(u"あ"));
    // Chr takes the signed form too: -32096 + 65536 = 33440, which is 0x82A0.
    EXPECT_EQ(vb::Chr(-32096), u(u"あ"));
    EXPECT_EQ(vb::Chr(65), QStringLiteral("A"));
    EXPECT_EQ(vb::Chr(0xB1), u(u"ｱ"));
    EXPECT_EQ(vb::Chr(13), QStringLiteral("\r"));
    // The null character is a real character here, so the string has length 1 and is not empty.
    EXPECT_EQ(vb::Chr(0).size(), 1);
    EXPECT_EQ(vb::Chr(0x1234), QStringLiteral("?"));
    EXPECT_EQ(vb::Chr(0x80), QStringLiteral("?"));
    EXPECT_EQ(errorOf([] { vb::Chr(65536); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([] { vb::Chr(-40000); }), vb::ErrInvalidCall);

    // Asc returns negative numbers for two-byte codes with the high bit set, so the round trip
    // works only while Chr accepts them. A character outside the code page would come back as "?".
    for (const char16_t c : {u'あ', u'髙', u'①', u'ｶ', u'A', u'～', u'＼'})
        EXPECT_EQ(vb::Chr(vb::Asc(QString(QChar(c)))), QString(QChar(c)));

    EXPECT_EQ(vb::ChrW(0x3042), u(u"あ"));
    // The same signed rule for UTF-16: -159 + 65536 = 65377, which is U+FF61.
    EXPECT_EQ(vb::ChrW(-159), u(u"｡"));
    EXPECT_EQ(vb::AscW(u(u"あ")), 0x3042);
    EXPECT_EQ(vb::AscW(u(u"｡")), -159);

    // Counts code page bytes: 1 + 2 + 1 + 2 = 6. UTF-16 would give 8.
    EXPECT_EQ(vb::LenB(u(u"aあｱ①")), 6);
    EXPECT_EQ(vb::LenB(QString()), 0);
    // The second byte would be half of a two-byte character, so that character is dropped whole.
    EXPECT_EQ(vb::LeftB(u(u"aあい"), 2), QStringLiteral("a"));
    EXPECT_EQ(vb::LeftB(u(u"aあい"), 3), u(u"aあ"));
}
