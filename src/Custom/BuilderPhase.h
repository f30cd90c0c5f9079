#pragma once

#include <QObject>

// Where a Widget Studio run stands. The Studio's views compare it by name
// (BuilderPhases.BuilderPhase.running).
namespace BuilderPhases {
Q_NAMESPACE
enum class BuilderPhase { composing,
                          running,
                          finished,
                          failed };
Q_ENUM_NS(BuilderPhase)
} // namespace BuilderPhases

using BuilderPhases::BuilderPhase;
