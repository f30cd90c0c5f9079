#pragma once

#include "QmlWarnings.h"
#include "TestHome.h"
#include "Xvfb.h"

#include <QtTest>

#include <cstdio>

// main() of a test that needs a real X server: a temporary HOME, a private Xvfb, the xcb platform,
// then the test class run inside an application object of the given type. Statements after the
// test class run once the application object exists. A test whose windows load QML calls
// QmlWarnings::failTest() in initTestCase() and init(), so any QML warning fails it.
#define HALVANE_XVFB_TEST_MAIN(AppClass, TestClass, ...) \
    HALVANE_TEST_ENTRY                                   \
    {                                                    \
        TestHome::setUp();                               \
        Xvfb xvfb;                                       \
        if (!xvfb.start()) {                             \
            fprintf(stderr, "couldn't start Xvfb\n");    \
            return 1;                                    \
        }                                                \
        qputenv("QT_QPA_PLATFORM", "xcb");               \
        AppClass app(argc, argv);                        \
        __VA_ARGS__;                                     \
        TestClass test;                                  \
        return QTest::qExec(&test, argc, argv);          \
    }

// A press at `from`, a few steps of the pointer and a release at `to`, as a hand drags.
inline bool dragPointer(QPoint from, QPoint to)
{
    if (!movePointerTo(from.x(), from.y()) || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QTest::qWait(30);
        if (!movePointerTo(at.x(), at.y()))
            return false;
    }
    QTest::qWait(30);
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}
