// The formula language as the formula files, the tatami formula and the
// field codes use it: parsing, evaluation, errors and the loader.
#include <cmath>

#include <QFile>

#include "estimate_fixture.h"
#include "platform/ui/comctl.h"
#include "support/test_helpers.h"

namespace {

// An expression is parsed into a tree of nodes from one shared pool, evaluated with a shared
// stack, and handed back by whoever parsed it. Formulas loaded from text keep their trees in the
// same pool, and parsing looks their names up in the formula table. The tests therefore check,
// besides the values, that live nodes, stack and table are back at their earlier counts, above all
// after an error.
class FormulaTest : public EstimateTest {
protected:
    // Parses, evaluates and releases; NaN when the text does not parse.
    static double value(const QString& text)
    {
        // A negative index means that the text was refused; no tree exists then, and nothing has
        // to be freed.
        const int16_t tree = ExprModule::ParseExpression(text);
        if (tree < 0)
            return std::nan("");
        double v = 0;
        // Evaluation can throw, and the tree still belongs to this function then. It is freed
        // before the error goes on, or the node counts in the tests would drift.
        try {
            v = ExprModule::EvaluateParseTree(tree);
        } catch (...) {
            ExprModule::FreeParseTree(tree);
            throw;
        }
        ExprModule::FreeParseTree(tree);
        return v;
    }
    static int evalError(const QString& text)
    {
        // A text that does not parse yields NaN and no error, so the cases given here have to be
        // ones that parse.
        return errorOf([&] { value(text); });
    }
};

struct ValueCase {
    const char* text;
    double want;
};

// Comparisons yield -1 for true and 0 for false, which makes "(1 < 2) * 5" equal to -5. They chain
// from the left, so "1 < 2 < 3" compares -1 with 3. "int" rounds down, so -2.5 becomes -3, and it
// binds tighter than a product: "int 2.7 * 2" is 2 * 2.
TEST_F(FormulaTest, ExpressionsGiveTheirValues)
{
    // The choice "~" takes the first pair whose condition holds, and gives 0 if none does. A
    // condition behaves as if rounded down first: 0.5 counts as 0 and fails, -0.5 counts as -1 and
    // holds. "SERACH_ALL_CONS_NO (1 / 0)" gives 0 and no error, so its operand is not evaluated.
    // Text left over behind a complete expression is ignored.
    const ValueCase cases[] = {
        {"2 + 3 * 4", 14},        {"(2 + 3) * 4", 20},      {"10 - 4 - 3", 3},
        {"-2 * 3", -6},           {"2 * -3", -6},           {"1 < 2", -1},
        {"(1 < 2) * 5", -5},      {"1 < 2 < 3", -1},        {"2 >< 3", -1},
        {"2 <> 3", -1},           {"3 >= 3", -1},           {"4 <= 3", 0},
        {"2 = 2", -1},            {"2 > 3", 0},             {"int 2.7", 2},
        {"int -2.5", -3},         {"abs -4", 4},            {"sqr 16", 4},
        {"int 2.7 * 2", 4},       {"int(2.7 * 2)", 5},      {"1 +", 1},
        {"+ 3", 3},               {"1.2.3", 1.2},           {".", 0},
        {".5 + 1.", 1.5},         {"~ (0.5, 1), (1, 2)", 2}, {"~ (-0.5, 1), (1, 2)", 1},
        {"1 + ~ (0, 1), (0, 2)", 1}, {"SERACH_1F_CONS_NO 5", 0}, {"SERACH_ALL_CONS_NO (1 / 0)", 0},
        {"k10000 + k12345 + k600 + k999 + k1221 + k1500", 0}, {"- (2 + 3)", -5},
        {"2 * 3 extra words", 6}, {"  7  ", 7},
    };
    for (const ValueCase& c : cases)
        EXPECT_DOUBLE_EQ(value(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST_F(FormulaTest, MinusBeforeANumberNegatesTheNumberNode)
{
    // The sign is folded into the number, so one node holding -2 comes out rather than a negation
    // above a 2.
    const int16_t tree = ExprModule::ParseExpression(QStringLiteral("-2"));
    ASSERT_GE(tree, 0);
    EXPECT_EQ(gExprNode.Nodes[size_t(tree)].Kind, ExprOp::Number);
    EXPECT_EQ(gExprNode.Nodes[size_t(tree)].Num, -2);
    EXPECT_EQ(liveNodes(), 1);
    ExprModule::FreeParseTree(tree);
    EXPECT_EQ(liveNodes(), 0);
}

struct SyntaxCase {
    const char* text;
    const char* reason;   // part of the reason; nullptr: none expected
};

TEST_F(FormulaTest, SyntaxErrorsKeepPositionAndReason)
{
    // With two parameters declared for f, the calls with one and with three arguments below must
    // be refused.
    load("gff: a, b\n a + b\n");
    // The leading k is case-sensitive: K1002 is looked up as a name and not found, while k1002 is
    // accepted further down.
    const SyntaxCase cases[] = {
        {"", nullptr},
        {"   ", nullptr},
        {"K1002", "unresolved \"K1002\""},
        {"1 + 名前", "unresolved \"名前\""},
        {"k12a", "not a number"},
        {"k40000", "out of range"},
        {"(1 + 2", "missing \")\""},
        {"2 * (3 - ", "missing \")\""},
        {"-", "nothing after"},
        {"f(1)", "argument"},
        {"f(1, 2, 3)", "argument"},
    };
    for (const SyntaxCase& c : cases) {
        // "(1 + 2" has already built nodes when the missing parenthesis is noticed, so a failed
        // parse must put back what it took.
        const int32_t before = liveNodes();
        EXPECT_EQ(ExprModule::ParseExpression(QString::fromUtf8(c.text)), -1) << c.text;
        EXPECT_EQ(liveNodes(), before) << c.text;
        const ExprModule::ParseDiagnostic d = ExprModule::LastParseError();
        // Blank texts are refused as well, but no reason or position is asked of them.
        if (c.reason) {
            EXPECT_TRUE(d.Reason.contains(QString::fromUtf8(c.reason))) << c.text << " / " << d.Reason.toStdString();
            EXPECT_GT(d.Position, 0) << c.text;
        }
        // CheckExpression answers 0 for a refused text and -1 for an accepted one.
        EXPECT_EQ(ExprModule::CheckExpression(QString::fromUtf8(c.text)), 0) << c.text;
    }
    // The closing parenthesis of a call may be left out at the end, unlike that of a bracketed
    // group.
    EXPECT_EQ(ExprModule::CheckExpression(QStringLiteral("f(1, 2")), -1);
    EXPECT_EQ(ExprModule::CheckExpression(QStringLiteral("k1002")), -1);
    // A successful check clears the position left by the errors before it.
    EXPECT_EQ(ExprModule::LastParseError().Position, 0);
}

TEST_F(FormulaTest, ATypedFormulaEndingInAnOperatorIsRefusedWhileAStoredOneCountsItAsZero)
{
    // Stored formula files may end a line in an operator: the missing operand is 0.
    const int16_t tree = ExprModule::ParseExpression(QStringLiteral("1+"));
    ASSERT_GE(tree, 0);
    EXPECT_EQ(ExprModule::EvaluateParseTree(tree), 1);
    ExprModule::FreeParseTree(tree);
    // The check behind a formula the user types refuses it, and says where.
    load("a: \n 1\n");
    // The last text ends in an operator behind a formula name, so the refusal does not depend on a
    // number standing in front.
    for (const char* text : {"1+", "2 * 3 -", "(1 + 2) *", "1 <", "a +"}) {
        EXPECT_EQ(ExprModule::CheckExpression(QString::fromUtf8(text)), 0) << text;
        EXPECT_GT(ExprModule::LastParseError().Position, 0) << text;
    }
    EXPECT_EQ(ExprModule::CheckExpression(QStringLiteral("1 + 2")), -1);
    // A leading sign has its operand behind it and is not mistaken for an open end.
    EXPECT_EQ(ExprModule::CheckExpression(QStringLiteral("-1")), -1);
}

TEST_F(FormulaTest, EvaluationErrorsCarryTheirNumbers)
{
    load("gff: a, b\n a + b\ngfg: n\n ~ (n, 1)\n");
    // The two loaded formulas keep their trees in the pool, so the baseline is not zero here.
    const int32_t live = liveNodes();
    // The numbers are those of Visual Basic run-time errors: 11 division by zero, 5 invalid call,
    // 13 type mismatch, 6 overflow, 9 subscript out of range. "~ (1, 2)" is a mismatch because a
    // lone pair reads as a list of two plain values, not as a list of pairs. The bare "f"
    // evaluates its body without arguments to read.
    const std::pair<const char*, int> cases[] = {
        {"1 / 0", 11},          {"0 / 0", 11},        {"sqr -1", 5},
        {"1, 2", 13},           {"(1, 2) + 1", 13},   {"~ (1, 2)", 13},
        {"~ 5", 13},            {"g(1)", 13},         {"_sys 40000", 6},
        {"f", 9},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(evalError(QString::fromUtf8(text)), number) << text;
        // "g(1)" fails inside a call. If its frame stayed on the stack, the next formula would
        // look for its parameters in the wrong place.
        EXPECT_EQ(gExprStack.Count, 0) << text;
        EXPECT_EQ(gExprStack.FrameBase, 0) << text;
        EXPECT_EQ(liveNodes(), live) << text;
    }
}

TEST_F(FormulaTest, FactorialFromAFormulaFileInCp932)
{
    // The file defines the factorial under a Latin and a Japanese name; the second is found only
    // if the CP932 bytes are converted on reading.
    ExprModule::LoadFormulaFile(QStringLiteral(VOZUR_TEST_DATA "/fixtures/fact.txt"));
    EXPECT_EQ(value(QStringLiteral("fact(5)")), 120);
    EXPECT_EQ(value(QStringLiteral("階乗(5)")), 120);
    // The parts are 6 and 24 * 2, so calls can stand inside a larger expression.
    EXPECT_EQ(value(QStringLiteral("階乗(3) + fact(4) * 2")), 54);
    const int16_t i = ExprModule::FindFormula(QStringLiteral("階乗"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(ExprModule::GetFormulaText3(i), QStringLiteral("n の階乗\r\n"));
    EXPECT_EQ(ExprModule::GetFormulaText4(i), QStringLiteral("gf"));
    EXPECT_EQ(ExprModule::GetFormulaText2(i), QStringLiteral("n"));
    EXPECT_EQ(gExprStack.Count, 0);
}

TEST_F(FormulaTest, ParametersBindForTheWholeExpression)
{
    // With a = 2 and b = 3 the first expression is 2 * 3 + f(3, 2) = 6 + 32 = 38. The swapped
    // arguments would give 29 if f read the outer a and b instead of its own.
    load("gff: a, b\n a * 10 + b\n");
    const int16_t count = gFormulaTable.Count;
    const int32_t live = liveNodes();
    // f receives b and a, pushed above the bound values.
    EXPECT_EQ(ExprModule::EvaluateWithParameters(QStringLiteral(" a , b "), {2.0f, 3.0f},
                                                 QStringLiteral("a * b + f(b, a)")),
              38.0f);
    // The parameters stand in the formula table during the evaluation and must be gone from it
    // afterwards.
    EXPECT_EQ(gFormulaTable.Count, count);
    EXPECT_EQ(gExprStack.Count, 0);
    // The parameters hide formulas of the same name while they stand.
    EXPECT_EQ(ExprModule::EvaluateWithParameters(QStringLiteral("f"), {4.0f}, QStringLiteral("f * 2")), 8.0f);
    EXPECT_EQ(ExprModule::EvaluateWithParameters(QStringLiteral("a"), {1.0f}, QStringLiteral("a +")), 1.0f);
    // An expression that does not parse gives 0 without an error, while a failing evaluation, as
    // in the next case, throws.
    EXPECT_EQ(ExprModule::EvaluateWithParameters(QStringLiteral("a"), {1.0f}, QStringLiteral("(a")), 0.0f);
    EXPECT_EQ(errorOf([] {
                  ExprModule::EvaluateWithParameters(QStringLiteral("a"), {0.0f}, QStringLiteral("1 / a"));
              }),
              11);
    // These counts are checked again because the division by zero left by an exception and had to
    // undo the same bindings.
    EXPECT_EQ(gFormulaTable.Count, count);
    EXPECT_EQ(gExprStack.Count, 0);
    EXPECT_EQ(gExprStack.FrameBase, 0);
    EXPECT_EQ(liveNodes(), live);
}

TEST_F(FormulaTest, PoolTableAndStackComeBackAfterManyCycles)
{
    // g adds up the numbers to n: g(2) = 2 + 1 + 0 = 3. The text "1 / (g(2) - 3)" below therefore
    // divides by zero after several nested calls have returned.
    load("gff: a, b\n a - b\ngfg: n\n n <= 0, 0\n 1, n + g(n - 1)\n");
    const int16_t count = gFormulaTable.Count;
    const int32_t live = liveNodes();
    const int16_t capacity = int16_t(gExprNode.Nodes.size());
    // The mix covers the ways out: values, a call with too few arguments, and errors raised during
    // evaluation.
    const QString texts[] = {
        QStringLiteral("f(1, 2) + g(3) * _sys 99 - SERACH_2F_CONS_NO (1 <> 2)"),
        QStringLiteral("~ (1 > 2, 3), (1, 4) ; 5"),
        QStringLiteral("1 / (g(2) - 3)"),
        QStringLiteral("f(1"),
        QStringLiteral("sqr (0 - 1)"),
    };
    // Over 50,000 evaluations even one lost node per round would be plain to see in the final
    // counts.
    for (int i = 0; i < 10000; ++i) {
        for (const QString& t : texts) {
            // Errors of the formula language are expected from some texts; an exception of another
            // type would still fail the test.
            try {
                ExprModule::EvaluateWithParameters(QStringLiteral("x,y"), {1.0f, 2.0f}, t);
            } catch (const vb::RuntimeError&) {
            }
        }
    }
    EXPECT_EQ(gFormulaTable.Count, count);
    EXPECT_EQ(liveNodes(), live);
    // The pool may grow by a few nodes for the largest expression, but it must reuse freed ones
    // rather than grow with the number of rounds.
    EXPECT_LE(gExprNode.Nodes.size(), size_t(capacity) + 40);
    EXPECT_EQ(gExprStack.Count, 0);
    EXPECT_EQ(gExprStack.FrameBase, 0);
}

TEST_F(FormulaTest, RunawayInputFailsCleanly)
{
    // loop has no end condition. twice ends, but calls itself two times per step, so its work
    // doubles with each n.
    load("gfloop: n\n loop(n + 1)\ngftwice: n\n n <= 0, 0\n 1, twice(n - 1) + twice(n - 1)\n");
    const int32_t live = liveNodes();
    EXPECT_EQ(ExprModule::ParseExpression(QString(100000, QLatin1Char('('))), -1);
    EXPECT_EQ(ExprModule::ParseExpression(QString(30000, QLatin1Char('('))), -1);
    EXPECT_TRUE(ExprModule::LastParseError().Reason.contains(QStringLiteral("deep")));
    // Signs and "int" nest like parentheses do, so long runs of them have to be stopped too.
    EXPECT_EQ(ExprModule::ParseExpression(QString(30000, QLatin1Char('-')) + QStringLiteral("1")), -1);
    EXPECT_EQ(ExprModule::ParseExpression(QStringLiteral("int ").repeated(5000) + QStringLiteral("1")), -1);
    EXPECT_EQ(liveNodes(), live);
    // Long flat chains parse; evaluation stops at the depth limit.
    const int16_t chain = ExprModule::ParseExpression(QStringLiteral("1+").repeated(8000) + QStringLiteral("1"));
    // The chain of 8001 ones parses, so it is the evaluation that runs into the limit on the tall
    // tree.
    ASSERT_GE(chain, 0);
    EXPECT_EQ(errorOf([&] { ExprModule::EvaluateParseTree(chain); }), 28);
    // The tree outlives the error and still belongs to the test. Freeing it has to cope with the
    // same height.
    ExprModule::FreeParseTree(chain);
    EXPECT_EQ(evalError(QStringLiteral("loop(1)")), 28);
    EXPECT_EQ(value(QStringLiteral("twice(3)")), 0);
    // twice(3) makes 15 calls and ends at 0. twice(60) would make more than 2^60 of them, so it
    // has to be cut off with an error.
    EXPECT_EQ(evalError(QStringLiteral("twice(60)")), 28);
    EXPECT_EQ(gExprStack.Count, 0);
    EXPECT_EQ(gExprStack.FrameBase, 0);
    EXPECT_EQ(liveNodes(), live);
    // After the failures an ordinary chain of 101 ones still evaluates, so the limit lies above it
    // and no state was left behind.
    EXPECT_EQ(value(QStringLiteral("1+").repeated(100) + QStringLiteral("1")), 101);
}

TEST_F(FormulaTest, LoaderReadsHeadersBodiesAndComments)
{
    // A line that begins with a space belongs to the formula above it; other lines open a new one.
    // The first two characters are the head, then come the name and, after a colon, the
    // parameters. A body of several lines is a choice, read as one pair per line.
    load("ga床\n '床の面積\n k1002\n"
         "\n"
         "gfm: a , b\n a > b, a\n 1, b\n"
         "gfx\n\t1\n"
         "x\n 5\n"
         "gfself: n\n ~ (n <= 0, 0), (1, self(n - 1) + 2)\n"
         "gfearly\n later + 1\n"
         "gflater\n 3\n"
         "gfhalf\n 1\n 2 +\n ' after\n");
    // An alias evaluates its variable directly.
    const int16_t alias = ExprModule::FindFormula(QStringLiteral("床"));
    ASSERT_GE(alias, 0);
    EXPECT_EQ(gFormulaTable.Entries[size_t(alias)].Kind, FormulaKind::Alias);
    // The body k1002 is reduced to its number, so no tree has to be walked for an alias.
    EXPECT_EQ(gFormulaTable.Entries[size_t(alias)].Value, 1002);
    EXPECT_EQ(ExprModule::GetFormulaText3(alias), QStringLiteral("床の面積\r\n"));
    // The empty line is a formula with an empty name.
    EXPECT_EQ(ExprModule::GetFormulaName(1), QString());
    EXPECT_EQ(ExprModule::GetFormulaText4(1), QString());
    // Parameters are trimmed, the parameter text only at its ends.
    const int16_t m = ExprModule::FindFormula(QStringLiteral("m"));
    EXPECT_EQ(ExprModule::GetFormulaText2(m), QStringLiteral("a , b"));
    // 2 > 5 fails, so the second line applies, whose condition 1 holds whatever the arguments are.
    EXPECT_EQ(value(QStringLiteral("m(2, 5)")), 5);
    EXPECT_EQ(value(QStringLiteral("m(7, 5)")), 7);
    // A TAB line is a header; a head of fewer than three characters has no name.
    EXPECT_GE(ExprModule::FindFormula(QStringLiteral("x")), 0);
    EXPECT_EQ(ExprModule::GetFormulaText4(ExprModule::FindFormula(QStringLiteral("x"))), QStringLiteral("gf"));
    EXPECT_EQ(ExprModule::GetFormulaName(int16_t(ExprModule::FindFormula(QStringLiteral("x")) + 2)), QString());
    // A formula calls itself; a formula further down is unknown.
    EXPECT_EQ(value(QStringLiteral("self(4)")), 8);
    // self(4) adds 2 four times and leaves no message. The one entry comes from early, which names
    // later before it is defined.
    const QStringList log = ExprModule::LoadDiagnostics();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("test:")));
    EXPECT_TRUE(log[0].contains(QStringLiteral("early: column 1: unresolved \"later\""))) << log[0].toStdString();
    // A formula of two lines that are not pairs fails when it is evaluated.
    EXPECT_EQ(evalError(QStringLiteral("half")), 13);
    EXPECT_EQ(ExprModule::GetFormulaText3(ExprModule::FindFormula(QStringLiteral("half"))), QStringLiteral(" after\r\n"));
    // The ten are 床, the empty line, m, x, the TAB line, the bare x line, self, early, later and
    // half. So early keeps its place although its body did not parse.
    EXPECT_EQ(gFormulaTable.Count, 10);
}

TEST_F(FormulaTest, RedefinitionHidesTheEarlierFormulaFromThenOn)
{
    // Names are bound when a body is loaded: use1 keeps the first a and gives 10, while use2 is
    // read after the second and gives 20.
    load("gfa\n 1\ngfuse1\n a * 10\ngfa\n 2\ngfuse2\n a * 10\n");
    EXPECT_EQ(value(QStringLiteral("use1")), 10);
    EXPECT_EQ(value(QStringLiteral("use2")), 20);
    EXPECT_EQ(value(QStringLiteral("a()")), 2);
}

TEST_F(FormulaTest, FileEndsShapeWhatIsRead)
{
    // A header without a body line before the end of the text makes no entry. The same holds for
    // "gflast" below, which lacks even its line break.
    load("gfone\n");
    EXPECT_EQ(gFormulaTable.Count, 0);
    load("gfa\n 1\ngflast");
    EXPECT_EQ(gFormulaTable.Count, 1);
    // A file that cannot be found raises no error and leaves the table as it was.
    ExprModule::LoadFormulaFile(QStringLiteral(VOZUR_TEST_DATA "/fixtures/missing.txt"));
    EXPECT_EQ(gFormulaTable.Count, 1);
}

TEST_F(FormulaTest, TreeViewShowsTheFormulaName)
{
    load("gf坪: a\n a / 3.306\n");
    platform::TreeView view;
    // The old node shows that the view is emptied before the formula goes in.
    view.AddNode(QStringLiteral("old"));
    ExprModule::ShowFormulaTree(QStringLiteral("坪"), view);
    ASSERT_EQ(view.NodeCount(), 1);
    EXPECT_EQ(view.Nodes(1).Text(), QStringLiteral("坪"));
    ExprModule::ShowFormulaTree(QStringLiteral("無い"), view);
    // An unknown name empties the view as well, so no earlier formula stays on show.
    EXPECT_EQ(view.NodeCount(), 0);
}

TEST_F(FormulaTest, ShippedFilesLoadCleanly)
{
    // The data folder is a global shared with other tests, so it is put back as soon as the files
    // are loaded.
    const QString saved = gDataFolder;
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    ExprModule::LoadFormulaFiles();
    gDataFolder = saved;
    EXPECT_TRUE(ExprModule::LoadDiagnostics().isEmpty()) << ExprModule::LoadDiagnostics().join('\n').toStdString();
    for (const char* name : {"床面積", "欠如面積", "部屋周長", "欠如長さ", "部屋モジュール", "外壁部長さ", "モジュール"}) {
        const int16_t i = ExprModule::FindFormula(QString::fromUtf8(name));
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(gFormulaTable.Entries[size_t(i)].Kind, FormulaKind::Alias) << name;
    }
    // The alias points at entry 42 of the area table. Further down that entry is set to 66.12, and
    // 66.12 / 3.306 gives the 20 expected there.
    EXPECT_EQ(gFormulaTable.Entries[size_t(ExprModule::FindFormula(QStringLiteral("延べ床面積")))].Value, 42);
    // The result is the area over twice the squared module: 13.2496 / (2 * 0.91 * 0.91) = 8. The
    // third case shows that half steps are kept.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("帖数(13.2496, 0.91)")), 8);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("帖数(9.9372, 0.91)")), 6);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("帖数(7.4529, 0.91)")), 4.5);
    EXPECT_NEAR(value(QStringLiteral("坪数(33.06)")), 10, 1e-9);
    gAreaTable[42] = 66.12;
    EXPECT_NEAR(value(QStringLiteral("延べ床坪数")), 20, 1e-9);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("モジュール")), 0.91);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("切り上げ(2.1)")), 3);
    // Rounding up goes towards the larger number, so -2.1 becomes -2 and not -3.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("切り上げ(-2.1)")), -2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("小さい方(2, 5)")), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("大きい方(2, 5)")), 5);
    EXPECT_NEAR(value(QStringLiteral("坪の面積")), 3.306, 1e-9);
    // The formula editor lists numbers and functions in every mode.
    for (const char* category : {"v", "f"}) {
        int listed = 0;
        for (int16_t i = 0; i < gFormulaTable.Count; ++i)
            listed += ExprModule::GetFormulaText4(i) == QStringLiteral("e") + QLatin1String(category);
        EXPECT_GE(listed, 2) << category;
    }
    // A second load starts from an empty table and pool.
    const int16_t count = gFormulaTable.Count;
    // Equal counts after the second load mean that the first load's entries and trees were
    // dropped, not added to.
    const int32_t live = liveNodes();
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    ExprModule::LoadFormulaFiles();
    gDataFolder = saved;
    EXPECT_EQ(gFormulaTable.Count, count);
    EXPECT_EQ(liveNodes(), live);
}

} // namespace
