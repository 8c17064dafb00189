/*
 * Parses formula text into trees of pooled nodes and computes their values, and loads named
 * formulas from text files into a table. A load adds a formula's entry and its temporary parameter
 * entries first, then parses the body, because the parser resolves names against the table as it
 * reads. Trees refer to nodes and called formulas by index, so clearing the pool invalidates every
 * index still held. Evaluation walks a tree recursively and passes call arguments on a shared
 * value stack. Table, pool, stack and parser state are all globals, so parses cannot nest or run
 * in parallel.
 */
#include "estimate/formula/expr_module.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "program/program_globals.h"
#include "estimate/formula/sekisan_module.h"
#include "plan/model/room_quantities.h"
#include "platform/io/textfile.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

FormulaTable gFormulaTable;
ExprNodePool gExprNode;
ExprValueStack gExprStack;

namespace {

constexpr int32_t kMax16 = 32767;

// A parse that cannot go on; the reason is already recorded.
struct ParseFail {};

// State of the single parse under way. ParseExpression resets each field before it starts, and
// error and missingOperand stay readable afterwards until the next parse.
struct ParserState {
    QString text;
    int pos = 1;            // 1-based
    int depth = 0;
    std::vector<int16_t> allocated;   // nodes of the parse under way
    ExprModule::ParseDiagnostic error;
    int missingOperand = 0;   // position of an operator with nothing after it (0 = none)
};
ParserState gParser;

// Both counters span nested evaluations: the depth returns to 0 when the outermost one ends, and
// EvaluateParseTree resets the steps only at depth 0, so a nested call spends the same budget.
int gEvalDepth = 0;
int64_t gEvalSteps = 0;
bool gLogToStderr = true;
QStringList gLoadDiagnostics;

// Checks against Count as well as the vector size, because the vector grows in blocks of 10 and
// holds slots that were never handed out. The reference is valid only until AllocNode next grows
// the pool.
ExprNode& node(int16_t n)
{
    if (n < 0 || n >= gExprNode.Count || size_t(n) >= gExprNode.Nodes.size())
        throw vb::RuntimeError(vb::ErrSubscript);
    return gExprNode.Nodes[size_t(n)];
}

// VB's Trim: spaces only, not tabs.
QString trimSpaces(const QString& s)
{
    int a = 0, b = int(s.size());
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

// ---- parser ---------------------------------------------------------------

[[noreturn]] void fail(const QString& reason)
{
    // Position 0 means nothing is recorded yet. Real positions start at 1, so the first reason is
    // kept and a later one cannot replace it.
    if (gParser.error.Position == 0) {
        gParser.error.Position = gParser.pos;
        gParser.error.Reason = reason;
    }
    throw ParseFail{};
}

// Past the end this gives a null character. isDelimiter accepts null, which is what stops the name
// scan in parsePrimary at the end of the text.
QChar cur()
{
    const int i = gParser.pos - 1;
    return i < gParser.text.size() ? gParser.text[i] : QChar();
}
bool atEnd() { return gParser.pos > gParser.text.size(); }

void skipSpaces()
{
    while (!atEnd() && cur() == QLatin1Char(' '))
        ++gParser.pos;
}

// Whatever is not listed here can be part of a name, including a tab, a point or a full-width
// digit.
bool isDelimiter(QChar c)
{
    return c.isNull() || QStringLiteral("+-*/() ,<>=").contains(c);
}

// Each node made during a parse goes through here and into allocated, so that a failed parse can
// give back nodes not yet linked to any parent. It may grow the pool, so callers keep indexes
// rather than references across the call.
int16_t newNode(int16_t kind, int16_t a = -1, int16_t b = -1)
{
    int16_t n;
    try {
        n = ExprModule::AllocNode();
    } catch (const vb::RuntimeError&) {
        fail(QStringLiteral("too many parse nodes"));
    }
    gParser.allocated.push_back(n);
    ExprNode& e = gExprNode.Nodes[size_t(n)];
    e.Kind = kind;
    e.A = a;
    e.B = b;
    return n;
}

struct DepthGuard {
    DepthGuard()
    {
        if (++gParser.depth > ExprModule::kMaxParseDepth) {
            // The destructor does not run when a constructor throws, so the count is taken back
            // here.
            --gParser.depth;
            fail(QStringLiteral("nested too deep"));
        }
    }
    ~DepthGuard() { --gParser.depth; }
};

int16_t parseLevel(int level);

// Consumes the whole run of ASCII digits and points but uses only its leading number: "1.2.3"
// gives 1.2 and the rest is dropped. ".5" is read as "0.5", "5." as "5", and a lone "." becomes 0.
int16_t parseNumber()
{
    const int start = gParser.pos;
    while (!atEnd() && ((cur().isDigit() && cur().unicode() < 128) || cur() == QLatin1Char('.')))
        ++gParser.pos;
    const QString run = gParser.text.mid(start - 1, gParser.pos - start);
    // The leading decimal number of the run: a second point ends it.
    int end = int(run.indexOf(QLatin1Char('.')));
    if (end >= 0) {
        const int second = int(run.indexOf(QLatin1Char('.'), end + 1));
        end = second >= 0 ? second : int(run.size());
    } else {
        end = int(run.size());
    }
    QString lead = run.left(end);
    if (lead.startsWith(QLatin1Char('.')))
        lead.prepend(QLatin1Char('0'));
    if (lead.endsWith(QLatin1Char('.')))
        lead.chop(1);
    const double v = lead.isEmpty() ? 0.0 : lead.toDouble();
    if (!std::isfinite(v))
        fail(QStringLiteral("number too large"));
    const int16_t n = newNode(ExprOp::Number);
    gExprNode.Nodes[size_t(n)].Num = v;
    return n;
}

// The value for the node and its kind; entry is the table entry or -1.
int16_t resolveName(const QString& name, int16_t& kind, int16_t& entry)
{
    // Searches from the newest entry down, so a formula's parameters, which are added after it,
    // hide older entries of the same name, and a later definition hides an earlier one.
    for (int16_t i = int16_t(gFormulaTable.Count - 1); i >= 0; --i) {
        const FormulaEntry& e = gFormulaTable.Entries[size_t(i)];
        if (e.Name != name)
            continue;
        entry = i;
        switch (e.Kind) {
        case FormulaKind::Formula: kind = ExprOp::FormulaRef; break;
        case FormulaKind::Parameter: kind = ExprOp::Param; break;
        case FormulaKind::Alias: kind = ExprOp::Variable; break;
        default: fail(QStringLiteral("unresolved \"%1\"").arg(name));
        }
        // For a formula this is its root node, not its name. Trees parsed earlier therefore keep
        // calling the old formula when the name is defined again later.
        return e.Value;
    }
    entry = -1;
    // Reached only when the table has no such name, so an entry called "k5" wins over variable 5.
    if (name.startsWith(QLatin1Char('k'))) {
        const QString rest = name.mid(1);
        if (!vb::IsNumeric(rest))
            fail(QStringLiteral("variable number of \"%1\" is not a number").arg(name));
        const double v = vb::RoundEven(vb::Val(rest));
        // The negated test also rejects NaN, and it must come before the cast, which is undefined
        // for values outside the 16-bit range.
        if (!(v >= -32768 && v <= kMax16))
            fail(QStringLiteral("variable number of \"%1\" out of range").arg(name));
        kind = ExprOp::Variable;
        return int16_t(v);
    }
    fail(QStringLiteral("unresolved \"%1\"").arg(name));
}

// Reads the arguments of a call, starting on the "(", and hangs them as a List chain on B of the
// reference node. A closing bracket missing at the end of the text is accepted.
int16_t parseArguments(int16_t ref, int16_t entry)
{
    ++gParser.pos; // "("
    int16_t first = -1, last = -1;
    int count = 0;
    for (;;) {
        // Level 1 leaves commas alone, so each one separates arguments. An empty argument gives
        // -1, which later evaluates to 0.
        const int16_t arg = parseLevel(1);
        const int16_t link = newNode(ExprOp::List, arg);
        if (first < 0)
            first = link;
        else
            gExprNode.Nodes[size_t(last)].B = link;
        last = link;
        ++count;
        skipSpaces();
        if (atEnd())
            break;
        if (cur() == QLatin1Char(')')) {
            ++gParser.pos;
            break;
        }
        ++gParser.pos; // the separator, whatever it is
    }
    gExprNode.Nodes[size_t(ref)].B = first;
    // An empty parameter text counts as one item, and "f()" also yields one (empty) argument, so a
    // formula without parameters can be called with empty brackets.
    const int want = ExprModule::CountListItems(gFormulaTable.Entries[size_t(entry)].Params);
    if (count != want)
        fail(QStringLiteral("\"%1\" takes %2 argument(s), %3 given")
                 .arg(gFormulaTable.Entries[size_t(entry)].Name)
                 .arg(want)
                 .arg(count));
    return ref;
}

// Reads one operand: a condition, a signed value, a bracket, a number, a function word or a name.
// Returns -1 without moving when a delimiter or the end stands there, and the caller decides
// whether that is an error.
int16_t parsePrimary()
{
    skipSpaces();
    const QChar c = cur();
    if (c == QLatin1Char('~')) {
        DepthGuard g;
        ++gParser.pos;
        const int16_t n = newNode(ExprOp::Cond);
        const int16_t pairs = parseLevel(0);
        gExprNode.Nodes[size_t(n)].A = pairs;
        if (!atEnd()) {
            if (cur() == QLatin1Char(','))
                fail(QStringLiteral("\",\" after the pairs of ~"));
            ++gParser.pos;
            const int16_t alt = parseLevel(0);
            gExprNode.Nodes[size_t(n)].B = alt;
        }
        return n;
    }
    if (c == QLatin1Char('-')) {
        DepthGuard g;
        ++gParser.pos;
        // The sign takes only the next operand, so "-k1*2" negates k1 before multiplying. A plain
        // number is negated in place and needs no Neg node.
        const int16_t operand = parsePrimary();
        if (operand < 0)
            fail(QStringLiteral("nothing after \"-\""));
        ExprNode& e = gExprNode.Nodes[size_t(operand)];
        if (e.Kind == ExprOp::Number) {
            e.Num = -e.Num;
            return operand;
        }
        return newNode(ExprOp::Neg, operand);
    }
    if (c == QLatin1Char('(')) {
        DepthGuard g;
        ++gParser.pos;
        // Level 0 allows commas, so "(a,b)" becomes a List chain, the form a condition needs for
        // its pairs, while "(a)" returns the inner node unwrapped.
        const int16_t inner = parseLevel(0);
        skipSpaces();
        if (cur() != QLatin1Char(')'))
            fail(QStringLiteral("missing \")\""));
        ++gParser.pos;
        return inner;
    }
    if ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('.'))
        return parseNumber();
    if (isDelimiter(c))
        return -1;

    const int start = gParser.pos;
    while (!isDelimiter(cur()))
        ++gParser.pos;
    const QString name = gParser.text.mid(start - 1, gParser.pos - start);
    static const std::pair<const char*, int16_t> functions[] = {
        {"int", ExprOp::Int},
        {"abs", ExprOp::Abs},
        {"sqr", ExprOp::Sqr},
        {"_sys", ExprOp::Sys},
        {"SERACH_1F_CONS_NO", ExprOp::Search1F},
        {"SERACH_2F_CONS_NO", ExprOp::Search2F},
        {"SERACH_3F_CONS_NO", ExprOp::Search3F},
        {"SERACH_ALL_CONS_NO", ExprOp::SearchAll},
    };
    // Function words are tested before the table, so an entry with one of these names cannot be
    // reached from an expression.
    for (const auto& [word, op] : functions) {
        if (name == QLatin1String(word)) {
            DepthGuard g;
            const int16_t n = newNode(op);
            // A function takes just the next operand, brackets or not: "int k1+2" means int(k1)+2.
            // Chains such as "abs abs abs" recurse without brackets, hence the depth guard.
            const int16_t operand = parsePrimary();
            gExprNode.Nodes[size_t(n)].A = operand;
            return n;
        }
    }
    int16_t kind = 0, entry = -1;
    // A name that does not resolve is reported where it starts.
    const int end = gParser.pos;
    gParser.pos = start;
    const int16_t value = resolveName(name, kind, entry);
    gParser.pos = end;
    skipSpaces();
    const int16_t n = newNode(kind, value);
    if (kind == ExprOp::FormulaRef && cur() == QLatin1Char('(')) {
        DepthGuard g;
        return parseArguments(n, entry);
    }
    return n;
}

// Recognises the operator at the current position without consuming it; parseLevel advances by one
// or two characters according to the result. Both "<>" and "><" mean not equal.
int16_t compareOp()
{
    const QChar a = cur();
    const int i = gParser.pos; // index of the next character, 0-based
    const QChar b = i < gParser.text.size() ? gParser.text[i] : QChar();
    if (a == QLatin1Char('<')) {
        if (b == QLatin1Char('='))
            return ExprOp::Le;
        if (b == QLatin1Char('>'))
            return ExprOp::Ne;
        return ExprOp::Lt;
    }
    if (a == QLatin1Char('>')) {
        if (b == QLatin1Char('='))
            return ExprOp::Ge;
        if (b == QLatin1Char('<'))
            return ExprOp::Ne;
        return ExprOp::Gt;
    }
    if (a == QLatin1Char('='))
        return ExprOp::Eq;
    return -1;
}

// Precedence climbing: level 0 reads comma lists, 1 comparisons, 2 sums, 3 products, and 4 hands
// over to parsePrimary. Each level reads its operands one level up, so "2+3*4" becomes Add(2,
// Mul(3, 4)).
int16_t parseLevel(int level)
{
    skipSpaces();
    if (level >= 4)
        return parsePrimary();
    if (level == 0) {
        const int16_t item = parseLevel(1);
        skipSpaces();
        // A single item is returned bare. Only a comma creates List nodes, so the evaluator can
        // tell one value from a list.
        if (cur() != QLatin1Char(','))
            return item;
        const int16_t head = newNode(ExprOp::List, item);
        int16_t tail = head;
        while (cur() == QLatin1Char(',')) {
            ++gParser.pos;
            const int16_t next = parseLevel(1);
            const int16_t link = newNode(ExprOp::List, next);
            gExprNode.Nodes[size_t(tail)].B = link;
            tail = link;
            skipSpaces();
        }
        return head;
    }
    int16_t left = parseLevel(level + 1);
    for (;;) {
        skipSpaces();
        int16_t op = -1;
        int width = 1;
        const QChar c = cur();
        if (level == 1) {
            op = compareOp();
            if (op >= 0 && (op == ExprOp::Le || op == ExprOp::Ge || op == ExprOp::Ne))
                width = 2;
        } else if (level == 2) {
            op = c == QLatin1Char('+') ? ExprOp::Add : c == QLatin1Char('-') ? ExprOp::Sub : int16_t(-1);
        } else {
            op = c == QLatin1Char('*') ? ExprOp::Mul : c == QLatin1Char('/') ? ExprOp::Div : int16_t(-1);
        }
        if (op < 0)
            return left;
        const int opPos = gParser.pos;
        gParser.pos += width;
        const int16_t right = parseLevel(level + 1);
        // Stored formulas may end in an operator (the operand counts as 0);
        // a formula the user types is checked for it.
        if (right < 0 && gParser.missingOperand == 0)
            gParser.missingOperand = opPos;
        // Making the result the next left operand groups from the left: "8-3-2" becomes Sub(Sub(8,
        // 3), 2), which is 3.
        left = newNode(op, left, right);
    }
}

// ---- evaluator ------------------------------------------------------------

struct EvalDepth {
    EvalDepth()
    {
        // Tested before the depth is raised, so a throw here needs no undo, whereas the depth test
        // below must lower its counter itself because the destructor will not run.
        if (++gEvalSteps > ExprModule::kMaxEvalSteps) {
            throw vb::RuntimeError(28, QStringLiteral("formula takes too many steps"));
        }
        if (++gEvalDepth > ExprModule::kMaxEvalDepth) {
            --gEvalDepth;
            throw vb::RuntimeError(28, QStringLiteral("formula nested too deep"));
        }
    }
    ~EvalDepth() { --gEvalDepth; }
};

// Appends to the value stack. Stopping at 32767 keeps the 16-bit Count from overflowing in the
// increment.
void push(double v)
{
    ExprValueStack& s = gExprStack;
    if (s.Count >= kMax16)
        throw vb::RuntimeError(vb::ErrOverflow);
    if (size_t(s.Count) >= s.Values.size())
        s.Values.resize(s.Values.size() + 10);
    s.Values[size_t(s.Count++)] = v;
}

// Turns an infinite or NaN result into an overflow error, so later comparisons and conditions do
// not work on it.
double finite(double v)
{
    if (!std::isfinite(v))
        throw vb::RuntimeError(vb::ErrOverflow);
    return v;
}

// Restores the caller's frame on every way out.
struct FrameGuard {
    int16_t count = gExprStack.Count;
    int16_t base = gExprStack.FrameBase;
    ~FrameGuard()
    {
        gExprStack.Count = count;
        gExprStack.FrameBase = base;
    }
};

// Computes the subtree at n. The index -1 stands for a missing operand: it gives 0 and costs
// neither a step nor depth, so a stored "3+" evaluates to 3.
double eval(int16_t n)
{
    if (n == -1)
        return 0;
    EvalDepth depth;
    // A copy, so that no reference into the pool is held while the recursion runs.
    const ExprNode e = node(n);
    switch (e.Kind) {
    case ExprOp::Number: return e.Num;
    case ExprOp::Add: {
        // The left side is evaluated in its own statement because C++ does not fix the order of
        // operands within one expression; this settles which error is raised when both sides would
        // fail.
        const double a = eval(e.A);
        return finite(a + eval(e.B));
    }
    case ExprOp::Sub: {
        const double a = eval(e.A);
        return finite(a - eval(e.B));
    }
    case ExprOp::Mul: {
        const double a = eval(e.A);
        return finite(a * eval(e.B));
    }
    case ExprOp::Div: {
        const double a = eval(e.A);
        const double b = eval(e.B);
        if (b == 0)
            throw vb::RuntimeError(vb::ErrDivisionByZero);
        return finite(a / b);
    }
    case ExprOp::Neg: return -eval(e.A);
    case ExprOp::Gt:
    case ExprOp::Lt:
    case ExprOp::Ge:
    case ExprOp::Le:
    case ExprOp::Eq:
    case ExprOp::Ne: {
        const double a = eval(e.A);
        const double b = eval(e.B);
        bool r = false;
        switch (e.Kind) {
        case ExprOp::Gt: r = a > b; break;
        case ExprOp::Lt: r = a < b; break;
        case ExprOp::Ge: r = a >= b; break;
        case ExprOp::Le: r = a <= b; break;
        case ExprOp::Eq: r = a == b; break;
        default: r = a != b; break;
        }
        // True is -1 as in VB, and it takes part in arithmetic: "(5>3)*2" gives -2.
        return r ? -1.0 : 0.0;
    }
    case ExprOp::FormulaRef: {
        FrameGuard frame;
        // The node count bounds the walk, so a chain that loops back on itself cannot run for
        // ever.
        int32_t guard = gExprNode.Count;
        for (int16_t l = e.B; l != -1 && guard-- > 0; l = node(l).B)
            push(eval(node(l).A));
        // The base moves only after all arguments are evaluated, since a parameter used inside an
        // argument belongs to the caller. With two values already on the stack, two arguments land
        // in slots 2 and 3, the base becomes 2, and parameter 1 reads slot 3.
        gExprStack.FrameBase = frame.count;
        return eval(e.A);
    }
    case ExprOp::Param: {
        const int32_t i = int32_t(gExprStack.FrameBase) + e.A;
        // The upper test catches a formula called with no argument list: its base equals Count, so
        // even parameter 0 lies beyond the stack.
        if (e.A < 0 || i >= gExprStack.Count)
            throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("parameter without a value"));
        return gExprStack.Values[size_t(i)];
    }
    // Walks a List chain whose items are themselves two-item lists of test and value. The value of
    // the first true pair is the result and later pairs are not evaluated; without a true pair the
    // result is 0.
    case ExprOp::Cond: {
        int32_t guard = gExprNode.Count;
        for (int16_t l = e.A; l != -1 && guard-- > 0;) {
            const ExprNode link = node(l);
            if (link.Kind != ExprOp::List || link.A < 0)
                throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("condition without a pair"));
            const ExprNode pair = node(link.A);
            if (pair.Kind != ExprOp::List || pair.B < 0 || node(pair.B).Kind != ExprOp::List)
                throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("condition without a pair"));
            // The test is floored first, so 0.5 counts as false, while -0.5 becomes -1 and counts
            // as true.
            if (std::floor(eval(pair.A)) != 0)
                return eval(node(pair.B).A);
            l = link.B;
        }
        return 0;
    }
    case ExprOp::List:
        throw vb::RuntimeError(vb::ErrTypeMismatch, QStringLiteral("a list where one value is needed"));
    case ExprOp::Variable: return SekisanModule::GetSekisanVariable(e.A);
    // Rounds down, not towards zero: int(-2.5) is -3.
    case ExprOp::Int: return std::floor(eval(e.A));
    case ExprOp::Abs: return std::fabs(eval(e.A));
    case ExprOp::Sqr: {
        const double a = eval(e.A);
        if (a < 0)
            throw vb::RuntimeError(vb::ErrInvalidCall);
        return std::sqrt(a);
    }
    case ExprOp::Search1F:
    case ExprOp::Search2F:
    case ExprOp::Search3F:
    case ExprOp::SearchAll: return 0;
    case ExprOp::Sys: return CommonVozurModule::GetExprConstant(vb::CInt(eval(e.A)));
    default: throw vb::RuntimeError(vb::ErrTypeMismatch);
    }
}

