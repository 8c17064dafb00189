/*
 * Builds controls at run time from a table that maps a prefixed class name to a factory.
 * RegisterProjectControl fills the table and AddProjectControl looks up the same key, so a class
 * has to be registered before a control of it is requested. Failures reach the caller as
 * vb::RuntimeError.
 */
#include "plan/model/project_controls.h"

#include <QHash>
#include <QWidget>

#include "platform/vb/error.h"

namespace VozurModule {
namespace {
QHash<QString, ProjectControlFactory>& registry()
{
    // Local to the function, so the table already exists when a registration runs during static
    // initialisation.
    static QHash<QString, ProjectControlFactory> r;
    return r;
}
constexpr int kInvalidClassString = 711;
} // namespace

void RegisterProjectControl(const QString& className, ProjectControlFactory factory)
{
    registry().insert(QStringLiteral("DOMIRA.") + className, std::move(factory));
}

QWidget* AddProjectControl(QWidget* window, const QString& className, const QString& controlName,
                           QWidget* container)
{
    const QString progId = QStringLiteral("DOMIRA.") + className;
    const auto it = registry().constFind(progId);
    if (it == registry().constEnd() || !*it)
        throw vb::RuntimeError(kInvalidClassString, QStringLiteral("Invalid class string: ") + progId);
    // Checked before the factory runs, so a refused container leaves no stray widget behind.
    if (!window || !container || (container != window && !window->isAncestorOf(container)))
        throw vb::RuntimeError(vb::ErrInvalidCall);
    QWidget* control = (*it)(container);
    if (!control)
        throw vb::RuntimeError(kInvalidClassString, QStringLiteral("Invalid class string: ") + progId);
    // Set here as well, so ownership by the container does not depend on the factory using its
    // argument.
    control->setParent(container);
    control->setObjectName(controlName);
    control->hide();
    return control;
}
} // namespace VozurModule
