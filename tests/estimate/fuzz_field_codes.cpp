// Fuzz target of the field codes of sheet texts: any text (UTF-8) expands
// without a crash, every parse node goes back to the pool, and a text
// without "??" comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "estimate/formula/expr_module.h"
#include "estimate/formula/field_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ExprModule::SetLoadLogToStderr(false);
        ExprModule::ClearNodePool();
        ExprModule::ClearFormulaTable();
        return true;
    }();
    (void)ready;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto live = [] { return gExprNode.Count - ExprModule::FreeNodeCount(); };
    const int32_t before = live();
    const QString out = FormStringModule::ExpandFieldCodes(text);
    if (live() != before)
        std::abort();
    if (!text.contains(QStringLiteral("??")) && out != text)
        std::abort();
    return 0;
}
