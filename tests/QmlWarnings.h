#pragma once

#include <QRegularExpression>
#include <QtTest>

namespace QmlWarnings {

// What marks a message of the QML engine, or of a script a view runs: its file, with a line or
// not ("….qml:69:9: Binding loop detected …", "….qml: Cannot instantiate bound component …"),
// and the script errors and refusals that come without one.
inline const QRegularExpression& pattern()
{
    static const QRegularExpression p(
        QStringLiteral(R"(\.qml(:\d+)*:|TypeError|ReferenceError|Cannot instantiate|[Bb]inding loop)"));
    return p;
}

// Fails the running test function on every QML warning the process logs from now until that
// function ends. Call it at the start of a test function, or in init() and initTestCase() to cover
// every function of a test, so that no view can start logging warnings unnoticed.
inline void failTest() { QTest::failOnWarning(pattern()); }

} // namespace QmlWarnings
