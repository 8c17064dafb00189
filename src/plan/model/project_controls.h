#pragma once
// Controls of the program's own classes placed in a window at run time.
#include <functional>

#include <QString>

class QWidget;

namespace VozurModule {
// Makes a control of a registered class; parent is the hosting container.
using ProjectControlFactory = std::function<QWidget*(QWidget* parent)>;
// Registers a class under "DOMIRA." + className (a later registration of the
// same name replaces the earlier one).
void RegisterProjectControl(const QString& className, ProjectControlFactory factory);
// A new, hidden control of the registered class named controlName inside
// container (a child of window). vb::RuntimeError(711) for a class that is
// not registered, or a container that is not inside the window.
QWidget* AddProjectControl(QWidget* window, const QString& className, const QString& controlName,
                           QWidget* container);
} // namespace VozurModule
