#pragma once

// A private virtual X display for tests and benchmarks that need a real window system: started
// on a free display number (Xvfb reports the one it took), stopped with the process. Its root
// window is white, so the black notch stands out in a screenshot.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

class Xvfb {
public:
    ~Xvfb()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(3000);
        }
    }

    // Starts the server and points DISPLAY at it; false when it couldn't start.
    bool start(const QString& screen = QStringLiteral("1920x1080x24"))
    {
        // -displayfd 1: the server writes its display number to our pipe once it accepts clients.
        // -r: no key repeat. A key a test presses stays down until the pressing process sends its
        // release, and on a loaded machine that process can wait past the repeat delay: the
        // server would then press it again (a tab moved twice, the notch opened and closed).
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("+extension"), QStringLiteral("SHAPE"), QStringLiteral("-wr"), QStringLiteral("-r")});
        if (!m_server.waitForStarted(5000))
            return false;
        QByteArray out;
        while (!out.contains('\n') && m_server.waitForReadyRead(10000))
            out += m_server.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_display = ":" + QByteArray::number(number);
        qputenv("DISPLAY", m_display);
        qunsetenv("WAYLAND_DISPLAY");
        return true;
    }

    QByteArray display() const { return m_display; }
    qint64 pid() const { return m_server.processId(); }

private:
    QProcess m_server;
    QByteArray m_display;
};

// Runs xdotool with the given words on the current display; true when it succeeded.
inline bool xdotool(const QStringList& words)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), words);
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Puts the pointer at `x`, `y` as a hand on a mouse would: xdotool's "mousemove" warps the
// pointer, which input devices never do, so the last step is a relative move through XTEST.
inline bool movePointerTo(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x - 1), QString::number(y)})
        && xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("0")});
}
