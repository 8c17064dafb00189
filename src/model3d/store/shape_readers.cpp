#include "model3d/store/shape_readers.h"

#include <QStringList>

#include "platform/sys/uihooks.h"

namespace TDXModule {

ShapeReaderCalls& ShapeReaders()
{
    static ShapeReaderCalls calls;
    return calls;
}

namespace {

struct Unreadable {
    int depth = 0;
    QStringList paths;
    QStringList lines;
};

Unreadable& unreadable()
{
    static Unreadable u;
    return u;
}

} // namespace

UnreadableModelsReport::UnreadableModelsReport() { ++unreadable().depth; }

UnreadableModelsReport::~UnreadableModelsReport()
{
    Unreadable& u = unreadable();
    if (--u.depth > 0)
        return;
    const QStringList lines = std::move(u.lines);
    u.lines.clear();
    u.paths.clear();
    if (lines.isEmpty())
        return;
    try {
        vb::MsgBox(QStringLiteral("次のファイルを読み込めませんでした。３次元モデルは読み込めたものだけで作りました。\r\n")
                       + lines.join(QStringLiteral("\r\n")),
                   vb::vbExclamation);
    } catch (...) {
        // A destructor: the build's own outcome stands.
    }
}

void NoteUnreadableModel(const QString& path, const QString& why)
{
    Unreadable& u = unreadable();
    if (u.depth <= 0 || u.paths.contains(path))
        return;
    u.paths << path;
    u.lines << QStringLiteral("「%1」%2").arg(path, why.isEmpty() ? QString() : QStringLiteral(": ") + why);
}

} // namespace TDXModule
