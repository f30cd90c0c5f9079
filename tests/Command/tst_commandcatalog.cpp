// The command bar's catalogue over the open notch's real, unstarted stores: its order and
// counts, what the entries show of clips, Later items and tabs, and what they do when run.

#include "Command/CommandCatalog.h"
#include "CommandFixtures.h"
#include "Custom/WidgetBuilder.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Views/OpenNotchStores.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Support/Defaults.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// Builds the catalogue from a host that hands out real stores, and checks both the entries' texts
// and what running them does. A test changes a store, builds the catalogue, looks an entry up by
// id with find and performs it. The effect is then read back from the model, the clipboard, the
// signal of the app actions or the calls the host recorded. One host serves nearly all tests, and
// initTestCase seeds it with a widget, a clip and a note, so a test has to reset what would
// disturb the next.
class StoresHost : public ModelHost {
public:
    OpenNotchStores stores;
    ClipboardStore clips{Defaults::shared()};
    LaterStore laterStore{Defaults::shared()};
    WidgetBuilder widgetBuilder{Defaults::shared()};
    // Stands in for a running timer, so a test can switch the title of the focus entry without
    // starting one.
    bool focus = false;

    // Puts the model of the open notch's stores in place of the one the base host carries. Tabs
    // and hidden keys therefore have to be read from stores.model in these tests.
    NotchModel* model() override { return &stores.model; }
    AgentStore* agents() override { return &stores.agents; }
    CustomWidgetStore* custom() override { return &stores.custom; }
    ClipboardStore* clipboard() override { return &clips; }
    LaterStore* later() override { return &laterStore; }
    RemindersStore* reminders() override { return &stores.reminders; }
    FileActions* fileActions() override { return &stores.fileActions; }
    WidgetBuilder* builder() override { return &widgetBuilder; }
    bool focusRunning() const override { return focus; }
};

