#pragma once

#include <QObject>

// The tone of a status pill in the settings panes; the views map each to its colour by name.
namespace StatusTone {
Q_NAMESPACE
enum class Tone { green, amber, red, accent, neutral };
Q_ENUM_NS(Tone)
} // namespace StatusTone
