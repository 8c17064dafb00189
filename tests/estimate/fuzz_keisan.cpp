// Fuzz target of the formula files and the expression language: the input
// up to the first NUL is a formula file (CP932), each line after it an
// expression that is parsed, evaluated and released. Counts of the table,
// the parse-node pool and the value stack must come back after every step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QList>

#include "estimate/formula/expr_module.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace {
int32_t liveNodes() { return gExprNode.Count - ExprModule::FreeNodeCount(); }
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExprModule::SetLoadLogToStderr(false);
    // The diagnostics of one input must not pile up across inputs.
    ExprModule::ClearLoadDiagnostics();
    ExprModule::ClearNodePool();
    ExprModule::ClearFormulaTable();
    gExprStack = {};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    ExprModule::LoadFormulaData(nul < 0 ? bytes : bytes.left(nul), QStringLiteral("fuzz"));
    check(gExprStack.Count == 0 && gExprStack.FrameBase == 0);
    if (nul < 0)
        return 0;
    const int16_t table = gFormulaTable.Count;
    const int32_t live = liveNodes();
    for (const QByteArray& line : bytes.mid(nul + 1).split('\n')) {
        const QString text = vb::fromCp932(line.trimmed());
        const int16_t tree = ExprModule::ParseExpression(text);
        try {
            ExprModule::EvaluateParseTree(tree);
        } catch (const vb::RuntimeError&) {
        }
        ExprModule::FreeParseTree(tree);
        try {
            ExprModule::EvaluateWithParameters(QStringLiteral("a,b"), {1.5f, -2.0f}, text);
        } catch (const vb::RuntimeError&) {
        }
        check(gFormulaTable.Count == table);
        check(liveNodes() == live);
        check(gExprStack.Count == 0 && gExprStack.FrameBase == 0);
    }
    return 0;
}
