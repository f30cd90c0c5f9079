// The Later tab's model: saving the draft, the exclusive kind and tag chips, what an empty list
// says, the one expanded note, the status message and its timer, and the rows' texts and tile
// colours.
#include "Settle.h"
#include "TestHome.h"

#include "Support/Paths.h"
#include "Widgets/LaterStore.h"
#include "Widgets/LaterTabModel.h"
#include "Widgets/LaterText.h"
#include "Widgets/TransientText.h"
#include "Support/Defaults.h"
#include "Support/Settings/LaterSettings.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {

// A browser layer that reads two pages and a browser page.
class TwoTabs final : public BrowserTabs {
public:
    bool canReadTabs() const override { return true; }
    std::optional<QString> target() const override { return QStringLiteral("Firefox"); }
    std::expected<QList<Tab>, QString> readTabs(const QString&, bool) override
    {
        return QList<Tab>{{"https://a.example/", "A"}, {"about:blank", ""}, {"https://b.example/", "B"}};
    }
    void closeTabs(const QString&, const QList<Tab>&) override
    {
        QThread::msleep(closeMs);
        closed = true;
    }
    unsigned long closeMs = 0;
    std::atomic<bool> closed = false;
};

QStringList titles(const LaterTabModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), LaterTabModel::TitleRole).toString();
    return out;
}

int chipIndex(const LaterTabModel& model, const QString& title)
{
    const QList<LaterChip> chips = model.chips();
    for (int i = 0; i < chips.size(); ++i)
        if (chips[i].title == title)
            return i;
    return -1;
}

QString litChips(const LaterTabModel& model)
{
    QStringList out;
    for (const LaterChip& chip : model.chips())
        if (chip.on)
            out << chip.title;
    return out.join(u',');
}

} // namespace

class TestLaterTab : public QObject {
    Q_OBJECT

    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    std::unique_ptr<LaterStore> m_store;
    std::unique_ptr<LaterTabModel> m_model;

    std::optional<LaterItem> add(const QString& text)
    {
        m_now = m_now.addSecs(60);
        return m_store->add(text, QStringLiteral("typed"));
    }

private slots:
    void init()
    {
        QDir().mkpath(Paths::root());
        QFile::remove(LaterStore::file());
        m_store = std::make_unique<LaterStore>(Defaults::shared(), [this] { return m_now; });
        m_store->load();
        m_model = std::make_unique<LaterTabModel>();
        m_model->setStore(m_store.get());
    }

