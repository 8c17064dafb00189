#include "estimate/fields/form_string_module.h"

namespace FormStringModule {
namespace {
QString gFieldCodeR;
} // namespace

QString SetFieldCodeValue(const QString& text)
{
    gFieldCodeR = text;
    return gFieldCodeR;
}

QString GetFieldCodeValue() { return gFieldCodeR; }
} // namespace FormStringModule
