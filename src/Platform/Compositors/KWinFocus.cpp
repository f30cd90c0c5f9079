#include "Platform/Compositors/KWinFocus.h"

#include "Platform/Wayland/WaylandSession.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace KWinFocus {

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
// Loading, running and the script's answer together; unloading gets a moment of its own after.
constexpr int answerMs = 1000;
constexpr int unloadMs = 300;

// What the script called back, handed from the listener's thread to the waiting one.
struct Answer {
    QSemaphore given;
    std::atomic<bool> found{false};
};

// The object the script calls back. It lives on a thread of its own, so the call is answered
// while the jump waits for it.
class Listener final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.halvane.KWinFocus")

public:
    Listener(QString token, std::shared_ptr<Answer> answer)
        : m_token(std::move(token))
        , m_answer(std::move(answer))
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Done(const QString& token, bool found)
    {
        if (token != m_token || m_answered)
            return;
        m_answered = true;
        m_answer->found = found;
        m_answer->given.release();
    }

private:
    QString m_token;
    std::shared_ptr<Answer> m_answer;
    bool m_answered = false;
};

// A session bus connection of the jump's own, closed when it ends: the script calls back its
// unique name, and nothing the rest of the app does on the shared connection waits behind it.
class Connection {
public:
    Connection()
        : m_name(QStringLiteral("halvane-kwin-%1").arg(s_next.fetchAndAddRelaxed(1)))
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name))
    {
    }
    ~Connection() { QDBusConnection::disconnectFromBus(m_name); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QDBusConnection& bus() { return m_bus; }

    // A blocking call that never starts a service and waits at most `timeoutMs`.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments, int timeoutMs)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        message.setAutoStartService(false);
        return m_bus.call(message, QDBus::Block, std::max(timeoutMs, 1));
    }

private:
    static inline QAtomicInteger<int> s_next{0};
    QString m_name;
    QDBusConnection m_bus;
};

// The listener's thread, stopped (and the listener deleted on it) when the jump's wait ends.
class ListenerThread {
public:
    ListenerThread(QDBusConnection& bus, Listener* listener)
        : m_bus(bus)
    {
        m_thread.setObjectName(QStringLiteral("kwin-focus"));
        listener->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, listener, &QObject::deleteLater);
        m_thread.start();
        m_registered = m_bus.registerObject(QString::fromLatin1(callbackPath), listener,
                                            QDBusConnection::ExportScriptableSlots);
    }
    ~ListenerThread()
    {
        if (m_registered)
            m_bus.unregisterObject(QString::fromLatin1(callbackPath));
        m_thread.quit();
        m_thread.wait();
    }
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;

    bool registered() const { return m_registered; }

private:
    QDBusConnection& m_bus;
    QThread m_thread;
    bool m_registered = false;
};

bool isError(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ErrorMessage; }

} // namespace

bool isUniqueName(const QString& name)
{
    if (name.size() < 2 || name.size() > 255 || name.front() != QLatin1Char(':'))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('.') || c == QLatin1Char('_')
            || c == QLatin1Char('-');
    });
}

QByteArray script(const QList<qint32>& pids, const QString& caller, quint64 token)
{
    if (!isUniqueName(caller))
        return {};
    QByteArray list;
    for (const qint32 pid : pids) {
        if (pid <= 0)
            continue;
        if (!list.isEmpty())
            list += ", ";
        list += QByteArray::number(pid);
    }
    // Plain ECMAScript 5: KWin 5 runs scripts in QtScript.
    static const QByteArray text = R"((function () {
    var pids = [@PIDS@];
    var six = typeof workspace.windowList === "function";
    var windows = six ? workspace.windowList() : workspace.clientList();
    var found = false;
    for (var i = 0; i < pids.length && !found; ++i) {
        for (var j = 0; j < windows.length; ++j) {
            if (windows[j].pid != pids[i])
                continue;
            if (six)
                workspace.activeWindow = windows[j];
            else
                workspace.activeClient = windows[j];
            found = true;
            break;
        }
    }
    callDBus("@CALLER@", "@PATH@", "@INTERFACE@", "Done", "@TOKEN@", found);
})();
)";
    // Each value is digits or a name of the bus's own characters: none holds a placeholder.
    return QByteArray(text)
        .replace("@PIDS@", list)
        .replace("@CALLER@", caller.toLatin1())
        .replace("@PATH@", callbackPath)
        .replace("@INTERFACE@", callbackInterface)
        .replace("@TOKEN@", QByteArray::number(token));
}

