// The launched app at rest on a real X server (a private Xvfb): with the notch closed, or open on
// a tab that shows nothing that changes, the main thread is woken only by what the user sees or
// asked for. Wake-ups are counted as the timer events the main thread delivers, by the timer.

#include "App/AppDelegate.h"
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/PushStore.h"
#include "Widgets/SystemStore.h"
#include "InotifyCount.h"
#include "ProcessMaps.h"
#include "QuickItems.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

// Counts the main thread's timer events by what received them.
class WakeCounter final : public QObject {
public:
    WakeCounter() { qApp->installEventFilter(this); }
    ~WakeCounter() override { qApp->removeEventFilter(this); }

    QHash<QString, int> counts;

    QString report() const
    {
        QStringList lines;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            lines << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
        lines.sort();
        return lines.join(QStringLiteral("; "));
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (const auto* timer = qobject_cast<QTimer*>(receiver))
                name += QStringLiteral("(%1 ms)").arg(timer->interval());
            if (QObject* parent = receiver->parent())
                name += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
            if (!receiver->objectName().isEmpty())
                name += QStringLiteral(" \"%1\"").arg(receiver->objectName());
            ++counts[name];
        }
        return false;
    }
};

} // namespace

class TestIdleOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

    // The timer events of `store`'s timers during `ms` of rest.
    static int wakesOf(const WakeCounter& wakes, const char* store)
    {
        int n = 0;
        for (auto it = wakes.counts.begin(); it != wakes.counts.end(); ++it)
            if (it.key().endsWith(QStringLiteral(" in ") + QLatin1String(store)))
                n += it.value();
        return n;
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(!m_app->store<NotchModel>().expanded());
        // The launch's own work (its first scans and reads), which the wake counts below leave out:
        // a span, as nothing tells when the last of it has run. Counted in runs of a slow timer of
        // the test's, which the counts name apart from the stores'.
        QuietSpan::ticks(500, 4);
    }

    void init() { QmlWarnings::failTest(); }
    void cleanupTestCase() { m_app.reset(); }

    // Closed, the app wakes for the seeded widgets' runs (every 5 s) and nothing of these stores
    // besides: the clipboard is told of copies, the system's figures show nowhere, no push waits
    // to expire, and the widget scheduler sleeps until a widget is due.
    void closedNotchWakesOnlyForDueWork()
    {
        CustomWidget* memory = m_app->store<CustomWidgetStore>().widget(QStringLiteral("memory-pressure"));
        QVERIFY(memory);
        int runs = 0;
        QObject counting; // the count ends with this test
        connect(memory, &CustomWidget::lastRunChanged, &counting, [&runs] { ++runs; });
        WakeCounter wakes;
        QuietSpan::ticks(500, 12); // the rest whose wakes are counted
        const QString report = wakes.report();
        QVERIFY2(wakesOf(wakes, "ClipboardStore") == 0, qPrintable(report));
        QVERIFY2(wakesOf(wakes, "SystemStore") == 0, qPrintable(report));
        QVERIFY2(wakesOf(wakes, "PushStore") == 0, qPrintable(report));
        QVERIFY2(wakesOf(wakes, "CustomWidgetStore") <= 2, qPrintable(report));
        QTRY_VERIFY2_WITH_TIMEOUT(runs >= 1, "the memory-pressure widget runs every 5 s", 10000);
    }

    // Everything the running app watches (settings, logs, widgets, the agents' registries) goes
    // through one inotify instance: the user's 128 are shared by every program they run.
    void everyWatchSharesOneInotifyInstance()
    {
        QCOMPARE(inotifyNow().instances, 1);
        QVERIFY(inotifyNow().watches > 0);
    }

    // Another program's copy is recorded as the X server announces it, with no poll running.
    void copyInAnotherProgramIsRecorded()
    {
        WakeCounter wakes;
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted(5000));
        xclip.write("copied elsewhere");
        xclip.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->store<ClipboardStore>().items().isEmpty()
                                     && m_app->store<ClipboardStore>().items().first().text == QLatin1String("copied elsewhere"),
                                 5000);
        QCOMPARE(wakesOf(wakes, "ClipboardStore"), 0);
        xclip.kill(); // xclip serves the selection until another program takes it
        xclip.waitForFinished(3000);
    }

    // The system's figures are sampled while the System tab shows, and not after it closes.
    void systemSampledOnlyWhileItsTabShows()
    {
        NotchWindowController& notch = *m_app->notch();
        notch.expand(NotchTab(NotchTab::Kind::System), false);
        QVERIFY(m_app->store<SystemStore>().shown());
        {
            WakeCounter wakes;
            QTRY_VERIFY_WITH_TIMEOUT(wakesOf(wakes, "SystemStore") >= 2, SystemStore::intervalMs * 3);
        }
        QVERIFY(m_app->store<SystemStore>().snap().memUsed > 0);
        notch.expand(NotchTab(NotchTab::Kind::Later), false);
        QVERIFY(!m_app->store<SystemStore>().shown());
        notch.expand(NotchTab(NotchTab::Kind::System), false);
        QVERIFY(m_app->store<SystemStore>().shown());
        notch.collapse();
        QVERIFY(!m_app->store<SystemStore>().shown());
        WakeCounter wakes;
        QuietSpan::ticks(SystemStore::intervalMs + 500, 1); // a reading's interval of rest, which must see none
        QVERIFY2(wakesOf(wakes, "SystemStore") == 0, qPrintable(wakes.report()));
    }

    // The open notch draws its pictures through the app's own image providers: no tab reads a
    // picture file, whose first read would load the library of every image format there is
    // (a megabyte or more the closed notch keeps for good).
    void noTabLoadsTheImageFormatLibraries()
    {
        NotchWindowController& notch = *m_app->notch();
        for (const NotchTab& tab : NotchTab::builtIns()) {
            notch.expand(tab, false);
            QCOMPARE(m_app->store<NotchModel>().tab(), tab);
            waitWithFrame(100);
            QVERIFY2(!mapsOf(QCoreApplication::applicationPid()).contains("/imageformats/"), tab.record()->key);
        }
        notch.collapse();
    }

    // A push's expiry runs while it waits, and stops once nothing is left to expire.
    void pushExpiryRunsOnlyWhileAPushWaits()
    {
        PushStore& pushes = m_app->store<PushStore>();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        pushes.apply({{"id", "short"}, {"text", "Build done"}, {"ttl", 1}}, now);
        QCOMPARE(pushes.pushes().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(pushes.pushes().isEmpty(), 4000);
        WakeCounter wakes;
        QuietSpan::ticks(500, 5); // the rest that must see no expiry run
        QVERIFY2(wakesOf(wakes, "PushStore") == 0, qPrintable(wakes.report()));
    }

    // An edit of a widget's manifest in place is seen without the scheduler's old second look.
    void widgetEditIsNoticed()
    {
        CustomWidget* memory = m_app->store<CustomWidgetStore>().widget(QStringLiteral("memory-pressure"));
        QVERIFY(memory);
        QFile manifest(memory->dir() + QStringLiteral("/widget.json"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        QByteArray bytes = manifest.readAll();
        manifest.close();
        QVERIFY(bytes.contains(R"("refresh": "5s")"));
        bytes.replace(R"("refresh": "5s")", R"("refresh": "7s")");
        const QDateTime scanned = QFileInfo(manifest).lastModified();
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(bytes);
        QVERIFY(manifest.flush());
        // A later modification time than the last scan saw, whatever the file system's grain.
        QVERIFY(manifest.setFileTime(scanned.addSecs(2), QFileDevice::FileModificationTime));
        manifest.close();
        QTRY_COMPARE_WITH_TIMEOUT(memory->refresh(), QStringLiteral("7s"), 5000);
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestIdleOnScreen, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_idleonscreen.moc"
