// A diagnostic walk over one part's entry list: it repairs nothing and
// reports the first anomaly it meets.
#include <algorithm>
#include <array>
#include <utility>

#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// Gives the table whose Count limits an entry's Record. Groups have none, so firstAnomaly must
// handle them before it calls this.
const CadTableHead* tableOf(int16_t type)
{
    switch (type) {
    case kCadEntryLine: return &gCadLineHead;
    case kCadEntryText: return &gCadTextHead;
    case kCadEntryPolyline: return &gCadPolyHead;
    case kCadEntryRect: return &gCadRectHead;
    case kCadEntryImage: return &gCadImageHead;
    case kCadEntryDim: return &gCadDimHead;
    case kCadEntryObject: return &gCadObjectHead;
    default: return nullptr;
    }
}

// The first anomaly of the part's list, or "" when it is well formed.
QString firstAnomaly(const CadPartRec& pr)
{
    constexpr int32_t kMaxDepth = 11;
    // Per open group: the enclosing group's remaining count and its own size.
    std::array<std::pair<int32_t, int32_t>, kMaxDepth> stack{};
    int32_t depth = 0, remaining = 0;
    // Never past the list, whatever the count says.
    const int32_t n = std::min<int32_t>(pr.Count, pr.Elems.ubound() + 1);
    for (int32_t i = 0; i < n; ++i) {
        const CadElemRef& e = pr.Elems[i];
        // Only beeps, and the walk goes on. The test runs before the push, so a group header is
        // judged by the group around it.
        if ((e.Flags & kCadInGroup) && depth == 0)
            vb::Beep();
        if (e.Type == kCadEntryGroup) {
            // Eleven nested groups fit the stack; the twelfth is reported before it would be
            // written.
            if (depth == kMaxDepth)
                return QStringLiteral("グループの入れ子が深すぎます");
            // A group's Record counts the entries after the header, so one is added for the header
            // itself, in 64 bits because Record may be INT32_MAX.
            const int32_t size = int32_t(std::min<int64_t>(int64_t(e.Record) + 1, INT32_MAX));
            stack[size_t(depth)] = {remaining, size};
            ++depth;
            remaining = size;
        } else if (const CadTableHead* h = tableOf(e.Type)) {
            if (e.Record < 0 || e.Record >= h->Count)
                return QStringLiteral("レコード番号が範囲外です");
        } else {
            return QStringLiteral("要素の種類が不正です");
        }
        if (remaining > 0) {
            --remaining;
            // One entry can close several groups. With 3 left in the outer group and an inner
            // Record of 1, {3, 2} is saved, and closing the inner group leaves 3 - 2 = 1.
            while (remaining == 0 && depth > 0) {
                --depth;
                const auto& [outer, size] = stack[size_t(depth)];
                // At top level this drops below zero, which the countdown ignores; the clamp keeps
                // a long run of groups from overflowing it.
                remaining = int32_t(std::max<int64_t>(int64_t(outer) - size, INT32_MIN));
            }
        }
    }
    return QString();
}

} // namespace

void CheckPartData(int16_t part)
{
    QString first;
    QString name;
    try {
        const CadPartRec& pr = gCadPart[part];
        if (pr.UseCount == 0)
            return;
        // Read before the walk, so that an error thrown there is still shown with the part's name.
        name = pr.Name;
        first = firstAnomaly(pr);
    } catch (const vb::RuntimeError& e) {
        first = e.description();
    }
    if (first.isEmpty())
        return;
    const QString eol = QStringLiteral("\r\n");
    QString text = first + eol + QStringLiteral("データの異常を検出しました") + eol + name + eol;
    // A name of ":b12" gives code 12. ":b40000" parses too but does not fit the hook's int16_t, so
    // the message goes out without a definition.
    if (name.startsWith(QStringLiteral(":b"))) {
        bool ok = false;
        const int code = name.mid(2).toInt(&ok);
        const auto hook = GetPageRendererServices().fixtureDefinitionText;
        if (ok && code >= INT16_MIN && code <= INT16_MAX && hook) {
            const QString def = hook(int16_t(code));
            if (!def.isEmpty())
                text += def + eol;
        }
    }
    vb::MsgBox(text, vb::vbCritical | vb::vbOKOnly);
}

} // namespace CADModule