bool activateFirst(const QList<qint32>& pids)
{
    if (!WaylandSession::isWaylandSession() || std::none_of(pids.begin(), pids.end(), [](qint32 p) { return p > 0; }))
        return false;
    Connection connection;
    if (!connection.bus().isConnected())
        return false;
    const QDeadlineTimer deadline(answerMs);
    const QDBusMessage owner = connection.call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"),
                                               {kwinService}, int(deadline.remainingTime()));
    if (isError(owner) || !owner.arguments().value(0).toBool())
        return false;

    const quint64 token = QRandomGenerator::system()->generate64();
    const QByteArray text = script(pids, connection.bus().baseService(), token);
    if (text.isEmpty())
        return false;
    // A file of our own (0600, in our 0700 scratch folder) that KWin reads; it goes when the
    // jump ends, after KWin has run it or the wait is over.
    Paths::ensureTmp();
    QTemporaryFile file(Paths::tmp() + QStringLiteral("/kwin-focus-XXXXXX.js"));
    if (!file.open() || file.write(text) != text.size() || !file.flush())
        return false;

    auto answer = std::make_shared<Answer>();
    ListenerThread listener(connection.bus(), new Listener(QString::number(token), answer));
    if (!listener.registered())
        return false;

    const QString plugin = QStringLiteral("halvane-focus-%1-%2").arg(QCoreApplication::applicationPid()).arg(token);
    const QDBusMessage loaded = connection.call(kwinService, QStringLiteral("/Scripting"), scriptingInterface,
                                                QStringLiteral("loadScript"), {file.fileName(), plugin},
                                                int(deadline.remainingTime()));
    const int id = isError(loaded) ? -1 : loaded.arguments().value(0).toInt();
    if (isError(loaded) || loaded.arguments().isEmpty() || id < 0) {
        Log::limited(QStringLiteral("kwin-focus"), QStringLiteral("KWin didn't load the script that focuses the terminal: ") + (isError(loaded) ? loaded.errorMessage() : QStringLiteral("refused")));
        return false;
    }
    // KWin 6 answers run() once the script has run, so a late answer still leaves the callback to
    // wait for; KWin 5 answers at once, and keeps the script at "/<id>" in its older releases.
    bool started = false;
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        const QDBusMessage ran = connection.call(kwinService, path, QStringLiteral("org.kde.kwin.Script"),
                                                 QStringLiteral("run"), {}, int(deadline.remainingTime()));
        const QDBusError::ErrorType error = isError(ran) ? QDBusError(ran).type() : QDBusError::NoError;
        if (error == QDBusError::UnknownObject || error == QDBusError::UnknownMethod)
            continue;
        started = error == QDBusError::NoError || error == QDBusError::NoReply || error == QDBusError::Timeout;
        break;
    }
    const bool answered
        = started && answer->given.tryAcquire(1, int(std::max<qint64>(deadline.remainingTime(), 0)));
    connection.call(kwinService, QStringLiteral("/Scripting"), scriptingInterface, QStringLiteral("unloadScript"), {plugin},
                    unloadMs);
    if (!answered)
        Log::limited(QStringLiteral("kwin-focus"), QStringLiteral("KWin didn't run the script that focuses the terminal in time"));
    return answered && answer->found;
}

} // namespace KWinFocus

#include "KWinFocus.moc"
