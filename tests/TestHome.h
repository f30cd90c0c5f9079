#pragma once

// Every test executable runs in its own temporary HOME (and XDG folders), set before the first
// path is computed. Use HALVANE_TEST_MAIN(Class) in place of QTEST_MAIN / QTEST_GUILESS_MAIN.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "TestPaths.h"

namespace TestHome {

inline QTemporaryDir& dir()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/halvane-test-XXXXXX"));
    return home;
}

inline QString path() { return dir().path(); }

inline void setUp()
{
    const QByteArray h = QFile::encodeName(dir().path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    // The app and the scans a test runs see only the test's own processes, never the agents and
    // terminals that run beside the suite on the machine.
    qputenv("HALVANE_PROCESS_TREE", QByteArray::number(QCoreApplication::applicationPid()));
    for (const char* name : {"CLAUDE_CONFIG_DIR", "CODEX_HOME", "HALVANE_CLAUDE_SETTINGS",
                             "HALVANE_CODEX_CONFIG", "OPENCODE_CONFIG_DIR", "HALVANE_CALENDARS"})
        qunsetenv(name);
}

} // namespace TestHome

// `first` runs before anything else, the test home included.
#define HALVANE_TEST_MAIN_FIRST(TestObject, AppClass, first) \
    int main(int argc, char** argv)                          \
    {                                                        \
        first;                                               \
        TestHome::setUp();                                   \
        AppClass app(argc, argv);                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);             \
        TestObject tc;                                       \
        QTEST_SET_MAIN_SOURCE_PATH                           \
        return QTest::qExec(&tc, argc, argv);                \
    }

#define HALVANE_TEST_MAIN_IMPL(TestObject, AppClass) HALVANE_TEST_MAIN_FIRST(TestObject, AppClass, (void)0)

#define HALVANE_TEST_MAIN(TestObject) HALVANE_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define HALVANE_TEST_GUI_MAIN(TestObject) HALVANE_TEST_MAIN_IMPL(TestObject, QGuiApplication)
