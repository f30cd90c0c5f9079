#pragma once

#include <QColor>

// The four colours of the notch's look.
namespace Color {

inline QColor notchCard() { return QColor::fromRgbF(1, 1, 1, 0.06f); } // card fill
inline QColor notchMuted() { return QColor::fromRgbF(1, 1, 1, 0.55f); } // secondary text
inline QColor claude() { return QColor::fromRgbF(0.85f, 0.47f, 0.34f); } // Claude Code accent
inline QColor codex() { return QColor::fromRgbF(0.55f, 0.62f, 1.0f); } // Codex accent

} // namespace Color
