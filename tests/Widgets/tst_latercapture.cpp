// Saving browser tabs into Later through a fake of the browser layer, and the system's layer.

#include "Settle.h"
#include "TestHome.h"

#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/LaterStore.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>

// GCC 12 at -O1 under the sanitizers sees temporaries of the captured-tab lists as possibly
// uninitialized; they aren't.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

using Tab = BrowserTabs::Tab;

class FakeBrowser final : public BrowserTabs {
public:
    bool canReadTabs() const override { return true; }
    std::optional<QString> target() const override { return name; }
    std::expected<QList<Tab>, QString> readTabs(const QString&, bool all) override
    {
        if (hang)
            gate.acquire(); // a browser that never answers, until the test lets it go
        allAsked = all;
        if (!failure.isEmpty())
            return std::unexpected(failure);
        return tabs;
    }
    void closeTabs(const QString&, const QList<Tab>& done) override
    {
        QMutexLocker lock(&mutex);
        closed += done;
    }
    QList<Tab> closedTabs()
    {
        QMutexLocker lock(&mutex);
        return closed;
    }

    std::optional<QString> name = QStringLiteral("Firefox");
    QList<Tab> tabs;
    QString failure;
    bool hang = false;
    bool allAsked = false;
    QSemaphore gate;
    QMutex mutex;
    QList<Tab> closed;
};

LaterStore::Capture capture(LaterStore& store, bool all, int waitMs = 2000)
{
    QFuture<LaterStore::Capture> future = store.captureFromBrowser(all);
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished() ? future.result() : LaterStore::Capture{-1, {}, QStringLiteral("still waiting")};
}

QStringList urls(const LaterStore& store)
{
    QStringList out;
    for (const LaterItem& item : store.items())
        out << item.url.value_or(QString());
    return out;
}

} // namespace

class TestLaterCapture : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QDir().mkpath(Paths::root());
        QFile::setPermissions(LaterStore::file(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(LaterStore::file());
        Defaults::shared().remove(QStringLiteral("laterCloseTabs"));
    }

    // Pages are saved in the browser's order at the top of the list; browser pages are skipped
    // and so not closed; a page saved before is moved up, not doubled; an untitled page takes
    // its address as title.
    void savesTheFrontWindowsPages()
    {
        FakeBrowser browser;
        browser.tabs = {{"https://a.example/", "A"}, {"chrome://settings", "Settings"}, {"about:blank", ""}, {"https://b.example/", ""}};
        LaterStore store(Defaults::shared(), {}, browser);
        store.addLink("https://b.example/", QStringLiteral("B before"), {}, "typed");
        store.add("a note", "typed");

        const LaterStore::Capture result = capture(store, true);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.count, 2);
        QCOMPARE(result.browser, QString("Firefox"));
        QVERIFY(browser.allAsked);
        QCOMPARE(urls(store), (QStringList{"https://a.example/", "https://b.example/", ""}));
        QCOMPARE(store.items().at(0).source, QString("Firefox"));
        QCOMPARE(store.items().at(1).title, QString("B before")); // refreshed, its title kept
        QTRY_COMPARE(browser.closedTabs(), (QList<Tab>{{"https://a.example/", "A"}, {"https://b.example/", ""}}));
    }

    // Nothing is closed when the user keeps tabs open or the list couldn't be written.
    void closesNothingItDidntSafelySave()
    {
        FakeBrowser keep;
        keep.tabs = {{"https://a.example/", "A"}};
        Defaults::shared().setValue(QStringLiteral("laterCloseTabs"), false);
        LaterStore kept(Defaults::shared(), {}, keep);
        QCOMPARE(capture(kept, false).count, 1);
        QCOMPARE(urls(kept), QStringList{"https://a.example/"});
        Settle::nothingFollows(50); // what must not come: a tab closed
        QVERIFY(keep.closedTabs().isEmpty());
        Defaults::shared().remove(QStringLiteral("laterCloseTabs"));

        FakeBrowser readOnly;
        readOnly.tabs = {{"https://b.example/", "B"}};
        LaterStore store(Defaults::shared(), {}, readOnly);
        store.add("first", "typed");
        QVERIFY(QFile::setPermissions(LaterStore::file(), QFile::ReadOwner));
        const LaterStore::Capture result = capture(store, false);
        QCOMPARE(result.count, 0);
        QVERIFY(result.error.startsWith("Later couldn't be saved: "));
        Settle::nothingFollows(50); // what must not come: a tab closed
        QVERIFY(readOnly.closedTabs().isEmpty());
    }

    void reportsWhyNothingWasSaved()
    {
        FakeBrowser refusing;
        refusing.failure = QStringLiteral("Firefox refused.");
        LaterStore store(Defaults::shared(), {}, refusing);
        QCOMPARE(capture(store, false).error, QString("Firefox refused."));

        FakeBrowser none;
        none.name.reset();
        LaterStore alone(Defaults::shared(), {}, none);
        QCOMPARE(capture(alone, false).error, QString("No supported browser is running."));

        // The system's own layer: no browser's tabs can be read here.
        LaterStore system{Defaults::shared()};
        QVERIFY(!system.canCaptureTabs());
        const LaterStore::Capture result = capture(system, true);
        QCOMPARE(result.count, 0);
        QCOMPARE(result.browser, QString());
        QCOMPARE(result.error, QString("Browser tabs can't be read on this system."));
        QVERIFY(system.items().isEmpty());
        QVERIFY(!QFile::exists(LaterStore::file()));
    }

    // A browser that never answers holds up neither the main thread nor the list: the capture
    // gives up after its time-out, and an answer arriving later saves and closes nothing.
    void aBrowserThatNeverAnswers()
    {
        FakeBrowser browser;
        browser.hang = true;
        browser.tabs = {{"https://a.example/", "A"}};
        LaterStore store(Defaults::shared(), {}, browser);
        const LaterStore::Capture result = capture(store, false, LaterStore::CaptureTimeoutMs + 2000);
        QCOMPARE(result.error, QString("Firefox didn't answer."));
        browser.gate.release();
        Settle::nothingFollows(100); // what must not come: the late answer taken, its tabs closed
        QVERIFY(store.items().isEmpty());
        QVERIFY(browser.closedTabs().isEmpty());
    }
};

HALVANE_TEST_MAIN(TestLaterCapture)
#include "tst_latercapture.moc"
