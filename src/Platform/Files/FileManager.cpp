/*
 * Shows files through a D-Bus call, with xdg-open on their folder as the second choice and the
 * caller's callback as the last. A revealer set through setRevealer comes before all of these and
 * gets the paths alone, so then neither the bus nor `unavailable` is used. The call and the
 * process both run asynchronously, and the objects that follow them delete themselves when done.
 */
#include "Platform/Files/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace FileManager {

namespace {

// Returns a reference to the one static instance, so that setRevealer assigns to the same function
// that reveal tests.
std::function<void(const QStringList&)>& revealer()
{
    static std::function<void(const QStringList&)> instance;
    return instance;
}

// Opens the folder with the desktop's default handler; a missing xdg-open or one that finds no
// handler (a non-zero exit) counts as unavailable.
void openFolder(const QString& folder, const std::function<void()>& unavailable)
{
    auto* opener = new QProcess;
    QObject::connect(opener, &QProcess::finished, opener, [opener, unavailable](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && unavailable)
            unavailable();
        opener->deleteLater();
    });
    // A process that fails to start doesn't emit finished, so this handler reports and deletes for
    // that case. A crash emits both signals and is left to finished; handling it here too would
    // run `unavailable` twice.
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, unavailable](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (unavailable)
            unavailable();
        opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), {folder});
}

} // namespace

void reveal(const QString& path, const std::function<void()>& unavailable) { reveal(QStringList{path}, unavailable); }

void reveal(const QStringList& paths, const std::function<void()>& unavailable)
{
    if (paths.isEmpty())
        return;
    if (revealer()) {
        revealer()(paths);
        return;
    }
    const QString folder = QFileInfo(paths.front()).absolutePath();
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder, unavailable);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The lambda copies the folder and the callback, because the reply comes after this function
    // has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder, unavailable] {
        if (watcher->isError())
            openFolder(folder, unavailable);
        watcher->deleteLater();
    });
}

void setRevealer(std::function<void(const QStringList& paths)> revealer) { FileManager::revealer() = std::move(revealer); }

} // namespace FileManager