// Returns a pointer into the list passed in, or null when no entry has the id. The pointer is good
// only as long as that list: a catalogue passed as a temporary lasts until the end of the full
// expression, so a pointer kept longer needs a named list.
const CommandItem* find(const QList<CommandItem>& items, const QString& id)
{
    for (const CommandItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// The content is the single letter x, so a test that needs an image or a PDF relies on the file's
// extension alone. The folder is created first, since the write needs it.
QString touch(const QString& name)
{
    const QString path = TestHome::path() + "/files/" + name;
    QDir().mkpath(QFileInfo(path).path());
    AtomicFile::write(path, "x");
    return path;
}

} // namespace

class TestCommandCatalog : public QObject {
    Q_OBJECT

    StoresHost m_host;

private slots:
    void initTestCase()
    {
        // The folder's name becomes the widget's key, as in "widget:notes" and
        // NotchTab::custom("notes"), while the title "Notes" comes from the manifest.
        const QString dir = Paths::widgets() + "/notes";
        QDir().mkpath(dir);
        QVERIFY(AtomicFile::write(dir + "/widget.json", QJsonDocument(QJsonObject{{"title", "Notes"}, {"entry", "run.sh"}}).toJson()));
        // The scan has to come after the manifest is written, because it is what brings the widget
        // into the store.
        m_host.stores.custom.scan();
        QGuiApplication::clipboard()->setText("copied text");
        // Polling takes the text just set into the clip store, which makes it the newest clip.
        m_host.clips.poll();
        m_host.laterStore.add("a note to self", "test");
    }

    // Tabs, widgets, file commands, fixed actions, sessions, gallery; content only when asked.
    void orderAndCounts()
    {
        // Collects runs of entries of one kind with their length: the ids tab:a, tab:b, file:c
        // would give "tab 2", "file 1". A kind that came back later would start a second element,
        // so one comparison covers order, grouping and counts.
        QStringList kinds;
        for (const CommandItem& item : CommandCatalog::catalog(&m_host, false)) {
            const QString kind = item.id.section(u':', 0, 0);
            // The blank after the kind keeps a kind from being counted under another one whose
            // name merely begins with it.
            if (kinds.isEmpty() || !kinds.last().startsWith(kind + " "))
                kinds << kind + " 1";
            else
                kinds.last() = kind + " " + QString::number(kinds.last().section(u' ', 1).toInt() + 1);
        }
        const QString tabs = QStringLiteral("tab %1").arg(NotchTab::builtIns().size());
        // The number of tabs follows the registry, but the other counts are literal and have to
        // change when a file command, fixed action or gallery entry is added or removed. No
        // session appears, as the agent store has none, and clips and Later items are left out
        // because content was not asked for.
        QCOMPARE(kinds, (QStringList{tabs, "widget 1", "file 20", "action 13", "gallery 12"}));
        const QList<CommandItem> full = CommandCatalog::catalog(&m_host, true);
        QVERIFY(find(full, "clip:" + m_host.clips.items().value(0).id.toString(QUuid::WithoutBraces)));
        QVERIFY(find(full, "later:" + m_host.laterStore.items().value(0).id.toString(QUuid::WithoutBraces)));
        // Without a host the catalogue is empty even when content is asked for.
        QVERIFY(!CommandCatalog::catalog(nullptr, true).size());
    }

    void hiddenTabsShowAndUnhide()
    {
        NotchModel& model = m_host.stores.model;
        model.setHiddenKey("usage", true);
        model.setHidden(NotchTab::custom("notes"), true);
        // The list is built once while both tabs are hidden. Its entries act on the live model
        // when performed, so the checks below see the model change although the list stays as it
        // was.
        const QList<CommandItem> items = CommandCatalog::catalog(&m_host, false);
        const CommandItem* usage = find(items, "tab:usage");
        QCOMPARE(usage->subtitle, QString("Hidden tab"));
        QCOMPARE(find(items, "tab:agents")->subtitle, QString("Tab"));
        // Running the entry of a hidden tab does two things: it takes the tab out of the hidden
        // ones and selects it. The widget's entry below does the same for a custom tab.
        usage->perform();
        QVERIFY(!model.hiddenTabs().contains("usage"));
        QCOMPARE(model.tabKey(), QString("usage"));
        find(items, "widget:notes")->perform();
        QVERIFY(!model.hiddenTabs().contains("custom:notes"));
        QCOMPARE(model.tab(), NotchTab::custom("notes"));
        QCOMPARE(find(items, "widget:notes")->title, QString("Notes"));
        // The manifest names no symbol, so this is the one an entry falls back to.
        QCOMPARE(find(items, "widget:notes")->symbol, QString("puzzlepiece.extension"));
    }

    void focusTitleFollowsTheTimer()
    {
        m_host.focus = false;
        QCOMPARE(find(CommandCatalog::catalog(&m_host, false), "action:focus")->title, QString("Start focus timer"));
        m_host.focus = true;
        // The title is settled when the catalogue is built, so a new list is needed after the flag
        // changes.
        const QList<CommandItem> items = CommandCatalog::catalog(&m_host, false);
        QCOMPARE(find(items, "action:focus")->title, QString("Pause focus timer"));
        QSignalSpy triggered(&m_host.appActions, &AppActions::triggered);
        find(items, "action:focus")->perform();
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered[0][0].value<AppActions::AppAction>(), AppActions::AppAction::ToggleFocus);
        // Besides sending the app action, the entry brings the notch to the focus tab.
        QCOMPARE(m_host.stores.model.tabKey(), QString("focus"));
        m_host.focus = false;
    }

    void clipTitleIsOneLineOf80()
    {
        // The text has leading blanks, a line break in the middle and one at the end, so trimming,
        // joining and cutting are all exercised at once.
        const QString text = "  first line\n" + QString(200, u'x') + "\n";
        QGuiApplication::clipboard()->setText(text);
        m_host.clips.poll();
        const ClipItem clip = m_host.clips.items().value(0);
        // Only the entry's title is shortened. The clip itself keeps the text unchanged, blanks
        // and line breaks included.
        QCOMPARE(clip.text, text);
        const auto entries = CommandCatalog::catalog(&m_host, true);
        const CommandItem* entry = find(entries, "clip:" + clip.id.toString(QUuid::WithoutBraces));
        QVERIFY(entry);
        // "first line " takes 11 characters, so 69 of the 200 x's remain in a title of 80.
        QCOMPARE(entry->title, ("first line " + QString(200, u'x')).left(80));
        QVERIFY(entry->subtitle.startsWith(QString("Clipboard \u00b7 ")));
        QCOMPARE(entry->hint, QString("Copy"));
    }

    void laterSubtitles()
    {
        LaterStore& later = m_host.laterStore;
        // A web link shows its host. A mailto address has none, so it reads "note", just like the
        // plain text added in initTestCase.
        later.addLink("https://www.example.com/page", QString("Example"), {}, "test");
        later.addLink("mailto:someone@example.com", QString("Mail"), {}, "test");
        QHash<QString, QString> subtitles;
        for (const CommandItem& item : CommandCatalog::catalog(&m_host, true))
            if (item.group == CommandItem::Group::Later)
                subtitles.insert(item.title, item.subtitle);
        QCOMPARE(subtitles.value("Example"), QString("Later \u00b7 www.example.com"));
        QCOMPARE(subtitles.value("Mail"), QString("Later \u00b7 note"));
        QCOMPARE(subtitles.value("a note to self"), QString("Later \u00b7 note"));
    }

    // The third column holds the files handed to the job at once, the fourth says whether a dialog
    // comes up instead. In each row exactly one of the two happens.
    void withFiles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("ran"); // without a dialog
        QTest::addColumn<bool>("asked");

        const QString png = touch("a.png"), pdf = touch("b.pdf"), folder = TestHome::path() + "/files";
        QTest::newRow("one image converts at once") << "convert" << QStringList{png} << QStringList{png} << false;
        // A PDF is not an input for converting, so nothing usable is left of the selection and the
        // dialog has to ask.
        QTest::newRow("a PDF alone asks for images") << "convert" << QStringList{pdf} << QStringList() << true;
        // The folder really exists, as touch has just created it. It is given with and without a
        // closing slash, so both spellings have to be recognised.
        QTest::newRow("folders are dropped") << "convert" << QStringList{folder, folder + "/", png} << QStringList{png}
                                             << false;
        // Merging takes both types and keeps the order of the selection. A single file is not
        // enough for it, as the next row shows.
        QTest::newRow("PDF and image merge when offered") << "merge" << QStringList{pdf, png} << QStringList{pdf, png}
                                                          << false;
        QTest::newRow("one PDF isn't offered merging") << "merge" << QStringList{pdf} << QStringList() << true;
        QTest::newRow("nothing selected asks") << "trimAudio" << QStringList() << QStringList() << true;
    }

    void withFiles()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, selection);
        QFETCH(QStringList, ran);
        QFETCH(bool, asked);
        // A new host for each row starts with no recorded dialogs or collapses. It also has no
        // chosen files, so a dialog brings nothing back and got stays empty.
        ModelHost host;
        host.selection = selection;
        // Begin and end come from two separate calls, so fileCommands has to return a reference to
        // one and the same list.
        const auto command = std::find_if(CommandCatalog::fileCommands().begin(), CommandCatalog::fileCommands().end(),
                                          [&](const CommandCatalog::FileCommand& c) { return FileAction::raw(c.action) == action; });
        QStringList got;
        CommandCatalog::withFiles(host, *command, [&](const QStringList& files) { got = files; });
        QCOMPARE(got, ran);
        QCOMPARE(host.dialogs.size(), asked ? 1 : 0);
        // The notch collapses only when a dialog is shown. A job that starts at once leaves it as
        // it is.
        QCOMPARE(host.collapses, asked ? 1 : 0);
        if (asked) {
            QCOMPARE(host.dialogs[0].first, command->title);
            // The second part of a recorded dialog is its file filter, which has to name something
            // for each of these commands.
            QVERIFY(!host.dialogs[0].second.isEmpty());
        }
    }

    void dialogFiltersByType()
    {
        const QStringList images = CommandCatalog::namePatterns({CommandCatalog::FileType::Image});
        QVERIFY(images.contains("*.png") && images.contains("*.jpg"));
        QVERIFY(!images.contains("*.pdf"));
        const QStringList pdf = CommandCatalog::namePatterns({CommandCatalog::FileType::Pdf});
        QVERIFY(pdf.contains("*.pdf") && !pdf.contains("*.png"));
    }

    // The chosen files start the job in the notch, opened as by the hot key.
    void fileCommandRunsOnChosenFiles()
    {
        // Prepares the answer to the dialog. Nothing is selected in this host, so the resize
        // command has to ask and gets this file back.
        m_host.chosen = {touch("c.png")};
        find(CommandCatalog::catalog(&m_host, false), "file:resize")->perform();
        QCOMPARE(m_host.expansions.size(), 1);
        QVERIFY(!m_host.expansions.first().has_value()); // the hot key's own focus rule
        QVERIFY(m_host.stores.fileActions.hasJob());
        // Ends the job and clears the records, because the host is shared: a file left in chosen
        // would answer the next dialog too.
        m_host.stores.fileActions.close();
        m_host.expansions.clear();
        m_host.chosen.clear();
    }

    void galleryOpensTheGalleryAndTheNotch()
    {
        m_host.expansions.clear();
        find(CommandCatalog::catalog(&m_host, false), "gallery:weather")->perform();
        QVERIFY(m_host.widgetBuilder.isOpen());
        // The gallery asks for the notch with an explicit true, where a file command passes no
        // value.
        QCOMPARE(m_host.expansions, QList<std::optional<bool>>{true});
        // Closed again so that the next check can only pass if the second entry opens the gallery
        // itself.
        m_host.widgetBuilder.setIsOpen(false);
        find(CommandCatalog::catalog(&m_host, false), "action:gallery")->perform();
        QVERIFY(m_host.widgetBuilder.isOpen());
        QCOMPARE(m_host.expansions.size(), 2);
    }

    void appActionsOfTheFixedEntries_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<AppActions::AppAction>("action");
        using A = AppActions::AppAction;
        QTest::newRow("bug") << "action:bug" << A::ReportBug;
        QTest::newRow("feedback") << "action:feedback" << A::SendFeedback;
        QTest::newRow("settings") << "action:settings" << A::Settings;
        QTest::newRow("updates") << "action:updates" << A::CheckForUpdates;
        QTest::newRow("capture") << "action:capture" << A::Capture;
        QTest::newRow("new widget") << "action:newwidget" << A::NewWidget;
        QTest::newRow("editor") << "action:editor" << A::ScreenshotEditor;
        QTest::newRow("colour") << "action:color" << A::PickColor;
        QTest::newRow("grab text") << "action:grabtext" << A::GrabText;
        QTest::newRow("scan QR") << "action:scanqr" << A::ScanQR;
        QTest::newRow("make QR") << "action:makeqr" << A::MakeQR;
        QTest::newRow("focus") << "action:focus" << A::ToggleFocus;
    }

    void appActionsOfTheFixedEntries()
    {
        QFETCH(QString, id);
        QFETCH(AppActions::AppAction, action);
        // A new spy for each row starts at zero, so a size of 1 means that the entry sent exactly
        // one action.
        QSignalSpy triggered(&m_host.appActions, &AppActions::triggered);
        find(CommandCatalog::catalog(&m_host, false), id)->perform();
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered[0][0].value<AppActions::AppAction>(), action);
    }
    // Entries kept from the last build follow their records: an edited Later note shows and
    // copies its new text, a removed clip is gone, a new clip moves the others, and every entry
    // reads as a freshly built one.
    void keptEntriesFollowTheirRecords()
    {
        QGuiApplication::clipboard()->setText("clip to remove");
        m_host.clips.poll();
        QGuiApplication::clipboard()->setText("clip to keep");
        m_host.clips.poll();
        m_host.laterStore.add("note before", "test");
        // Filled by the first build and handed to the second, which may then reuse entries. The
        // steps in between change the records behind those entries.
        CommandCatalog::ContentMemo memo;
        QVERIFY(!CommandCatalog::catalog(&m_host, true, &memo).isEmpty());

        // The newest clip comes first, so the older of the two just added is at index 1.
        const ClipItem removed = m_host.clips.items().at(1);
        QCOMPARE(removed.text, QString("clip to remove"));
        m_host.clips.remove(removed);
        QGuiApplication::clipboard()->setText("newest clip");
        m_host.clips.poll();
        // Edits the note through its file: the list is copied, changed, written and loaded again.
        // The record keeps its id while its texts change, which is the case where an entry reused
        // by id alone would still show the old title.
        QList<LaterItem> later = m_host.laterStore.items();
        const auto note = std::find_if(later.begin(), later.end(), [](const LaterItem& i) { return i.title == "note before"; });
        QVERIFY(note != later.end());
        note->title = "note after";
        note->text = "note after";
        QVERIFY(AtomicFile::write(LaterStore::file(), encodeLaterItems(later)));
        m_host.laterStore.load();

        const QList<CommandItem> kept = CommandCatalog::catalog(&m_host, true, &memo);
        // Built without the memo, this list is the measure for the kept one.
        const QList<CommandItem> fresh = CommandCatalog::catalog(&m_host, true);
        // Checked first, so the index below stays inside both lists.
        QCOMPARE(kept.size(), fresh.size());
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            QCOMPARE(kept[i].id, fresh[i].id);
            QCOMPARE(kept[i].title, fresh[i].title);
            QCOMPARE(kept[i].subtitle, fresh[i].subtitle);
            QCOMPARE(kept[i].keywords, fresh[i].keywords);
            QCOMPARE(kept[i].hint, fresh[i].hint);
        }
        QVERIFY(!find(kept, "clip:" + removed.id.toString(QUuid::WithoutBraces)));
        // Exactly one, so the edited note is neither missing nor listed a second time beside its
        // old entry.
        QCOMPARE(titles(kept).count("note after"), 1);
        QVERIFY(!titles(kept).contains("note before"));

        const auto edited = std::find_if(kept.begin(), kept.end(), [](const CommandItem& i) { return i.title == "note after"; });
        // Checks the action as well as the texts: a kept entry has to copy the note's new text,
        // not the one it was first built with.
        edited->perform();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("note after"));
        const ClipItem keptClip = m_host.clips.items().at(1);
        QCOMPARE(keptClip.text, QString("clip to keep"));
        // Puts another text on the clipboard, so that the expected one can only come from running
        // the entry.
        QGuiApplication::clipboard()->setText("something else");
        find(kept, "clip:" + keptClip.id.toString(QUuid::WithoutBraces))->perform();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("clip to keep"));
    }
};

HALVANE_TEST_GUI_MAIN(TestCommandCatalog)
#include "tst_commandcatalog.moc"
