// The Tabs & Widgets pane's model: the tab list over the notch model, the widget keys over a
// keyring in memory, the skill installation into a temporary HOME.

#include "Support/SkillContent.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "PaneFakes.h"
#include "Settings/TabsPaneModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/NotchSettings.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Makes the missing parent folders first, so callers can name a path several levels deep, and
// truncates, so a second write replaces the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // A script gets read, write and execute rights for its owner, and other files keep the default
    // ones.
    if (path.endsWith(QLatin1String(".sh")))
        file.setPermissions(QFile::Permissions(0x7700));
}

// A widget folder; `extra` is more of the manifest, starting with a comma.
void addWidget(const QString& id, const QByteArray& title, const QByteArray& extra = {})
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + id;
    // title is pasted in as raw JSON, so the caller supplies its quotes and escapes: "\"Clock\""
    // gives {"title":"Clock","entry":"run.sh"}. extra lands just before the closing brace, which
    // is why it starts with a comma.
    writeFile(dir + "/widget.json", "{\"title\":" + title + ",\"entry\":\"run.sh\"" + extra + "}");
    writeFile(dir + "/run.sh", "#!/bin/sh\necho hi\n");
}

// Reads one role down all top-level rows, as text. Flags come out as "true" and "false", so tests
// compare them as strings.
QStringList column(const QAbstractItemModel& model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

QStringList builtInKeys() { return NotchModel::builtInKeys(); }

// The pane as the window makes it, over this test's own stores.
struct Pane {
    // The order matters: the pane is built on the four members above it, and the testers and the
    // spy watch the pane. Destruction runs in reverse, so the watchers go first and the stores
    // last.
    NotchModel model{Defaults::shared()};
    CustomWidgetStore custom{Defaults::shared()};
    FakeSecrets secrets;
    FakeHost host;
    std::unique_ptr<TabsPaneModel> pane;
    std::unique_ptr<QAbstractItemModelTester> tabsTester;
    std::unique_ptr<QAbstractItemModelTester> keysTester;
    std::unique_ptr<QSignalSpy> toasts;

    explicit Pane(bool withHost = true)
    {
        // Scanned before the pane is made, so the pane starts out with the widgets on disk. A test
        // therefore writes its widget folders before it declares a Pane.
        custom.scan();
        // A null host is how the pane sees that no application is running.
        pane = std::make_unique<TabsPaneModel>(model, custom, secrets, withHost ? &host : nullptr);
        // The testers sit on both lists for the whole test and check the model rules at each
        // change, so a wrong row signal fails whichever test caused it.
        tabsTester = std::make_unique<QAbstractItemModelTester>(pane->tabs());
        keysTester = std::make_unique<QAbstractItemModelTester>(pane->keys());
        toasts = std::make_unique<QSignalSpy>(pane.get(), &TabsPaneModel::toast);
    }
    QStringList tabKeys() const { return column(*pane->tabs(), TabRowList::KeyRole); }
    // Empty while no toast has come, so a test can poll it with QTRY_COMPARE from the start.
    QString lastToast() const { return toasts->isEmpty() ? QString() : toasts->last().at(0).toString(); }
    bool keySet(int row) const { return pane->keys()->index(row).data(WidgetKeyList::IsSetRole).toBool(); }
    bool keyBusy(int row) const { return pane->keys()->index(row).data(WidgetKeyList::BusyRole).toBool(); }
};

} // namespace

