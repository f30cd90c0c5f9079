/*
 * Drives the custom widget tab with real scripts and reads the result from its QML items by object
 * name. The tests write a widget folder, build a CustomWidget on it, put the view around it and
 * then change the widget, by a setter or a run, expecting the view to follow. Secrets are answered
 * by a lookup on pool threads, so what it reads is kept under a mutex, and two semaphores let a
 * test hold one answer back. The test of tab changes instead scans folders on disk and shows the
 * whole open notch from the shared stores.
 */
#include "OpenNotchStores.h"
#include "Support/Defaults.h"
#include "Usage/ViewHarness.h"
#include "Custom/CommandRunner.h"
#include "Custom/CustomWidget.h"
#include "Support/Graphemes.h"
#include "Custom/WidgetFit.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Support/WorkPool.h"

#include <QDir>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSemaphore>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

// The custom widget tab around the content: live banner, secrets card, footer and toast,
// driven by a real widget folder and the real runner (with a stand-in secret lookup).
class CustomWidgetViewTest : public QObject {
    Q_OBJECT

    WidgetTabSupport tabs;
    // Declared after `tabs` and so destroyed before it, as the engine is given a pointer to it in
    // initTestCase().
    QQmlEngine engine;
    OpenNotchStores stores; // for the whole open notch
    // The stand-in lookup runs on the work pool's threads.
    QMutex lookupLock;
    // This and `holdNext` are read on pool threads, so they are touched only under `lookupLock`.
    QStringList readable; // the secrets the stand-in lookup can read
    bool holdNext = false; // the next lookup reads, then waits for `held` before it answers
    // Starts without a permit, so the held lookup stops here until the test releases one.
    QSemaphore held;
    QSemaphore heldHasRead; // released once the held lookup has read

    // Changes what later lookups find but starts none itself: a test has to cause a new check, for
    // instance with setLastRun().
    void setReadable(const QStringList& names)
    {
        QMutexLocker lock(&lookupLock);
        readable = names;
    }

