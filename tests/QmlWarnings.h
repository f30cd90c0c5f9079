#pragma once

#include <QRegularExpression>
#include <QtTest>

namespace QmlWarnings {

// Fails the running test function on every QML warning the process logs from now until that
// function ends: a warning of the QML engine names its file and line ("….qml:69:9: Binding loop
// detected …"). Call it at the start of a test function, or in init() and initTestCase() to cover
// every function of a test, so that no view can start logging warnings unnoticed.
inline void failTest()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(R"(\.qml:\d+)")));
}

} // namespace QmlWarnings