    void tileColour_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("slot");
        QTest::newRow("no host: orange") << "?" << 3;
        QTest::newRow("one letter") << "a" << 7;
        QTest::newRow("two letters") << "ab" << 5;
        QTest::newRow("a host past 65536") << "github.com" << 6;
    }
    void tileColour()
    {
        QFETCH(QString, host);
        QTEST(LaterText::colorSlot(host), "slot");
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("letter");
        QTest::newRow("link: its host") << "https://www.example.com/a"
                                        << "example.com"
                                        << "E";
        QTest::newRow("title and tags") << "buy milk #home"
                                        << "Note"
                                        << "?";
        QTest::newRow("only tags") << "#a #b"
                                   << "Note"
                                   << "?";
        QTest::newRow("lines after the title") << "first\n second\nthird \n"
                                               << "second third"
                                               << "?";
        QTest::newRow("a long line: what the title leaves") << QString(125, u'x') + "yz"
                                                            << "xxxxxyz"
                                                            << "?";
    }
    void rowTexts()
    {
        QFETCH(QString, text);
        const auto item = add(text);
        QVERIFY(item);
        QTEST(LaterText::lead(*item), "lead");
        QTEST(LaterText::letter(*item), "letter");
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        QTest::newRow("one") << 1 << ""
                             << "Saved 1 tab from Firefox";
        QTest::newRow("two") << 2 << ""
                             << "Saved 2 tabs from Firefox";
        QTest::newRow("none") << 0 << ""
                              << "Saved 0 tabs from Firefox";
        QTest::newRow("failure as it stands") << 0 << "Firefox didn't answer."
                                              << "Firefox didn't answer.";
    }
    void statusTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, error);
        QTEST(LaterText::captured({count, QStringLiteral("Firefox"), error}), "status");
    }

    void noMatchText_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("text");
        QTest::newRow("no draft: a filter excludes all") << ""
                                                         << "Nothing here.";
        QTest::newRow("blank draft as typed") << "  "
                                              << "No matches. Press \u21B5 to save \u201C  \u201D.";
        QTest::newRow("cut at 40") << QString(39, u'a') + "bc"
                                   << "No matches. Press \u21B5 to save \u201C" + QString(39, u'a') + "b\u201D.";
    }
    void noMatchText()
    {
        QFETCH(QString, draft);
        QTEST(LaterText::noMatch(draft), "text");
    }

    // Return saves the draft as typed and clears it, which also ends the search; a blank draft
    // stays and says nothing.
    void savingTheDraft()
    {
        QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        add(QStringLiteral("older note"));
        m_model->setDraft(QStringLiteral("   "));
        QVERIFY(!m_model->save());
        QCOMPARE(m_model->draft(), "   ");
        QCOMPARE(m_model->status(), QString());

        m_model->setDraft(QStringLiteral("buy milk #home"));
        QCOMPARE(m_model->rowCount(), 0);
        QVERIFY(m_model->noMatch().startsWith(QStringLiteral("No matches.")));
        QVERIFY(m_model->save());
        QCOMPARE(m_model->draft(), QString());
        QCOMPARE(m_model->status(), "Saved");
        QCOMPARE(titles(*m_model), QStringList({"buy milk", "older note"}));
        QVERIFY(chipIndex(*m_model, QStringLiteral("#home")) > 0);

        m_model->setDraft(QStringLiteral("example.com"));
        QVERIFY(m_model->save());
        QCOMPARE(m_model->status(), "Saved link");
    }

    // A save that doesn't reach the file says why in the status line in place of "Saved", and a
    // file that couldn't be read says where it was kept; the note stays in the list either way.
    void aSaveThatFailsSaysWhy_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("link into a missing folder") << "missing folder";
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("unreadable file") << "unreadable";
    }
    void aSaveThatFailsSaysWhy()
    {
        QFETCH(QString, cause);
        const QString file = LaterStore::file();
        const QString gone = QDir(Paths::root()).filePath("gone");
        QDir(gone).removeRecursively();
        for (const QString& old : QDir(Paths::root()).entryList({"later.json.unreadable-*"}))
            QFile::remove(QDir(Paths::root()).filePath(old));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(file);
        });
        if (cause == "missing folder") {
            QVERIFY(QFile::link(gone + "/later.json", file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cause == "unreadable" ? QByteArray("[{\"id\":") : QByteArray("[]"));
            f.close();
            if (cause == "read-only")
                QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        }
        m_store->load();
        m_model->setStatusLife(300);

        m_model->setDraft(QStringLiteral("buy milk"));
        QVERIFY(m_model->save());
        QCOMPARE(m_model->draft(), QString());
        QCOMPARE(titles(*m_model), QStringList({"buy milk"}));
        if (cause == "missing folder") {
            QCOMPARE(m_model->status(), "Couldn't save later.json: the folder it goes in is missing.");
        } else if (cause == "read-only") {
            QCOMPARE(m_model->status(), "Couldn't save later.json: the file is read-only.");
        } else {
            const QStringList copies = QDir(Paths::root()).entryList({"later.json.unreadable-*"});
            QCOMPARE(copies.size(), 1);
            QCOMPARE(m_model->status(), "later.json couldn't be read; it is kept as " + QDir(Paths::root()).filePath(copies.first()) + " and a new one was started.");
            // Told once: the next save is an ordinary one.
            m_model->setDraft(QStringLiteral("buy bread"));
            QVERIFY(m_model->save());
            QCOMPARE(m_model->status(), "Saved");
        }
        // Another edit that can't be saved says so too.
        if (cause != "unreadable") {
            QTRY_COMPARE(m_model->status(), QString());
            m_store->remove(m_store->items().first());
            QVERIFY2(m_model->status().startsWith("Couldn't save later.json: "), qPrintable(m_model->status()));
        }
    }

    // Kind and tag chips exclude each other, the lit one turns off, "All" clears both; a tag
    // whose last item went keeps its filter with no chip and "Nothing here.".
    void chips()
    {
        QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto work = add(QStringLiteral("report #work"));
        add(QStringLiteral("https://a.example #read"));
        add(QStringLiteral("groceries"));
        QCOMPARE(litChips(*m_model), "All");

        m_model->tapChip(chipIndex(*m_model, QStringLiteral("Links")));
        QCOMPARE(titles(*m_model).size(), 1);
        m_model->tapChip(chipIndex(*m_model, QStringLiteral("#work")));
        QCOMPARE(litChips(*m_model), "#work");
        QCOMPARE(titles(*m_model), QStringList({"report"}));
        m_model->tapChip(chipIndex(*m_model, QStringLiteral("Notes")));
        QCOMPARE(litChips(*m_model), "Notes");
        m_model->tapChip(chipIndex(*m_model, QStringLiteral("Notes")));
        QCOMPARE(litChips(*m_model), "All");

        m_model->tapChip(chipIndex(*m_model, QStringLiteral("#work")));
        m_store->remove(*work);
        QCOMPARE(chipIndex(*m_model, QStringLiteral("#work")), -1);
        QCOMPARE(m_model->rowCount(), 0);
        QVERIFY(!m_model->storeEmpty());
        QCOMPARE(m_model->noMatch(), "Nothing here.");
        m_model->tapChip(0);
        QCOMPARE(m_model->rowCount(), 2);
    }

    // The pill counts only the links shown; a click on a note expands it and closes any other.
    void shownLinksAndExpandedNote()
    {
        add(QStringLiteral("https://a.example"));
        add(QStringLiteral("https://b.example #read"));
        const auto one = add(QStringLiteral("note one\nmore"));
        const auto two = add(QStringLiteral("note two\nmore"));
        QCOMPARE(m_model->shownLinks(), 2);
        m_model->setDraft(QStringLiteral("b.example"));
        QCOMPARE(m_model->shownLinks(), 1);
        m_model->setDraft({});

        m_model->tapRow(one->idText());
        QCOMPARE(m_model->expanded(), one->idText());
        m_model->tapRow(two->idText());
        QCOMPARE(m_model->expanded(), two->idText());
        m_model->tapRow(two->idText());
        QCOMPARE(m_model->expanded(), QString());
    }

    // A search that keeps every few rows of a long list, then none, then all: the rows always
    // match the store's filtered list, whether the change came as row moves or as one reset.
    void rowsFollowScatteredSearches()
    {
        QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 60; ++i)
            add(QStringLiteral("note %1%2").arg(i).arg(i % 3 == 0 ? QStringLiteral(" match") : QString()));
        for (const QString& draft : QStringList{"match", "", "note 1", "zzz", "", "note 5"}) {
            m_model->setDraft(draft);
            QStringList expected;
            for (const LaterItem& item : m_store->filtered(std::nullopt, std::nullopt, draft))
                expected << item.title;
            QCOMPARE(titles(*m_model), expected);
        }
    }

    // A message is cleared after its time unless another replaced it; the same text set again
    // is cleared by the earlier timer.
    void statusTimer()
    {
        TransientText status(300);
        status.show(QStringLiteral("Saved"));
        // The timers themselves are under test: a second text within the first's life, the text
        // read just after the first one's timer has fired.
        const auto afterFirst = Settle::atTimer<QString>(300, [&] { return status.text(); });
        status.show(QStringLiteral("Saved link"));
        QTRY_VERIFY_WITH_TIMEOUT(afterFirst->has_value(), Settle::limitMs);
        QCOMPARE(**afterFirst, "Saved link");
        QTRY_COMPARE(status.text(), QString());

        status.show(QStringLiteral("Saved"));
        const auto afterSame = Settle::atTimer<QString>(300, [&] { return status.text(); });
        status.show(QStringLiteral("Saved"));
        QTRY_VERIFY_WITH_TIMEOUT(afterSame->has_value(), Settle::limitMs);
        QCOMPARE(**afterSame, QString()); // cleared by the first timer, not the second
    }

    void capture()
    {
        QCOMPARE(m_model->canCapture(), false); // this system's browsers
        m_model->capture(false);
        QTRY_COMPARE(m_model->status(), "Browser tabs can't be read on this system.");

        TwoTabs browsers;
        LaterStore store(
            Defaults::shared(), [this] { return m_now; }, browsers);
        store.load();
        LaterTabModel model;
        model.setStore(&store);
        QVERIFY(model.canCapture());
        model.capture(true);
        QTRY_COMPARE(model.status(), "Saved 2 tabs from Firefox");
        QCOMPARE(titles(model), QStringList({"A", "B"}));
    }

    // The tabs saved are closed on the pool through the store's browser layer: a store that goes
    // (the app quitting) first waits for that work, which would otherwise reach a layer gone too.
    void browserWorkEndsWithTheStore()
    {
        TwoTabs browsers;
        browsers.closeMs = 300;
        {
            LaterStore store(
                Defaults::shared(), [this] { return m_now; }, browsers);
            store.load();
            LaterTabModel model;
            model.setStore(&store);
            model.capture(true);
            QTRY_COMPARE(model.status(), "Saved 2 tabs from Firefox");
        }
        QVERIFY(browsers.closed);
    }

    // Closing the saved tabs is a setting of the store's own settings: the tab reads, writes and
    // follows those, never the process's.
    void closeTabsIsTheStoresSetting()
    {
        QTemporaryDir dir;
        Defaults settings(dir.filePath(QStringLiteral("settings.json")));
        const bool processWide = Defaults::shared().get(Settings::laterCloseTabs);
        settings.set(Settings::laterCloseTabs, !processWide);
        LaterStore store(settings, [this] { return m_now; });
        LaterTabModel model;
        QVERIFY(!model.closeTabs()); // no store, no setting
        QSignalSpy changed(&model, &LaterTabModel::closeTabsChanged);
        model.setStore(&store);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.closeTabs(), !processWide);

        settings.set(Settings::laterCloseTabs, processWide);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.closeTabs(), processWide);

        model.setCloseTabs(!processWide);
        QCOMPARE(settings.get(Settings::laterCloseTabs), !processWide);
        QCOMPARE(Defaults::shared().get(Settings::laterCloseTabs), processWide);
        QCOMPARE(changed.count(), 3);
    }
};

HALVANE_TEST_GUI_MAIN(TestLaterTab)
#include "tst_latertab.moc"