    // Walks the visual tree depth first, each match before what lies inside it, and leaves out the
    // root itself. Hidden items are found too, so a test can ask them whether they are visible.
    static QList<QQuickItem*> named(QQuickItem* root, const QString& name)
    {
        QList<QQuickItem*> found;
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                found << child;
            found << named(child, name);
        }
        return found;
    }
    // The first match, or null when there is none. The three helpers below use the result
    // directly, so the item they name must exist.
    static QQuickItem* one(QQuickItem* root, const char* name) { return named(root, QLatin1String(name)).value(0); }
    static QString text(QQuickItem* root, const char* name) { return one(root, name)->property("text").toString(); }
    // QFontInfo tells about the font really used after matching, not about the family that was
    // asked for.
    static bool fixedPitch(QQuickItem* root, const char* name) { return QFontInfo(one(root, name)->property("font").value<QFont>()).fixedPitch(); }
    static int highlightAlpha(QQuickItem* root) { return one(root, "liveBanner")->property("highlight").value<QColor>().alpha(); }

    // `output` is a line of shell that prints the output, not the output itself. Each call
    // rewrites the same "fx" folder, so a test works with one such widget at a time.
    std::unique_ptr<CustomWidget> widget(const QStringList& secrets = {}, const QByteArray& output = "echo 42")
    {
        const QString dir = Paths::widgets() + QStringLiteral("/fx");
        QDir().mkpath(dir);
        QFile script(dir + QStringLiteral("/run.sh"));
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // With BRASK_ACTION set the script answers with a toast and leaves before it reaches
        // `output`; a plain run skips that branch.
        script.write("#!/bin/sh\nif [ -n \"$BRASK_ACTION\" ]; then echo '{\"toast\": \"Restarted\", \"refresh\": false}'; exit 0; fi\n"
                     + output + "\n");
        // Closing writes the text out, and Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        // These are Qt's own flags in hex, not an octal mode: 0x7000 is read, write and execute
        // for the owner, 0x0700 the same for the current user.
        script.setPermissions(QFile::Permissions(0x7700));
        WidgetManifest manifest;
        manifest.title = QStringLiteral("Fixture");
        manifest.entry = QStringLiteral("run.sh");
        manifest.refresh = QStringLiteral("5m");
        // Without secrets the field keeps its default instead of being set to an empty list.
        if (!secrets.isEmpty())
            manifest.secrets = secrets;
        auto w = std::make_unique<CustomWidget>(Defaults::shared(), QStringLiteral("fx"), dir, manifest, QDateTime::currentDateTimeUtc());
        // Gives the view something to show without a run. Tests that wait for a run's output clear
        // it first.
        w->setContent(WidgetContent::makeStat(QStringLiteral("42"), {}, {}));
        return w;
    }

    // The caller owns the view and must keep `w` alive longer than it; declaring the widget first
    // does that, as locals are destroyed in reverse. The item gets no window. When the QML can't
    // be created the result is null and the errors are logged.
    std::unique_ptr<QQuickItem> view(CustomWidget& w)
    {
        QQmlComponent component(&engine, OffscreenRenderer::view(QStringLiteral("Custom/CustomWidgetView")));
        auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"widget", QVariant::fromValue<QObject*>(&w)}}));
        if (!item)
            qWarning() << component.errors();
        return std::unique_ptr<QQuickItem>(item);
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        // `tabs` goes to two places: to this engine for the views made by view(), and to the
        // harness at the end for the open notch it shows.
        ViewSingletons::provide(engine, &tabs);
        CommandRunner::setSecretLookup([this](const QString& name) {
            bool hold = false;
            std::optional<QString> value;
            {
                QMutexLocker lock(&lookupLock);
                // The answer is settled here, before any wait, so a held lookup returns what was
                // readable when it was asked, whatever setReadable() does meanwhile.
                if (readable.contains(name))
                    value = QStringLiteral("value");
                // Takes the flag and clears it in one step under the lock, so exactly one lookup
                // is held for each time it is set.
                hold = std::exchange(holdNext, false);
            }
            if (hold) {
                heldHasRead.release();
                // Waits outside the lock, or setReadable() and the other lookups would be stuck
                // too. After 10 seconds it goes on anyway, so a failed test doesn't block a pool
                // thread for good.
                held.tryAcquire(1, 10000);
            }
            return value;
        });
        // A held lookup mustn't keep the next one from running.
        WorkPool::shared()->setMaxThreadCount(std::max(4, WorkPool::shared()->maxThreadCount()));
        // Appended one by one, then `tabs`, so that ExpandedView finds every store it is shown
        // with.
        for (const OffscreenRenderer::Singleton& s : stores.singletons())
            ViewHarness::stores().append(s);
        ViewHarness::registerStore(&tabs);
    }

    // The selected tab decides which widget the content shows, whichever tab was shown before
    // and whichever order the tab host's bindings follow the selection in.
    void tabChangesShowTheMatchingWidget_data()
    {
        // The tabs to select, in order; the first is already selected when the window opens.
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("widget to widget") << QStringList{"custom:alpha", "custom:beta", "custom:alpha"};
        QTest::newRow("built-in to widget") << QStringList{"agents", "custom:beta"};
        QTest::newRow("widget, built-in, other widget") << QStringList{"custom:alpha", "reminders", "custom:beta"};
    }
    void tabChangesShowTheMatchingWidget()
    {
        QFETCH(QStringList, keys);
        for (const char* name : {"alpha", "beta"}) {
            const QString dir = Paths::widgets() + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(dir);
            // The entry script is never written: the test looks at which widget is shown and at
            // its path, not at any output.
            const QJsonObject manifest{{"title", QString::fromLatin1(name)}, {"entry", "run.sh"}, {"refresh", "1h"}};
            QVERIFY(AtomicFile::write(dir + QStringLiteral("/widget.json"), QJsonDocument(manifest).toJson()));
        }
        // Scans after both folders are complete and before a key is selected, so that the keys
        // name widgets the store knows.
        stores.custom.scan();
        stores.model.selectKey(keys.first());
        const auto window = ViewHarness::show(QStringLiteral("ExpandedView"), {656, 300});
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        for (const QString& key : keys) {
            stores.model.selectKey(key);
            if (!key.startsWith(QLatin1String("custom:"))) {
                // On a built-in tab no custom view may remain. The wait leaves time for the old
                // one to go.
                QTRY_VERIFY(ViewHarness::items(root, QStringLiteral("customWidgetView")).isEmpty());
                continue;
            }
            // Drops the 7 characters of "custom:", so "custom:beta" gives the id "beta".
            const QString id = key.mid(7);
            // Waits for exactly one view, as the old and the new one may both be there during a
            // change.
            QTRY_COMPARE(ViewHarness::items(root, QStringLiteral("customWidgetView")).size(), 1);
            QQuickItem* view = ViewHarness::item(root, QStringLiteral("customWidgetView"));
            auto* widget = qobject_cast<CustomWidget*>(view->property("widget").value<QObject*>());
            QVERIFY2(widget, qPrintable(key));
            QCOMPARE(widget->id(), id);
            QCOMPARE(ViewHarness::texts(root, QStringLiteral("footerPath")),
                     QStringList{QStringLiteral("~/.halvane/widgets/%1/run.sh").arg(id)});
        }
        // Leaves the shared model on a built-in tab for the next row, which uses the same stores.
        stores.model.selectKey(QStringLiteral("agents"));
    }

    // A script may print megabytes on one line: what reaches the view is cut to what it can show,
    // counted in characters (an emoji is one), and ends in "…".
    void outputIsCutBeforeItReachesTheView_data()
    {
        QTest::addColumn<QByteArray>("output"); // the shell line that prints it
        QTest::addColumn<QString>("shownBy");
        QTest::addColumn<int>("characters"); // shown, "…" included; 0: any number up to the text's limit
        QTest::addColumn<int>("lineEnds"); // at most
        // Turns five million zero bytes into the digit 8 without a line end. What is left is the
        // limit plus one character for the "…".
        QTest::newRow("5 MB of digits on one line")
            << QByteArray("head -c 5000000 /dev/zero | tr '\\0' 8") << "statValue" << WidgetFit::fitLimit + 1 << 0;
        // The four bytes are one emoji, which takes two UTF-16 units, so a cut that counted bytes
        // or units would leave a different number of characters.
        QTest::newRow("a line of emoji") << QByteArray("yes '\xf0\x9f\x91\x8d' | head -n 200000 | tr -d '\\n'") << "statValue"
                                         << WidgetFit::fitLimit + 1 << 0;
        // The shell's `yes` prints a backslash and an n after each "a line"; `tr` removes only the
        // real line ends, and the JSON reader turns the pairs left over into 100,000 line ends.
        // Either the line limit or the text limit may cut it, so no exact count is given.
        QTest::newRow("100,000 lines of text") << QByteArray("printf '{\"type\":\"text\",\"text\":\"'; yes 'a line\\n' | head -n 100000 | tr -d '\\n'; printf '\"}'")
                                               << "textBody" << 0 << WidgetFit::textLines;
    }
    void outputIsCutBeforeItReachesTheView()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, shownBy);
        QFETCH(int, characters);
        QFETCH(int, lineEnds);
        const auto w = widget({}, output);
        // Clears the "42" from widget(), or the wait for content would end before the script had
        // printed anything.
        w->setContent({});
        w->run();
        QTRY_VERIFY_WITH_TIMEOUT(w->content().kind != WidgetContent::Kind::empty, 20000);
        const auto tab = view(*w);
        QVERIFY(tab);
        QTRY_VERIFY(one(tab.get(), shownBy.toLatin1().constData()));
        const QString shown = text(tab.get(), shownBy.toLatin1().constData());
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown.right(40)));
        if (characters > 0)
            QCOMPARE(Graphemes::count(shown), characters);
        // The extra one is the "…", which comes on top of the limit.
        QVERIFY(Graphemes::count(shown) <= WidgetFit::textLimit + 1);
        QVERIFY(shown.count(QLatin1Char('\n')) <= lineEnds);
    }

    // Thousands of tiles or rows reach the view cut to what it can show.
    void hugeListsReachTheViewBounded_data()
    {
        QTest::addColumn<QByteArray>("output"); // the shell line that prints it
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<int>("listed"); // what the view is handed
        QTest::addColumn<int>("made"); // items made, at most
        // Prints lines such as "T0: 0" and "T1: 1", which are read as tiles with a label and a
        // value.
        QTest::newRow("30,000 stats tiles") << QByteArray("awk 'BEGIN { for (i = 0; i < 30000; i++) print \"T\" i \": \" i }'")
                                            << "tileValue" << WidgetFit::tileLimit << WidgetFit::tileLimit;
        // Builds one JSON list; the comma goes before each row except row 0, where `i` is 0.
        QTest::newRow("20,000 list rows")
            << QByteArray("awk 'BEGIN { printf \"{\\\"type\\\": \\\"list\\\", \\\"items\\\": [\"; "
                          "for (i = 0; i < 20000; i++) printf \"%s{\\\"title\\\": \\\"Row %d\\\"}\", (i ? \",\" : \"\"), i; print \"]}\" }'")
            << "listRow" << WidgetFit::rowLimit << WidgetFit::rowLimit;
    }
    void hugeListsReachTheViewBounded()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, itemName);
        QFETCH(int, listed);
        QFETCH(int, made);
        const auto w = widget({}, output);
        w->setContent({});
        w->run();
        QTRY_VERIFY_WITH_TIMEOUT(w->content().kind != WidgetContent::Kind::empty, 20000);
        // Only one of the two lists is filled, so the sum serves both the tiles and the rows.
        QCOMPARE(int(w->content().tiles.size() + w->content().rows.size()), listed);
        const auto tab = view(*w);
        QVERIFY(tab);
        // The view has no window to size it, and how many rows a list makes depends on its height.
        tab->setSize(QSizeF(656, 230));
        QTRY_VERIFY(!named(tab.get(), itemName).isEmpty());
        // An upper bound only, as a list may make just the rows near its visible part.
        QVERIFY2(named(tab.get(), itemName).size() <= made, qPrintable(QString::number(named(tab.get(), itemName).size())));
    }

    void footerAndBanner()
    {
        const auto w = widget();
        const auto tab = view(*w);
        QVERIFY(tab);
        QVERIFY(!one(tab.get(), "liveBanner")->isVisible());
        QVERIFY(!one(tab.get(), "secretsCard")->isVisible());
        // The path in a monospaced font, the rest in the normal one.
        QCOMPARE(text(tab.get(), "footerPath"), QStringLiteral("~/.halvane/widgets/fx/run.sh"));
        QVERIFY(fixedPitch(tab.get(), "footerPath"));
        QCOMPARE(text(tab.get(), "footerText"), QStringLiteral("· every 5m"));
        QVERIFY(!fixedPitch(tab.get(), "footerText"));

        // 125 seconds are 2 minutes and 5 seconds, shown as whole minutes: "ran 2m".
        w->setLastRun(QDateTime::currentDateTimeUtc().addSecs(-125));
        QVERIFY(text(tab.get(), "footerText").endsWith(QStringLiteral("· every 5m · ran 2m")));
        // A manifest that couldn't be read: its last run lies in the far future, and no age shows.
        w->setLastRun(QDateTime(QDate(4000, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(!text(tab.get(), "footerText").contains(QStringLiteral("ran")));

        // No status is given, so the highlight is plain white.
        w->setLive(WidgetLive{QStringLiteral("bolt.fill"), QStringLiteral("Disk 91%"), std::nullopt});
        QVERIFY(one(tab.get(), "liveBanner")->isVisible());
        QCOMPARE(text(tab.get(), "liveText"), QStringLiteral("Showing beside the notch: Disk 91%"));
        QCOMPARE(one(tab.get(), "liveBanner")->property("highlight").value<QColor>(), QColor(Qt::white));
        QCOMPARE(one(tab.get(), "liveButton")->property("title").toString(), QStringLiteral("Dismiss"));

        // Dismissing keeps the alert itself: the banner stays and only its text, button and
        // highlight change. Set on the widget like this, the highlight goes at once; a click on
        // Dismiss fades it, as animatesExceptInAStillImage() shows.
        w->setLiveDismissed(true);
        QCOMPARE(text(tab.get(), "liveText"), QStringLiteral("Alert dismissed · comes back next time it triggers"));
        QCOMPARE(one(tab.get(), "liveButton")->property("title").toString(), QStringLiteral("Show again"));
        QCOMPARE(one(tab.get(), "liveBanner")->property("highlight").value<QColor>().alpha(), 0);
        w->setLiveDismissed(false);
    }

    void toastTakesTheFootersPlace()
    {
        const auto w = widget();
        w->setActions({WidgetAction{QStringLiteral("restart"), QStringLiteral("Restart"), {}, {}, false}});
        const auto tab = view(*w);
        QVERIFY(one(tab.get(), "footerText")->isVisible());
        // Runs the script for real with BRASK_ACTION set; its JSON comes back as the toast
        // "Restarted". This takes a process, hence the wait.
        w->performAction(w->actions().first());
        QTRY_VERIFY(one(tab.get(), "toast")->isVisible());
        QCOMPARE(text(tab.get(), "toast"), QStringLiteral("Restarted"));
        QVERIFY(!one(tab.get(), "footerText")->isVisible());
        QVERIFY(!one(tab.get(), "footerPath")->isVisible());
    }

    // The secrets card and the live banner come and go with the view's spring, and Dismiss fades
    // the highlight with it; a still image (previewMode) shows every change at once, so a grab
    // never catches one half done. "Show again" is instant either way.
    void animatesExceptInAStillImage_data()
    {
        QTest::addColumn<bool>("still");
        QTest::newRow("live") << false;
        QTest::newRow("still image") << true;
    }
    void animatesExceptInAStillImage()
    {
        QFETCH(bool, still);
        // Nothing can be read, so FX_TOKEN counts as missing and the card has a reason to show.
        setReadable({});
        const auto w = widget({QStringLiteral("FX_TOKEN")});
        // Connected before the view exists, as the view asks for its secrets while it is set up.
        QSignalSpy checked(&tabs, &WidgetTabSupport::secretsChecked);
        const auto tab = view(*w);
        // Has to be set before the answer that shows the card comes in, which is what the loop
        // below waits for.
        tab->setProperty("previewMode", still);

        QQuickItem* cardReveal = one(tab.get(), "secretsReveal");
        // The view takes the answer to its latest ask.
        const auto answered = [&] {
            // The signal's first argument is the number of the ask it answers. Answers to earlier
            // asks don't change the view, so they don't end the wait.
            return std::any_of(checked.cbegin(), checked.cend(),
                               [&](const QList<QVariant>& answer) { return answer.at(0) == tab->property("secretsRequest"); });
        };
        while (!answered())
            QVERIFY(checked.wait());
        QVERIFY(one(tab.get(), "secretsCard")->isVisible());
        // The reveal is the card's height plus a gap of 8.
        const qreal card = one(tab.get(), "secretsCard")->height() + 8;
        if (still)
            QCOMPARE(cardReveal->implicitHeight(), card);
        else
            QVERIFY(cardReveal->implicitHeight() < card);
        QTRY_COMPARE(cardReveal->implicitHeight(), card);

        QQuickItem* bannerReveal = one(tab.get(), "bannerReveal");
        w->setLive(WidgetLive{QStringLiteral("bolt.fill"), QStringLiteral("Disk 91%"), Status::warning});
        QVERIFY(one(tab.get(), "liveBanner")->isVisible());
        const qreal banner = one(tab.get(), "liveBanner")->height() + 8;
        // Read right after the change, before the spring has made a step: 0 when live, the full
        // height in a still image.
        QCOMPARE(bannerReveal->implicitHeight(), still ? banner : 0.0);
        QTRY_COMPARE(bannerReveal->implicitHeight(), banner);

        QQuickItem* button = one(tab.get(), "liveButton");
        // Emits the button's signal directly, as without a window there is no mouse event to send.
        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(w->liveDismissed());
        // The widget is dismissed at once in both rows; when live, the highlight is still at full
        // alpha and only then fades to 0.
        QCOMPARE(highlightAlpha(tab.get()), still ? 0 : 255);
        QTRY_COMPARE(highlightAlpha(tab.get()), 0);
        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(!w->liveDismissed());
        QCOMPARE(highlightAlpha(tab.get()), 255);

        // Leaving, the banner keeps what it showed until it is gone.
        w->setLive(std::nullopt);
        // In a still image the banner is gone at once; live, it stays visible while it closes.
        QCOMPARE(bannerReveal->isVisible(), !still);
        QCOMPARE(text(tab.get(), "liveText"), QStringLiteral("Showing beside the notch: Disk 91%"));
        QTRY_VERIFY(!bannerReveal->isVisible());
    }

    void secretsCardFollowsTheCheck()
    {
        setReadable({});
        const auto w = widget({QStringLiteral("FX_API_KEY"), QStringLiteral("FX_USER"), QStringLiteral("FX_HOST")});
        const auto tab = view(*w);
        QTRY_VERIFY(one(tab.get(), "secretsCard")->isVisible());
        // Several missing secrets are counted, "3 keys", while a single one reads "a key".
        QCOMPARE(text(tab.get(), "secretsHeading"), QStringLiteral("Fixture needs 3 keys"));
        QCOMPARE(named(tab.get(), QStringLiteral("secretField")).size(), 3);

        setReadable({QStringLiteral("FX_API_KEY"), QStringLiteral("FX_HOST")});
        w->setLastRun(QDateTime::currentDateTimeUtc()); // every applied run checks again
        // Two of the three can now be read, which leaves FX_USER.
        QTRY_COMPARE(text(tab.get(), "secretsHeading"), QStringLiteral("Fixture needs a key"));

        setReadable({QStringLiteral("FX_API_KEY"), QStringLiteral("FX_HOST"), QStringLiteral("FX_USER")});
        // One second later than now, so the time differs from the one set before and counts as a
        // new run.
        w->setLastRun(QDateTime::currentDateTimeUtc().addSecs(1));
        QTRY_VERIFY(!one(tab.get(), "secretsCard")->isVisible());
    }

    // A lookup that finishes after a later one doesn't bring its older answer back.
    void anAnswerFinishingLateIsDropped()
    {
        setReadable({});
        const auto w = widget({QStringLiteral("FX_API_KEY")});
        const auto tab = view(*w);
        QTRY_COMPARE(tab->property("missing").toStringList(), QStringList{QStringLiteral("FX_API_KEY")});
        // Drains the pool first, or an early ask could use up the hold or be counted by the spy
        // below. The answers may still be queued for this thread, so the events are processed as
        // well.
        QVERIFY(WorkPool::shared()->waitForDone(10000)); // the view's first asks have all answered
        QCoreApplication::processEvents();

        QSignalSpy checked(&tabs, &WidgetTabSupport::secretsChecked);
        {
            QMutexLocker lock(&lookupLock);
            holdNext = true;
        }
        w->setLastRun(QDateTime::currentDateTimeUtc()); // reads the key missing, then waits
        // Goes on only once the held lookup has read the key as missing. Changing `readable`
        // sooner could let it read the key as present, and there would be no outdated answer to
        // test.
        QVERIFY(heldHasRead.tryAcquire(1, 10000));
        setReadable({QStringLiteral("FX_API_KEY")});
        w->setLastRun(QDateTime::currentDateTimeUtc().addSecs(1)); // reads it there
        QTRY_COMPARE(tab->property("missing").toStringList(), QStringList());
        // Only the second ask has answered; the first still waits on `held`.
        QCOMPARE(checked.size(), 1);

        held.release();
        QTRY_COMPARE(checked.size(), 2);
        // The signal's second argument lists the missing names. Checking it proves that the late
        // answer did arrive with the old result, so the empty list below means the view ignored
        // it.
        QCOMPARE(checked.at(1).at(1).toStringList(), QStringList{QStringLiteral("FX_API_KEY")}); // the late, older answer
        // Gives the view a chance to take the late answer before checking that it didn't.
        QCoreApplication::processEvents();
        QCOMPARE(tab->property("missing").toStringList(), QStringList());
        QTRY_VERIFY(!one(tab.get(), "secretsCard")->isVisible());
    }
};

HALVANE_TEST_GUI_MAIN(CustomWidgetViewTest)
#include "tst_customwidgetview.moc"
