#pragma once

// A session bus of the test's own, started before the application object so every connection
// (and every child process, such as playerctl) uses it; stopped when the test ends. Tests that
// run side by side then never see each other's players.

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>

class PrivateBus {
public:
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out)
            return;
        char address[1024] = {};
        char pid[64] = {};
        if (std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out)) {
            m_address = QByteArray(address).trimmed();
            m_pid = QByteArray(pid).trimmed().toInt();
        }
        ::pclose(out);
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
    }
    ~PrivateBus()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return !m_address.isEmpty(); }

private:
    QByteArray m_address;
    pid_t m_pid = 0;
};

#define HALVANE_BUS_TEST_MAIN(TestObject)                    \
    HALVANE_TEST_ENTRY                                       \
    {                                                        \
        TestHome::setUp();                                   \
        PrivateBus bus;                                      \
        if (!bus.ok())                                       \
            qWarning("no private session bus: dbus-daemon"); \
        QGuiApplication app(argc, argv);                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);             \
        TestObject tc;                                       \
        QTEST_SET_MAIN_SOURCE_PATH                           \
        return QTest::qExec(&tc, argc, argv);                \
    }
