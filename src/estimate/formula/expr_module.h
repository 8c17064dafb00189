#pragma once
// The estimate formula language: the named formulas of the formula files,
// the parse-node pool their trees live in, the value stack of formula calls,
// and the parser and evaluator of expressions.
//
// Formula text comes from data files and user settings: it is only parsed
// and evaluated here. Names resolve to the formula table, to k-variables and
// to the fixed function words; nothing reaches a shell, a file name or a
// format string.
//
// Evaluation errors are vb::RuntimeError: 5 square root of a negative,
// 6 overflow, 9 a parameter without a bound value, 11 division by zero,
// 13 a list or a non-pair where one value is needed, 28 nesting too deep.
// Every path out restores the stack count and the frame base.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/vb/array.h"

namespace platform {
class TreeView;
}

// One entry of the formula table.
struct FormulaEntry {
    QString Name;
    int16_t Kind = 0;      // 2 formula, 3 parameter, 4 alias of a variable
    int16_t Value = 0;     // root node, parameter position or variable number
    QString Params;        // text after the header's colon, trimmed
    QString Comment;       // comment lines, each followed by CR LF
    QString Category;      // first two characters of the header
};

namespace FormulaKind {
constexpr int16_t Formula = 2;
constexpr int16_t Parameter = 3;
constexpr int16_t Alias = 4;
} // namespace FormulaKind

// A parse node. Number nodes keep their value in Num; every other kind
// keeps node indexes (or a position / variable number) in A and B.
struct ExprNode {
    int16_t Kind = 0;
    int16_t A = -1;
    int16_t B = -1;
    double Num = 0;
};

namespace ExprOp {
constexpr int16_t Number = 0;
constexpr int16_t Add = 1;
constexpr int16_t Sub = 2;
constexpr int16_t Mul = 3;
constexpr int16_t Div = 4;
constexpr int16_t Neg = 6;
constexpr int16_t Gt = 7;
constexpr int16_t Lt = 8;
constexpr int16_t Ge = 9;
constexpr int16_t Le = 10;
constexpr int16_t Eq = 11;
constexpr int16_t FormulaRef = 16;
constexpr int16_t Param = 17;
constexpr int16_t Cond = 18;
constexpr int16_t List = 19;
constexpr int16_t Variable = 20;
constexpr int16_t Int = 21;
constexpr int16_t Abs = 22;
constexpr int16_t Sqr = 23;
constexpr int16_t Search1F = 24;
constexpr int16_t Search2F = 25;
constexpr int16_t Search3F = 26;
constexpr int16_t SearchAll = 27;
constexpr int16_t Sys = 28;
constexpr int16_t Ne = 29;
} // namespace ExprOp

// The table: Entries.size() is the capacity, Count the entries in use.
struct FormulaTable {
    std::vector<FormulaEntry> Entries;
    int16_t Count = 0;
};
extern FormulaTable gFormulaTable;

// The node pool: Nodes.size() is the capacity, Count the nodes handed out
// (free ones included), FreeHead the free list through the B slots.
struct ExprNodePool {
    std::vector<ExprNode> Nodes;
    int16_t Count = 0;
    int16_t FreeHead = -1;
};
extern ExprNodePool gExprNode;

// The value stack of formula calls.
struct ExprValueStack {
    std::vector<double> Values;   // size() is the capacity
    int16_t Count = 0;
    int16_t FrameBase = 0;
};
extern ExprValueStack gExprStack;

namespace ExprModule {

// Limits: parse nesting (parentheses, signs, functions) and evaluation
// depth (nodes and formula calls).
constexpr int kMaxParseDepth = 256;
constexpr int kMaxEvalDepth = 4000;
// Nodes one top-level evaluation may visit (formulas that call themselves
// twice per step would otherwise run for ever within the depth limit).
constexpr int64_t kMaxEvalSteps = 2000000;

// Why the last parse failed; position is 1-based in the text (0 when the
// last parse succeeded).
struct ParseDiagnostic {
    int Position = 0;
    QString Reason;
};
ParseDiagnostic LastParseError();

// ---- formula table and files ----
// Statements of the formula files that do not parse are skipped; each is
// reported as "file:line: name: reason" on stderr (unless switched off) and
// kept for LoadDiagnostics until the next LoadFormulaFiles.
void SetLoadLogToStderr(bool on);
QStringList LoadDiagnostics();
void ClearLoadDiagnostics();
void LoadFormulaFiles();
void LoadFormulaFile(const QString& path);
// The same from the bytes of a formula file (CP932); label names it in the
// diagnostics.
void LoadFormulaData(const QByteArray& data, const QString& label);
// Empties the table (count and capacity).
void ClearFormulaTable();
int16_t AddFormulaEntry(const QString& name);
int16_t FindFormula(const QString& name);
int16_t GetFormulaCount();
QString GetFormulaName(int16_t index);
QString GetFormulaText2(int16_t index);
QString GetFormulaText3(int16_t index);
QString GetFormulaText4(int16_t index);
// Shows the formula's name alone in the tree view (cleared first); a name
// not in the table leaves the view empty.
void ShowFormulaTree(const QString& name, platform::TreeView& treeView);

// ---- parse nodes ----
int16_t AllocNode();      // error 6 when the pool has no room left
void FreeNode(int16_t node);
void ClearNodePool();
// Nodes on the free list (for checks that the pool is back where it was).
int32_t FreeNodeCount();

// ---- parse, evaluate, release ----
int16_t ParseExpression(const QString& text);
double EvaluateParseTree(int16_t node);
void FreeParseTree(int16_t node);
int16_t CheckExpression(const QString& text);   // -1 valid, 0 not
float EvaluateWithParameters(const QString& names, const std::vector<float>& values, const QString& expression);
int16_t CountListItems(const QString& text);

} // namespace ExprModule
