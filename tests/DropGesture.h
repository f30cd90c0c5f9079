#pragma once

// The words for one `xdotool` run that drags files from another program into the notch and lets
// them go on a drop tile, as a hand does; points are the X server's.

#include <QPoint>
#include <QStringList>

// The pointer to `at`, arriving with a one-pixel move, which X reports as motion.
inline QStringList pointerWords(QPoint at)
{
    return {QStringLiteral("mousemove"), QString::number(at.x() - 1), QString::number(at.y()),
            QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("0")};
}

inline QStringList pauseWords(const char* seconds) { return {QStringLiteral("sleep"), QString::fromLatin1(seconds)}; }

// Presses at `grip`, starts the drag, rests on the closed notch at `hot` until it opens, then moves
// into the open panel at `panel`, where the drop grid shows. The button stays down: the X server
// holds it until a later run lets go.
inline QStringList dragIntoNotchWords(QPoint grip, QPoint hot, QPoint panel)
{
    const QStringList step{QStringLiteral("mousemove_relative"), QStringLiteral("4"), QStringLiteral("0")};
    QStringList words = pointerWords(grip);
    words << QStringLiteral("mousedown") << QStringLiteral("1") << pauseWords("0.2") << step << pauseWords("0.1") << step
          << pauseWords("0.3") << pointerWords(hot) << pauseWords("0.1") << step << pauseWords("0.8")
          << pointerWords(panel) << pauseWords("0.2") << step;
    return words;
}

// Moves onto `target`, nudges, and lets go.
inline QStringList releaseOnWords(QPoint target)
{
    QStringList words = pointerWords(target);
    words << pauseWords("0.3")
          << QStringList{QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("-2"), QStringLiteral("0")}
          << pauseWords("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    return words;
}