// Most of these tests follow one path: write folders under the temporary home, make a Pane that
// scans them, act through the model, then read its rows, the stored settings, the fake keyring or
// the fake host.
class TestTabsPane : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The tests share one home folder and one Defaults and compare whole lists, so a widget or
        // an order left by the test before would add or move rows.
        QDir(Paths::root()).removeRecursively();
        // The skill installer picks its agents by the folders that exist, so these have to be gone
        // before each of its cases.
        for (const char* dir : {"/.claude", "/.codex", "/.config/opencode"})
            QDir(TestHome::path() + dir).removeRecursively();
        Defaults::shared().reset(Settings::tabOrder);
        Defaults::shared().reset(Settings::hiddenTabs);
    }

    void tabOrder_data()
    {
        QTest::addColumn<QStringList>("widgets");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no widgets: the twelve built-ins") << QStringList() << QStringList() << builtInKeys();
        // As the notch's bar lists them: the built-ins, then the widgets.
        QTest::newRow("widgets after the built-ins, by folder name")
            << QStringList{"zeta", "alpha"} << QStringList()
            << builtInKeys() + QStringList{"custom:alpha", "custom:zeta"};
        // The stored order in the next case names usage first, so it is taken out here and not
        // expected twice. custom:gone has no folder and drops out, and alpha, which isn't in the
        // stored order, comes last.
        QStringList rest = builtInKeys();
        rest.removeAll("usage");
        QTest::newRow("stored order first, the rest as the bar lists them")
            << QStringList{"alpha", "zeta"} << QStringList{"usage", "custom:zeta", "custom:gone"}
            << QStringList{"usage", "custom:zeta"} + rest + QStringList{"custom:alpha"};
    }

    void tabOrder()
    {
        QFETCH(QStringList, widgets);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        for (const QString& id : widgets)
            addWidget(id, '"' + id.toUtf8() + '"');
        // The cases without an order leave the setting unset, which isn't the same as storing an
        // empty list.
        if (!stored.isEmpty())
            Defaults::shared().set(Settings::tabOrder, stored);
        Pane pane;
        QCOMPARE(pane.tabKeys(), expected);
        // None of these manifests names a secret, so there is no key to list.
        QCOMPARE(pane.pane->hasKeys(), false);
        // A widget's row is marked as one; the built-ins aren't.
        for (int row = 0; row < expected.size(); ++row) {
            const QModelIndex index = pane.pane->tabs()->index(row);
            const bool widget = expected.at(row).startsWith("custom:");
            QCOMPARE(index.data(TabRowList::IsWidgetRole).toBool(), widget);
            QCOMPARE(index.data(TabRowList::SubtitleRole).toString(), widget ? QString("Custom widget") : QString());
        }
    }

    void moveStoresTheWholeOrder()
    {
        addWidget("clock", "\"Clock\"");
        Pane pane;
        TabRowList* tabs = pane.pane->tabs();
        // The single widget follows the built-ins, so with n of them this is row n, the clock.
        const int last = tabs->rowCount() - 1;
        QCOMPARE(tabs->index(0).data(TabRowList::CanMoveUpRole).toBool(), false);
        QCOMPARE(tabs->index(0).data(TabRowList::CanMoveDownRole).toBool(), true);
        QCOMPARE(tabs->index(last).data(TabRowList::CanMoveUpRole).toBool(), true);
        QCOMPARE(tabs->index(last).data(TabRowList::CanMoveDownRole).toBool(), false);

        // Past either end nothing is stored.
        pane.pane->move(0, -1);
        pane.pane->move(last, 1);
        // Asks whether anything was written at all, since the value alone wouldn't tell an unset
        // order from a stored default.
        QVERIFY(!Defaults::shared().isSet(Settings::tabOrder));

        // The spies start after the two refused moves, so they count the signals of the real move
        // alone.
        QSignalSpy moved(tabs, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(tabs, &QAbstractItemModel::modelReset);
        pane.pane->move(last, -1);
        QStringList expected = builtInKeys();
        // With 12 built-ins last is 12, and the clock goes in at 11, ahead of the final built-in,
        // which becomes row 12. The whole order is stored, though only two tabs changed places.
        expected.insert(last - 1, "custom:clock");
        QCOMPARE(Defaults::shared().get(Settings::tabOrder), expected);
        QCOMPARE(pane.tabKeys(), expected);
        // Rows move rather than being made anew, so the views keep their state.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(tabs->index(0).data(TabRowList::CanMoveUpRole).toBool(), false);
        // Whether a row can move depends on its place, not its tab: the built-in that is now last
        // could move down before and no longer can.
        QCOMPARE(tabs->index(last).data(TabRowList::CanMoveDownRole).toBool(), false);
    }

    void everyTabMayBeTurnedOff()
    {
        addWidget("clock", "\"Clock\"");
        Pane pane;
        const int count = pane.pane->tabs()->rowCount();
        // A hidden tab keeps its row, so count and the row numbers hold throughout the loop.
        for (int row = 0; row < count; ++row)
            pane.pane->setShown(row, false);
        QCOMPARE(Defaults::shared().get(Settings::hiddenTabs).size(), count);
        // No tab is held back as the last one shown: the list of hidden tabs may hold them all.
        QCOMPARE(column(*pane.pane->tabs(), TabRowList::ShownRole), QStringList(count, "false"));
        pane.pane->setShown(0, true);
        QCOMPARE(pane.pane->tabs()->index(0).data(TabRowList::ShownRole).toBool(), true);
        QCOMPARE(Defaults::shared().get(Settings::hiddenTabs).size(), count - 1);
    }

    void widgetTextsShowAsTyped()
    {
        // The title carries HTML, Markdown and code marks on purpose, to show that none of them is
        // acted on.
        addWidget("pic", "\"<img src=\\\"http://x/y.png\\\"> **bold** `code`\"", ",\"secrets\":[\"PIC_TOKEN\"]");
        Pane pane;
        const QModelIndex row = pane.pane->tabs()->index(int(pane.tabKeys().indexOf("custom:pic")));
        // Punctuation is escaped with backslashes so that a Markdown text shows the characters
        // themselves: <img src= becomes \<img src\=, and ** becomes \*\*.
        QCOMPARE(row.data(TabRowList::TitleRole).toString(),
                 QString("\\<img src\\=\\\"http\\:\\/\\/x\\/y\\.png\\\"\\> \\*\\*bold\\*\\* \\`code\\`"));
        // This manifest names no icon, so the row falls back to the puzzle piece.
        QCOMPARE(row.data(TabRowList::SymbolRole).toString(), QString("puzzlepiece.extension"));
        // The key's subtitle is escaped in both its parts, the key's name and the widget's title.
        QVERIFY(pane.pane->keys()
                    ->index(0)
                    .data(WidgetKeyList::SubtitleRole)
                    .toString()
                    .startsWith("PIC\\_TOKEN · used by \\<img src\\="));
    }

    void keyRowsFollowTheManifests()
    {
        addWidget("github", "\"Stars\"", ",\"icon\":\"star\",\"secrets\":[\"GITHUB_TOKEN\",\"GITHUB_USER\"]");
        // An empty list of secrets is allowed and adds no row.
        addWidget("quiet", "\"Quiet\"", ",\"secrets\":[]");
        addWidget("weather", "\"Weather\"", ",\"secrets\":[\"OWM_KEY\"]");
        Pane pane;
        WidgetKeyList* keys = pane.pane->keys();
        QVERIFY(pane.pane->hasKeys());
        // One row for each secret, widget by widget and in manifest order within a widget. This
        // role gives the name unescaped, unlike the subtitle.
        QCOMPARE(column(*keys, WidgetKeyList::NameRole), QStringList({"GITHUB_TOKEN", "GITHUB_USER", "OWM_KEY"}));
        QCOMPARE(column(*keys, WidgetKeyList::SubtitleRole),
                 QStringList({"GITHUB\\_TOKEN · used by Stars", "GITHUB\\_USER · used by Stars",
                              "OWM\\_KEY · used by Weather"}));
        // GITHUB_TOKEN loses its first word and reads Token, while OWM_KEY keeps both and reads
        // Owm key.
        QCOMPARE(column(*keys, WidgetKeyList::TitleRole), QStringList({"Token", "User", "Owm key"}));
        QCOMPARE(column(*keys, WidgetKeyList::PlainRole), QStringList({"false", "true", "false"}));
        const int github = int(pane.tabKeys().indexOf("custom:github"));
        QCOMPARE(pane.pane->tabs()->index(github).data(TabRowList::SymbolRole).toString(), QString("star"));

        // A widget removed elsewhere takes its keys with it.
        QDir(Paths::widgets() + "/github").removeRecursively();
        // The signal is for a changed answer, not for a changed list. The first scan still leaves
        // OWM_KEY, so hasKeys() stays true. The second empties the list, which makes one signal in
        // all.
        QSignalSpy hasKeys(pane.pane.get(), &TabsPaneModel::hasKeysChanged);
        pane.custom.scan();
        QCOMPARE(column(*keys, WidgetKeyList::NameRole), QStringList{"OWM_KEY"});
        QDir(Paths::widgets() + "/weather").removeRecursively();
        pane.custom.scan();
        QCOMPARE(pane.pane->hasKeys(), false);
        QCOMPARE(hasKeys.count(), 1);
    }

    void canSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("spaces") << "   " << false << "";
        QTest::newRow("tabs and line breaks") << "\t\n \r\n"
                                              << false << "";
        // Only the ends are trimmed: the space inside "sk-1 2" is part of the value and stays.
        QTest::newRow("value among spaces") << "  sk-1 2 \n"
                                            << true << "sk-1 2";
    }

    void canSave()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QString, stored);
        addWidget("weather", "\"Weather\"", ",\"secrets\":[\"OWM_KEY\"]");
        Pane pane;
        // The pane checks the keyring in the background as its rows appear. Waiting for that keeps
        // the check from overlapping with the save.
        QTRY_VERIFY(!pane.keyBusy(0));
        QCOMPARE(TabsPaneModel::canSave(typed), enabled);
        pane.pane->saveKey(0, typed);
        // The button is enabled exactly when the save stores something.
        QTRY_COMPARE(pane.toasts->count(), enabled ? 1 : 0);
        // The save runs on another thread, so the fake's values are read only after the toast has
        // been waited for.
        QCOMPARE(pane.secrets.values.value("OWM_KEY"), stored);
    }

    void keyringStatesAndFailures()
    {
        addWidget("weather", "\"Weather\"", ",\"secrets\":[\"OWM_KEY\"]");
        // A second widget naming the same secret gives a second row over one stored item.
        addWidget("other", "\"Other\"", ",\"secrets\":[\"OWM_KEY\"]");
        Pane pane;
        FakeSecrets* secrets = &pane.secrets;
        QTRY_VERIFY(!pane.keyBusy(0) && !pane.keyBusy(1));
        QCOMPARE(pane.keySet(0), false);

        // Saved through row 1, with spaces around it. The keyring then holds "first", as the check
        // after the refused save shows.
        pane.pane->saveKey(1, " first ");
        QTRY_COMPARE(pane.lastToast(), QString("OWM_KEY saved to your keyring."));
        // Both widgets use the one item: both rows follow.
        QVERIFY(pane.keySet(0) && pane.keySet(1));

        // A refused replacement keeps the stored value, and the rows still say it's set.
        pane.pane->replaceKey(0);
        QCOMPARE(pane.pane->keys()->index(0).data(WidgetKeyList::EditingRole).toBool(), true);
        // Flipped only between jobs: the toast waited for above says the earlier save is over.
        secrets->refuse = true;
        pane.pane->saveKey(0, "second");
        QTRY_COMPARE(pane.lastToast(), QString("Couldn't save OWM_KEY to the keyring."));
        QCOMPARE(secrets->values.value("OWM_KEY"), QString("first"));
        QVERIFY(pane.keySet(0));
        // A failed save leaves the row open for editing, so the user can try again.
        QCOMPARE(pane.pane->keys()->index(0).data(WidgetKeyList::EditingRole).toBool(), true);

        pane.pane->removeKey(0);
        QTRY_COMPARE(pane.lastToast(), QString("Couldn't remove OWM_KEY from the keyring."));
        QVERIFY(pane.keySet(0));

        secrets->refuse = false;
        // Closes the editor that the failed save left open before the removal is tried again.
        pane.pane->cancelKey(0);
        pane.pane->removeKey(0);
        QTRY_COMPARE(pane.lastToast(), QString("OWM_KEY removed from your keyring."));
        QVERIFY(!pane.keySet(0) && !pane.keySet(1));
        QVERIFY(!secrets->values.contains("OWM_KEY"));
        // The fake notes which thread its calls come from. Keyring work has to stay off the main
        // thread, where a slow answer would freeze the window.
        QVERIFY(!secrets->calledOnMainThread);
    }

    void checkStartedBeforeASaveDoesNotUndoIt()
    {
        addWidget("weather", "\"Weather\"", ",\"secrets\":[\"OWM_KEY\"]");
        Pane pane;
        // Lets the checks of the first pane finish, so that the hold set next catches only those
        // of the slow pane.
        WorkPool::shared()->waitForDone();
        pane.secrets.holdChecks = true; // the first check reads "not set", then stalls
        // A second model over the same stores. Its opening check is the one that stalls, with its
        // old answer already read.
        TabsPaneModel slow(pane.model, pane.custom, pane.secrets, nullptr);
        QSignalSpy toasts(&slow, &TabsPaneModel::toast);
        // The save overtakes the stalled check, and its toast proves it finished while the check
        // was still held.
        slow.saveKey(0, "first");
        QTRY_COMPARE(toasts.size(), 1);
        QVERIFY(slow.keys()->index(0).data(WidgetKeyList::IsSetRole).toBool());
        // The hold is lifted before the release: later checks then pass straight through, and the
        // release lets go those already waiting.
        pane.secrets.holdChecks = false;
        pane.secrets.checksGate.release(8);
        WorkPool::shared()->waitForDone();
        // waitForDone() ends the work on the pool, but the answer still has to reach the model
        // through the event loop. Without this step the late "not set" might not have arrived, and
        // the next check would prove nothing.
        QCoreApplication::processEvents();
        // The late answer is older than the save, so the model must drop it and keep the row as
        // set.
        QVERIFY(slow.keys()->index(0).data(WidgetKeyList::IsSetRole).toBool());
    }

    void keyStoredBeforeShowsAsSet()
    {
        addWidget("weather", "\"Weather\"", ",\"secrets\":[\"OWM_KEY\"]");
        Pane pane;
        // Put straight into the fake keyring, past the first pane, as if it had been stored in an
        // earlier run.
        pane.secrets.values.insert("OWM_KEY", "kept");
        // Each showing of the pane checks afresh when its rows appear.
        TabsPaneModel again(pane.model, pane.custom, pane.secrets, nullptr);
        QTRY_VERIFY(again.keys()->index(0).data(WidgetKeyList::IsSetRole).toBool());
        QVERIFY(!pane.secrets.calledOnMainThread);
    }

    void installSkill_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("written");
        // written lists the files that must exist afterwards, also when the toast reports a
        // failure.
        QTest::newRow("no agents") << QStringList() << QString() << "No agent folders found." << QStringList();
        QTest::newRow("Claude Code and Codex")
            << QStringList{"/.claude", "/.codex"} << QString() << "Skill installed for Claude Code, Codex."
            << QStringList{"/.claude/skills/halvane-widgets/SKILL.md", "/.codex/skills/halvane-widgets/SKILL.md"};
        QTest::newRow("Codex can't be written: Claude Code keeps its copy")
            << QStringList{"/.claude", "/.codex", "/.config/opencode"} << "/.codex/skills"
            << "Codex: couldn't create the folder HOME/.codex/skills/halvane-widgets"
            << QStringList{"/.claude/skills/halvane-widgets/SKILL.md"};
    }

    void installSkill()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, blocker);
        QFETCH(QString, toast);
        QFETCH(QStringList, written);
        const QString home = TestHome::path();
        for (const QString& folder : folders)
            QVERIFY(QDir().mkpath(home + folder));
        // A plain file where the skills folder belongs makes creating the folder fail whoever runs
        // the test. Taking away write permission wouldn't stop root.
        if (!blocker.isEmpty())
            writeFile(home + blocker, "not a folder");
        Pane pane;
        pane.pane->installSkill();
        // The toast is there as soon as installSkill() returns. The data rows write HOME for the
        // temporary home, whose path belongs to the run.
        QCOMPARE(pane.lastToast(), QString(toast).replace("HOME", home));
        for (const QString& file : written) {
            QFile skill(home + file);
            QVERIFY2(skill.open(QIODevice::ReadOnly), qPrintable(file));
            // Each agent gets the same text, byte for byte.
            QCOMPARE(skill.readAll(), SkillContent::markdown());
        }
        // Nothing after the failure was tried.
        QVERIFY(!QFile::exists(home + "/.config/opencode/skills"));
    }

    void widgetEntryPointsGoToTheApplication()
    {
        addWidget("clock", "\"Clock\"");
        Pane pane;
        // Looked up by key, so the test doesn't depend on how many built-in tabs come first.
        const int clock = int(pane.tabKeys().indexOf("custom:clock"));
        pane.pane->browseGallery();
        pane.pane->newWidget();
        pane.pane->editWithAgent(clock);
        pane.pane->editWithAgent(0); // a built-in tab has no widget to edit
        // The pane only passes the request on, so the host decides what removal involves.
        pane.pane->removeWidget(clock);
        // Five calls leave four entries, in call order: the edit of row 0 never reached the host.
        QCOMPARE(pane.host.calls, QStringList({"gallery", "new", "edit", "remove"}));

        // Without a running application they do nothing.
        Pane alone(false);
        alone.pane->browseGallery();
        alone.pane->newWidget();
        // The row number still fits: the second pane scans the same folder and no order has been
        // stored since.
        alone.pane->editWithAgent(clock);
        QVERIFY(alone.host.calls.isEmpty());
    }
};

HALVANE_TEST_MAIN(TestTabsPane)
#include "tst_tabspane.moc"
