#pragma once

#include <QString>

class QObject;
class QQmlEngine;

// The stores reach the views as singletons of the Halvane module. Each name is registered once
// per process and resolves per engine, so the application and every off-screen render (several
// in one test process) hand their own instances to their own engine.
namespace ViewSingletons {

// Makes `instance` the singleton `name` of the Halvane module in `engine`. Call it before the
// engine compiles a view that uses the name; the instance must outlive the engine.
void provide(QQmlEngine& engine, const QString& name, QObject* instance);

} // namespace ViewSingletons
