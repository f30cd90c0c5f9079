// The clipboard history in a Wayland session, following the compositor's data control: a burst of
// other programs' copies made with wl-copy while the main thread is busy. It runs inside a
// headless compositor that tests/Wayland/clipboard_burst_on_wayland.py starts (and says so with
// HALVANE_TEST_COMPOSITOR), never on the desktop of whoever runs the tests.

#include "Platform/Wayland/WaylandDesktop.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Widgets/ClipboardStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace {

// The texts of clipboard.json, newest first.
QStringList savedHistory(ClipboardStore& store)
{
    store.waitForSaved();
    QFile f(Paths::clipboard());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    for (const QJsonValue& item : QJsonDocument::fromJson(f.readAll()).array())
        texts << item.toObject()[QStringLiteral("text")].toString();
    return texts;
}

} // namespace

class ClipboardOnWaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("HALVANE_TEST_COMPOSITOR"))
            QSKIP("runs in the headless compositor that clipboard_burst_on_wayland.py starts");
        WaylandDesktop* desktop = WaylandDesktop::shared();
        QVERIFY2(desktop && desktop->hasDataControl(), "the compositor offers no data control");
        QDir().mkpath(Paths::root());
        QFile::remove(Paths::clipboard());
    }

    // A burst of copies, one every 60 ms, while the main thread is held for 200 ms at a time (a
    // slow redraw, a slow disk): a copy lives only until the next one (wl-copy then exits), so a
    // copy looked at from the main thread once it is free again is gone. Every one reaches the
    // history, in order.
    void everyCopyOfABurstWhileTheMainThreadIsBusyIsKept()
    {
        constexpr int Copies = 100;
        ClipboardStore store{Defaults::shared()};
        store.start();
        QStringList arrived; // each new newest entry, as the history took it
        connect(&store, &ClipboardStore::itemsChanged, this, [&] {
            if (!store.items().isEmpty() && (arrived.isEmpty() || arrived.last() != store.items().first().text))
                arrived << store.items().first().text;
        });

        QStringList sent;
        for (int i = 1; i <= Copies; ++i)
            sent << QStringLiteral("burst copy %1").arg(i, 4, 10, QLatin1Char('0'));
        QProcess copier;
        copier.start(QStringLiteral("bash"),
                     {QStringLiteral("-c"), QStringLiteral("for i in $(seq -f %04g 1 %1); do printf 'burst copy %s' \"$i\" "
                                                           "| wl-copy || exit 1; sleep 0.06; done")
                                                .arg(Copies)});
        QVERIFY(copier.waitForStarted(5000));
        while (copier.state() != QProcess::NotRunning) {
            QThread::msleep(200); // the main thread is busy
            QCoreApplication::processEvents();
        }
        QCOMPARE(copier.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(arrived.value(arrived.size() - 1), sent.last(), 10000);
        QCOMPARE(arrived.size(), sent.size());
        QCOMPARE(arrived, sent);

        QStringList newest = sent.mid(Copies - ClipboardStore::Limit);
        std::reverse(newest.begin(), newest.end());
        QCOMPARE(savedHistory(store), newest);
    }
};

HALVANE_TEST_GUI_MAIN(ClipboardOnWaylandTest)
#include "tst_clipboardonwayland.moc"