void logLoad(const QString& path, int line, const QString& name, const QString& reason)
{
    // Name and reason go in through one arg call, so a percent sign in a formula name is not taken
    // for a placeholder.
    const QString msg = QStringLiteral("%1:%2: %3: %4").arg(path).arg(line).arg(name, reason);
    gLoadDiagnostics << msg;
    if (gLogToStderr)
        std::fprintf(stderr, "formula file %s\n", msg.toLocal8Bit().constData());
}

} // namespace

namespace ExprModule {

static void loadFormulas(platform::TextReader& in, const QString& path);

ParseDiagnostic LastParseError() { return gParser.error; }

void SetLoadLogToStderr(bool on) { gLogToStderr = on; }
QStringList LoadDiagnostics() { return gLoadDiagnostics; }
void ClearLoadDiagnostics() { gLoadDiagnostics.clear(); }

// ---- table ----------------------------------------------------------------

void ClearFormulaTable()
{
    gFormulaTable.Entries.clear();
    gFormulaTable.Count = 0;
}

// Appends without looking for duplicates, since lookups take the newest entry. The slot is reset
// because lowering Count leaves old contents behind it, and the resize invalidates references to
// entries.
int16_t AddFormulaEntry(const QString& name)
{
    FormulaTable& t = gFormulaTable;
    if (t.Count >= kMax16)
        throw vb::RuntimeError(vb::ErrOverflow, QStringLiteral("formula table full"));
    if (size_t(t.Count) >= t.Entries.size())
        t.Entries.resize(t.Entries.size() + 10);
    FormulaEntry& e = t.Entries[size_t(t.Count)];
    e = FormulaEntry{};
    e.Name = name;
    return t.Count++;
}

int16_t FindFormula(const QString& name)
{
    for (int16_t i = int16_t(gFormulaTable.Count - 1); i >= 0; --i)
        if (gFormulaTable.Entries[size_t(i)].Name == name)
            return i;
    return -1;
}

int16_t GetFormulaCount() { return gFormulaTable.Count; }

static const FormulaEntry& entryAt(int16_t i)
{
    if (i < 0 || i >= gFormulaTable.Count)
        throw vb::RuntimeError(vb::ErrSubscript);
    return gFormulaTable.Entries[size_t(i)];
}
QString GetFormulaName(int16_t index) { return entryAt(index).Name; }
QString GetFormulaText2(int16_t index) { return entryAt(index).Params; }
QString GetFormulaText3(int16_t index) { return entryAt(index).Comment; }
QString GetFormulaText4(int16_t index) { return entryAt(index).Category; }

void ShowFormulaTree(const QString& name, platform::TreeView& treeView)
{
    treeView.ClearNodes();
    if (FindFormula(name) >= 0)
        treeView.AddNode(name);
}

void LoadFormulaFiles()
{
    // The table's formulas hold root indexes into the pool, so both are emptied together. The
    // second file is loaded after the first, so it can use the first file's formulas and override
    // them by name.
    ClearNodePool();
    ClearFormulaTable();
    gLoadDiagnostics.clear();
    LoadFormulaFile(gDataFolder + QStringLiteral("/keisan.txt"));
    LoadFormulaFile(gDataFolder + QStringLiteral("/keisan2.txt"));
}

void LoadFormulaFile(const QString& path)
{
    platform::TextReader in;
    try {
        in = platform::TextReader::openFile(path);
    } catch (const platform::RefusedFile& e) {
        vb::MsgBox(e.description(), vb::vbExclamation);
        return;
    } catch (const vb::RuntimeError&) {
        return;   // a missing file is skipped
    }
    loadFormulas(in, path);
}

void LoadFormulaData(const QByteArray& data, const QString& label)
{
    platform::TextReader in = platform::TextReader::fromBytes(data);
    loadFormulas(in, label);
}

// Reads formulas made of a header line and body lines that begin with a space. On each turn of the
// outer loop, line already holds the next header, because the inner loop stops on the first line
// that does not begin with a space.
static void loadFormulas(platform::TextReader& in, const QString& path)
{
    in.setThrowOnError(false);
    QString line;
    if (!in.readLine(line))
        return;
    int lineNo = 1;
    const int16_t tableStart = gFormulaTable.Count;
    int16_t keep = tableStart;
    QString name;
    try {
        while (!in.atEnd()) {
            const int colon = int(line.indexOf(QLatin1Char(':')));
            // For a header "ABarea: w, h" the category is "AB", the name "area" and the parameter
            // text "w, h", with w at position 0 and h at 1.
            const QString head = trimSpaces(colon >= 0 ? line.left(colon) : line);
            const QString params = colon >= 0 ? trimSpaces(line.mid(colon + 1)) : QString();
            name = head.mid(2);
            const int16_t entry = AddFormulaEntry(name);
            // Taken after the formula's own entry but before its parameters. If the formula
            // becomes entry 4, keep is 5, two parameters raise Count to 7, and the reset after the
            // body brings it back to 5.
            keep = gFormulaTable.Count;
            const int16_t root = AllocNode();
            gExprNode.Nodes[size_t(root)].Kind = ExprOp::Cond;
            {
                // The reference lives only in this block, because adding the parameters below may
                // move the entries.
                FormulaEntry& e = gFormulaTable.Entries[size_t(entry)];
                e.Category = head.left(2);
                e.Kind = FormulaKind::Formula;
                e.Value = root;
                e.Params = params;
            }
            if (!params.isEmpty()) {
                const QStringList names = params.split(QLatin1Char(','));
                for (int i = 0; i < names.size(); ++i) {
                    const int16_t p = AddFormulaEntry(trimSpaces(names[i]));
                    gFormulaTable.Entries[size_t(p)].Kind = FormulaKind::Parameter;
                    gFormulaTable.Entries[size_t(p)].Value = int16_t(i);
                }
            }
            bool failed = false;
            int statements = 0;
            int16_t lastHolder = -1;
            QString comment;
            while (!in.atEnd()) {
                in.readLine(line);
                ++lineNo;
                if (line.isEmpty() || line[0] != QLatin1Char(' '))
                    break;
                // After a statement that does not parse, the rest of the body is read only to find
                // the next header and keep the line number right. Statements accepted before it
                // stay.
                if (failed)
                    continue;
                const QString t = trimSpaces(line);
                if (t.startsWith(QLatin1Char('\''))) {
                    comment += t.mid(1) + QStringLiteral("\r\n");
                    continue;
                }
                const int16_t tree = ParseExpression(t);
                if (tree < 0) {
                    failed = true;
                    const ParseDiagnostic d = LastParseError();
                    logLoad(path, lineNo, name,
                            d.Reason.isEmpty() ? QStringLiteral("empty statement")
                                               : QStringLiteral("column %1: %2").arg(d.Position).arg(d.Reason));
                    continue;
                }
                int16_t holder;
                try {
                    holder = AllocNode();
                } catch (...) {
                    // The tree is not linked to the root yet, so nothing else could release it.
                    FreeParseTree(tree);
                    throw;
                }
                gExprNode.Nodes[size_t(holder)].Kind = ExprOp::List;
                gExprNode.Nodes[size_t(holder)].A = tree;
                if (lastHolder < 0)
                    gExprNode.Nodes[size_t(root)].A = holder;
                else
                    gExprNode.Nodes[size_t(lastHolder)].B = holder;
                lastHolder = holder;
                ++statements;
            }
            gFormulaTable.Entries[size_t(entry)].Comment = comment;
            // A lone statement is the formula's value itself. With several, the root stays a Cond
            // and each statement must be a pair of test and value; with none, it evaluates to 0.
            if (statements == 1) {
                // The statement's top node moves into the root, so references
                // the body made to the formula itself stay valid.
                const int16_t holder = gExprNode.Nodes[size_t(root)].A;
                const int16_t tree = gExprNode.Nodes[size_t(holder)].A;
                gExprNode.Nodes[size_t(root)] = gExprNode.Nodes[size_t(tree)];
                // Only the emptied top node and its holder are freed. The children now belong to
                // the root, so FreeParseTree would be wrong here.
                FreeNode(tree);
                FreeNode(holder);
                // A body that is just a variable needs no tree: the entry keeps the variable
                // number and its root returns to the pool.
                if (gExprNode.Nodes[size_t(root)].Kind == ExprOp::Variable) {
                    FormulaEntry& e = gFormulaTable.Entries[size_t(entry)];
                    e.Kind = FormulaKind::Alias;
                    e.Value = gExprNode.Nodes[size_t(root)].A;
                    FreeNode(root);
                }
            }
            gFormulaTable.Count = keep;
        }
    } catch (const vb::RuntimeError& e) {
        // The table or the pool is full: what was complete stays.
        gFormulaTable.Count = keep;
        logLoad(path, lineNo, name, QStringLiteral("loading stopped: ") + e.description());
    }
}

// ---- nodes ----------------------------------------------------------------

int16_t AllocNode()
{
    ExprNodePool& p = gExprNode;
    int16_t n;
    if (p.FreeHead >= 0 && p.FreeHead < p.Count) {
        n = p.FreeHead;
        p.FreeHead = p.Nodes[size_t(n)].B;
    } else {
        if (p.Count >= kMax16)
            throw vb::RuntimeError(vb::ErrOverflow, QStringLiteral("parse node pool full"));
        if (size_t(p.Count) >= p.Nodes.size())
            p.Nodes.resize(p.Nodes.size() + 10);
        n = p.Count++;
    }
    p.Nodes[size_t(n)] = ExprNode{};
    return n;
}

// Puts a node at the head of the free list, linked through B, with Kind -1 marking it as free.
// Indexes out of range are ignored, but a node must be freed only once, or the list would loop.
void FreeNode(int16_t n)
{
    if (n < 0 || n >= gExprNode.Count)
        return;
    ExprNode& e = gExprNode.Nodes[size_t(n)];
    e = ExprNode{};
    e.Kind = -1;
    e.B = gExprNode.FreeHead;
    gExprNode.FreeHead = n;
}

void ClearNodePool()
{
    gExprNode.Nodes.clear();
    gExprNode.Count = 0;
    gExprNode.FreeHead = -1;
}

int32_t FreeNodeCount()
{
    int32_t k = 0;
    // The test on k ends the count even if the list loops.
    for (int16_t n = gExprNode.FreeHead; n >= 0 && n < gExprNode.Count && k <= gExprNode.Count;
         n = gExprNode.Nodes[size_t(n)].B)
        ++k;
    return k;
}

// ---- parse, evaluate, release ----------------------------------------------

int16_t ParseExpression(const QString& text)
{
    gParser.text = text;
    gParser.pos = 1;
    gParser.depth = 0;
    gParser.allocated.clear();
    gParser.error = {};
    gParser.missingOperand = 0;
    if (text.size() > kMax16) {
        gParser.error = {1, QStringLiteral("text longer than 32767 characters")};
        return -1;
    }
    int16_t root = -1;
    try {
        root = parseLevel(0);
    } catch (const ParseFail&) {
        for (int16_t n : gParser.allocated)
            FreeNode(n);
        gParser.allocated.clear();
        return -1;
    }
    // From here the nodes belong to the caller, so the list is dropped without freeing them.
    gParser.allocated.clear();
    return root;
}

double EvaluateParseTree(int16_t n)
{
    if (gEvalDepth == 0)
        gEvalSteps = 0;
    return eval(n);
}

// Works with its own list instead of recursion, so a long chain of operators cannot exhaust the
// call stack. Passing -1 does nothing.
void FreeParseTree(int16_t root)
{
    std::vector<int16_t> todo;
    if (root >= 0)
        todo.push_back(root);
    while (!todo.empty()) {
        const int16_t n = todo.back();
        todo.pop_back();
        if (n < 0 || n >= gExprNode.Count)
            continue;
        // Copied because FreeNode overwrites the child links.
        const ExprNode e = gExprNode.Nodes[size_t(n)];
        switch (e.Kind) {
        case ExprOp::Add:
        case ExprOp::Sub:
        case ExprOp::Mul:
        case ExprOp::Div:
        case ExprOp::Gt:
        case ExprOp::Lt:
        case ExprOp::Ge:
        case ExprOp::Le:
        case ExprOp::Eq:
        case ExprOp::Ne:
        case ExprOp::List:
        case ExprOp::Cond:
            todo.push_back(e.A);
            todo.push_back(e.B);
            break;
        case ExprOp::Neg:
        case ExprOp::Int:
        case ExprOp::Abs:
        case ExprOp::Sqr:
        case ExprOp::Search1F:
        case ExprOp::Search2F:
        case ExprOp::Search3F:
        case ExprOp::SearchAll:
        case ExprOp::Sys: todo.push_back(e.A); break;
        // Only the arguments belong to this tree. A is the root of the called formula, which the
        // table still uses, just as A of a Param or Variable is a number and not a node.
        case ExprOp::FormulaRef: todo.push_back(e.B); break;
        case -1: continue;   // already free
        default: break;
        }
        FreeNode(n);
    }
}

// Parses only to judge the text and releases the tree at once. A trailing operator, accepted in
// stored formulas, is refused here: "3+" returns 0 with position 2 in the diagnostic.
int16_t CheckExpression(const QString& text)
{
    const int16_t n = ParseExpression(text);
    FreeParseTree(n);
    if (n != -1 && gParser.missingOperand > 0) {
        gParser.error = {gParser.missingOperand, QStringLiteral("nothing after the operator")};
        return 0;
    }
    return n != -1 ? -1 : 0;
}

// Evaluates an expression with temporary parameters: names "a,b", values 2 and 3 and "a*b" give 6.
// Text that does not parse returns 0, the same as a true zero, so a caller must ask LastParseError
// to tell them apart.
float EvaluateWithParameters(const QString& names, const std::vector<float>& values, const QString& expression)
{
    // Frees the tree and removes the temporary names on every exit, including an error thrown
    // while they are being added.
    struct TableGuard {
        int16_t count = gFormulaTable.Count;
        int16_t tree = -1;
        ~TableGuard()
        {
            FreeParseTree(tree);
            gFormulaTable.Count = count;
        }
    } table;
    const QStringList list = trimSpaces(names).split(QLatin1Char(','));
    for (int i = 0; i < list.size(); ++i) {
        const int16_t p = AddFormulaEntry(trimSpaces(list[i]));
        gFormulaTable.Entries[size_t(p)].Kind = FormulaKind::Parameter;
        gFormulaTable.Entries[size_t(p)].Value = int16_t(i);
    }
    table.tree = ParseExpression(expression);
    if (table.tree < 0)
        return 0;
    FrameGuard frame;
    if (int64_t(gExprStack.Count) + int64_t(values.size()) > kMax16)
        throw vb::RuntimeError(vb::ErrOverflow);
    if (size_t(gExprStack.Count) + values.size() > gExprStack.Values.size())
        gExprStack.Values.resize(size_t(gExprStack.Count) + values.size());
    // Values are matched to names by position. A name with no value raises the missing-parameter
    // error only if the expression reads it.
    for (float v : values)
        gExprStack.Values[size_t(gExprStack.Count++)] = double(v);
    gExprStack.FrameBase = frame.count;
    return vb::CSng(EvaluateParseTree(table.tree));
}

// Counts commas plus one, so "w,h" gives 2 and an empty text gives 1.
int16_t CountListItems(const QString& text)
{
    return int16_t(std::min<qsizetype>(text.count(QLatin1Char(',')) + 1, kMax16));
}

} // namespace ExprModule
