#pragma once

// What the desktop does for the app when asked, stood in for by recorders of what they were
// given: the file manager on the session bus (org.freedesktop.FileManager1, answered on a
// connection of its own, so each call crosses the bus as a file manager's would), and the
// commands the app starts (xdg-open, the terminal), as scripts first on PATH. Every ask is one
// record: the file manager's method ("ShowItems") or the command's kind ("open", "terminal"),
// and its arguments as they came.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>

struct DesktopAsk {
    QString kind;
    QStringList arguments;
    bool operator==(const DesktopAsk&) const = default;
};

inline QString describe(const QList<DesktopAsk>& asks)
{
    QStringList out;
    for (const DesktopAsk& ask : asks)
        out << ask.kind + QLatin1Char('(') + ask.arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    return out.isEmpty() ? QStringLiteral("nothing") : out.join(QStringLiteral("; "));
}

// The file manager: each call of its interface is recorded by its method's name and answered.
class FileManagerStandIn final : public QDBusVirtualObject {
public:
    QList<DesktopAsk> asks;

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\">"
                              "<method name=\"ShowItems\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method>"
                              "<method name=\"ShowFolders\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method>"
                              "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1"))
            return false;
        QStringList arguments;
        for (const QVariant& argument : message.arguments())
            arguments << (argument.canConvert<QStringList>() ? argument.toStringList() : QStringList{argument.toString()});
        asks << DesktopAsk{message.member(), arguments};
        connection.send(message.createReply());
        return true;
    }
};

class DesktopStandIns {
public:
    // The commands go to `folder`, which is put first on PATH; the file manager takes its name
    // on the session bus. False when either couldn't be set up.
    bool start(const QString& folder)
    {
        m_folder = folder;
        m_log = folder + QStringLiteral("/asked.log");
        QDir().mkpath(folder);
        QFile::remove(m_log);
        if (!command(QStringLiteral("xdg-open"), QStringLiteral("open")) || !command(QStringLiteral("x-terminal-emulator"), QStringLiteral("terminal")))
            return false;
        qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fileManagerStandIn"));
        return m_bus.isConnected()
            && m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager)
            && m_bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    // Every ask so far, the file manager's first, then the commands' in the order they ran.
    QList<DesktopAsk> asks() const
    {
        QList<DesktopAsk> out = m_fileManager.asks;
        QFile file(m_log);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty()) {
                    QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
                    const QString kind = fields.takeFirst();
                    out << DesktopAsk{kind, fields};
                }
        return out;
    }

    // One more command of that name, whose asks are recorded as `kind`; its path, or nothing
    // when it couldn't be written. It appends its kind and arguments, tab-separated, as one line
    // of the log.
    std::optional<QString> command(const QString& name, const QString& kind)
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return std::nullopt;
        file.write("#!/bin/sh\n{ printf '%s' '" + kind.toUtf8() + "'; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; printf '\\n'; } >> '"
                   + QFile::encodeName(m_log) + "'\n");
        file.close();
        if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return std::nullopt;
        return path;
    }

    void clear()
    {
        m_fileManager.asks.clear();
        QFile::remove(m_log);
    }

private:
    QString m_folder;
    QString m_log;
    FileManagerStandIn m_fileManager;
    QDBusConnection m_bus{QStringLiteral("unconnected")};
};
