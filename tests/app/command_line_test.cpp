/*
 * Checks how one raw text splits into switches and a drawing. Leading switches are taken token by
 * token, and the first token that is neither a switch nor an awaited argument starts the drawing,
 * which then runs to the end of the line. Later cases cover switches that wait for an argument,
 * and the way from an argument list through JoinArguments, which has to leave the parser the same
 * pieces.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

using StartModule::ParseCommandLine;

TEST(CommandLine, DrawingTakesTheRestOfTheLine)
{
    struct Case {
        const char* line;
        const char* drawing;
    } cases[] = {
        {"C:\\My Plans\\a.qsz", "C:\\My Plans\\a.qsz"},
        {"/home/u/My Plans/a.qsz", "/home/u/My Plans/a.qsz"},
        {"a.qsz -X", "a.qsz -X"},                        // a switch after the drawing is part of it
        {"\"C:\\x y\\a.qsz\" -X", "C:\\x y\\a.qsz  -X"}, // quoted text, blank, rest unchanged
        {"\"C:\\x y\\a.qsz\"", "C:\\x y\\a.qsz"},
        {"\"open quote a.qsz", "\"open quote a.qsz"},   // no closing quote: all of it
        {"   lead.qsz", "lead.qsz"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const VozurCommandLine cl = ParseCommandLine(QString::fromUtf8(c.line));
        // Text after a closing quote is put back behind a blank of its own, so the single blank
        // typed before -X comes out as two; with nothing after the quote none is added.
        EXPECT_EQ(cl.drawing, QString::fromUtf8(c.drawing)) << c.line;
    }
}

TEST(CommandLine, EverySwitch)
{
    // The token "skipped" is swallowed on the way: it reaches neither drawing nor textFolder.
    const VozurCommandLine cl = ParseCommandLine(
        QStringLiteral("-debug -x -m -J -abo -hwh -hws -lisp -shitaPic -pValue -dummy skipped plan.qsz"));
    EXPECT_TRUE(cl.debug);
    EXPECT_FALSE(cl.debugAlone);
    EXPECT_TRUE(cl.qsxConversion);
    EXPECT_TRUE(cl.gaikouMenu);
    EXPECT_TRUE(cl.jpeg);
    EXPECT_TRUE(cl.noTateguModel);
    EXPECT_TRUE(cl.shitaPic);
    EXPECT_FALSE(cl.shitaQSZ);
    EXPECT_EQ(cl.povMode, 0);
    EXPECT_EQ(cl.drawing, QStringLiteral("plan.qsz"));
    EXPECT_FALSE(cl.textFolder.has_value());

    // debugAlone takes the upper-case spelling with nothing else on the line; "-DEBUG a.qsz" and a
    // lone "-debug" both leave it false.
    EXPECT_TRUE(ParseCommandLine(QStringLiteral("-DEBUG")).debugAlone);
    EXPECT_TRUE(ParseCommandLine(QStringLiteral("-DEBUG")).debug);
    EXPECT_FALSE(ParseCommandLine(QStringLiteral("-DEBUG a.qsz")).debugAlone);
    EXPECT_FALSE(ParseCommandLine(QStringLiteral("-debug")).debugAlone);
    EXPECT_TRUE(ParseCommandLine(QStringLiteral("-X")).qsxConversion);
    EXPECT_TRUE(ParseCommandLine(QStringLiteral("-j")).jpeg);
    EXPECT_EQ(ParseCommandLine(QStringLiteral("-po a.tdd")).povMode, 1);
    EXPECT_EQ(ParseCommandLine(QStringLiteral("-po2 a.tdd")).povMode, 2);
    // "-p" with further characters is accepted and does nothing.
    const VozurCommandLine p = ParseCommandLine(QStringLiteral("-p123 -pos a.qsz"));
    // "-pos" begins like "-po" yet leaves the mode at 0, so a shared beginning is not enough to
    // match.
    EXPECT_EQ(p.povMode, 0);
    EXPECT_EQ(p.drawing, QStringLiteral("a.qsz"));
    // Switches are case-sensitive: "-Debug" starts the drawing.
    EXPECT_EQ(ParseCommandLine(QStringLiteral("-Debug")).drawing, QStringLiteral("-Debug"));
}

TEST(CommandLine, PendingArguments)
{
    const VozurCommandLine a = ParseCommandLine(QStringLiteral("-tp D:\\tex -X a.qsz"));
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(a.textFolder.has_value());
    EXPECT_EQ(*a.textFolder, QStringLiteral("D:\\tex"));
    EXPECT_TRUE(a.qsxConversion);
    EXPECT_EQ(a.drawing, QStringLiteral("a.qsz"));

    // "-shitaQSZ" makes the next token the drawing; parsing goes on after it.
    const VozurCommandLine b = ParseCommandLine(QStringLiteral("-shitaQSZ base.qsz -m"));
    EXPECT_TRUE(b.shitaQSZ);
    EXPECT_EQ(b.drawing, QStringLiteral("base.qsz"));
    EXPECT_TRUE(b.gaikouMenu);

    // A switch is recognised even where an argument is expected.
    const VozurCommandLine c = ParseCommandLine(QStringLiteral("-tp -X a.qsz"));
    EXPECT_TRUE(c.qsxConversion);
    // -tp keeps waiting across -X, so a.qsz becomes the folder and no token is left for the
    // drawing.
    EXPECT_EQ(*c.textFolder, QStringLiteral("a.qsz"));
    EXPECT_TRUE(c.drawing.isEmpty());

    const VozurCommandLine d = ParseCommandLine(QStringLiteral("-tp \"/t x/y\" a.qsz"));
    EXPECT_EQ(*d.textFolder, QStringLiteral("/t x/y"));
    EXPECT_EQ(d.drawing, QStringLiteral("a.qsz"));
}

TEST(CommandLine, ArgumentsJoinSoThatBlanksSurvive)
{
    using StartModule::JoinArguments;
    // Joined without quotes, "/a b" would split, giving the folder "/a" and a drawing that starts
    // at "b".
    const VozurCommandLine a = ParseCommandLine(JoinArguments({QStringLiteral("-tp"), QStringLiteral("/a b"),
                                                              QStringLiteral("/x y/plan.qsz")}));
    EXPECT_EQ(*a.textFolder, QStringLiteral("/a b"));
    EXPECT_EQ(a.drawing, QStringLiteral("/x y/plan.qsz"));
    EXPECT_EQ(ParseCommandLine(JoinArguments({QStringLiteral("/p/a.qsz")})).drawing, QStringLiteral("/p/a.qsz"));
}
