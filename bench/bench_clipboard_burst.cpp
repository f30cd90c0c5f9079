// The clipboard history on a private Xvfb, following the desktop's clipboard as the app does:
// another program (xclip) copies N distinct texts at a steady gap while the main thread is held
// busy for stretches at a time, with one round of events between them. Prints the copies sent, the
// copies the history took, whether they came in order, and whether clipboard.json holds the newest
// of them. Runs in its own temporary HOME.
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

QString load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("?");
}

int argument(int argc, char** argv, int index, int fallback)
{
    bool ok = false;
    const int value = index < argc ? QByteArray(argv[index]).toInt(&ok) : 0;
    return ok && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const int copies = argument(argc, argv, 1, 1000);
    const int gapMs = argument(argc, argv, 2, 60);
    const int busyMs = argument(argc, argv, 3, 200);
    QTemporaryDir home;
    usePrivateHome(home);
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    QGuiApplication app(argc, argv);
    Paths::ensureDirectories();

    ClipboardStore store{Defaults::shared()};
    store.start();
    QStringList arrived;
    QObject::connect(&store, &ClipboardStore::itemsChanged, &store, [&] {
        if (!store.items().isEmpty() && (arrived.isEmpty() || arrived.last() != store.items().first().text))
            arrived << store.items().first().text;
    });
    QStringList sent;
    for (int i = 1; i <= copies; ++i)
        sent << QStringLiteral("burst copy %1").arg(i, 5, 10, QLatin1Char('0'));

    std::printf("clipboard burst: %d copies with xclip, one every %d ms, main thread busy %d ms at a time\n", copies,
                gapMs, busyMs);
    std::printf("load before: %s\n", qPrintable(load()));
    QProcess copier;
    copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copier.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"), QStringLiteral("for i in $(seq -f %05g 1 %1); do printf 'burst copy %s' \"$i\" "
                                                       "| xclip -selection clipboard -i || exit 1; sleep %2; done")
                                            .arg(copies)
                                            .arg(gapMs / 1000.0, 0, 'f', 3)});
    if (!copier.waitForStarted(5000)) {
        std::fprintf(stderr, "couldn't start the copier\n");
        return 1;
    }
    QElapsedTimer took;
    took.start();
    while (copier.state() != QProcess::NotRunning) {
        QThread::msleep(ulong(busyMs));
        QCoreApplication::processEvents();
    }
    const qint64 sendingMs = took.elapsed();
    // The last copies are handed over once the main thread is free: a few seconds at most.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 5000 && arrived.value(arrived.size() - 1) != sent.last())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    qsizetype distinct = 0;
    for (const QString& text : std::as_const(arrived))
        distinct += sent.contains(text) ? 1 : 0;
    store.waitForSaved();
    QStringList saved;
    QFile file(Paths::clipboard());
    if (file.open(QIODevice::ReadOnly))
        for (const QJsonValue& item : QJsonDocument::fromJson(file.readAll()).array())
            saved << item.toObject()[QStringLiteral("text")].toString();
    QStringList newest = sent.mid(std::max(0, copies - ClipboardStore::Limit));
    std::reverse(newest.begin(), newest.end());

    std::printf("sent: %d in %.1f s (exit %d)\n", copies, sendingMs / 1000.0, copier.exitCode());
    std::printf("arrived: %lld of %d (%s)\n", static_cast<long long>(distinct), copies,
                arrived == sent ? "all, in order" : "missing or out of order");
    std::printf("clipboard.json: %s\n",
                saved == newest ? "the newest copies, in order" : "not the newest copies");
    std::printf("load after: %s\n", qPrintable(load()));
    return arrived == sent && saved == newest ? 0 : 2;
}
