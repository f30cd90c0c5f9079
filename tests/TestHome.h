#pragma once

// Every test runs in its own temporary HOME (and XDG folders), set before the first path is
// computed. Use HALVANE_TEST_MAIN(Class) in place of QTEST_MAIN / QTEST_GUILESS_MAIN.
//
// The tests of a folder are linked into one executable: each file's entry (HALVANE_TEST_ENTRY,
// which every main macro here uses) registers under the file's name, and the folder's main runs
// the one its first argument names: `tests_agents tst_focus [Qt Test's own arguments]`. Alone
// (no HALVANE_TEST_FOLDER), the entry is the executable's own main.

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "TestPaths.h"

// A check whose tool or service is missing here. On a developer's machine it skips, saying what
// is missing; under CI (CI=true), where scripts/deps and scripts/test provide everything, a check
// that skips would prove nothing while the run reads green, so it fails with the same reason.
#define HALVANE_CANT_RUN(reason)                                                          \
    do {                                                                                  \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                          \
            QFAIL(QByteArray(QByteArray("can't run under CI: ") + (reason)).constData()); \
        QSKIP(reason);                                                                    \
    } while (false)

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

using Run = int (*)(int argc, char** argv);

inline std::map<std::string, Run>& runs()
{
    static std::map<std::string, Run> table;
    return table;
}

// The name of the test this process runs ("tst_focus"), where a folder's executable runs it.
inline std::string& running()
{
    static std::string name;
    return name;
}

// The arguments that run this same test again in a child process of the test's executable
// (QCoreApplication::applicationFilePath()), followed by `more`.
inline QStringList selfArguments(const QStringList& more = {})
{
    if (running().empty())
        return more;
    return QStringList{QString::fromStdString(running())} + more;
}

struct Registration {
    Registration(const char* file, Run run)
    {
        // The file's own name, without its folder or extension.
        const char* slash = std::strrchr(file, '/');
        std::string name = slash ? slash + 1 : file;
        name = name.substr(0, name.rfind('.'));
        if (!runs().emplace(name, run).second) {
            std::fprintf(stderr, "two tests named %s in one executable\n", name.c_str());
            std::abort();
        }
    }
};

} // namespace TestHome

// The test's entry: `HALVANE_TEST_ENTRY { ... return QTest::qExec(&tc, argc, argv); }`.
#ifdef HALVANE_TEST_FOLDER
// Files compiled together (a unity build) each get their own HALVANE_UNITY_ID from CMake, so
// each file's entry has a name of its own.
#ifndef HALVANE_UNITY_ID
#define HALVANE_UNITY_ID file
#endif
#define HALVANE_JOIN_(a, b) a##b
#define HALVANE_JOIN(a, b) HALVANE_JOIN_(a, b)
#define HALVANE_TEST_RUN HALVANE_JOIN(halvaneTestRun_, HALVANE_UNITY_ID)
#define HALVANE_TEST_ENTRY                                                                        \
    static int HALVANE_TEST_RUN(int argc, char** argv);                                           \
    static const TestHome::Registration HALVANE_JOIN(halvaneTestRegistration_, HALVANE_UNITY_ID)( \
        __FILE__, HALVANE_TEST_RUN);                                                              \
    static int HALVANE_TEST_RUN(int argc, char** argv)
#else
#define HALVANE_TEST_ENTRY int main(int argc, char** argv)
#endif

// `first` runs before anything else, the test home included.
#define HALVANE_TEST_MAIN_FIRST(TestObject, AppClass, first) \
    HALVANE_TEST_ENTRY                                       \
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
