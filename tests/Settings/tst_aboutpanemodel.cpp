// The settings' About page: the version text, the update row's sentence, and the file rows with
// the home folder written as "~" only where it is the path's own beginning.

#include "Platform/System/SystemInfo.h"
#include "Settings/AboutPaneModel.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QSignalSpy>

namespace {

struct FakeRevealer final : AboutPaneModel::Revealer {
    void reveal(const QString& path) override { revealed << path; }
    QStringList revealed;
};

} // namespace

class TestAboutPaneModel : public QObject {
    Q_OBJECT

private slots:
    void versionAndUpdates()
    {
        AboutPaneModel about;
        QCOMPARE(about.version(), QStringLiteral("Version dev (0)"));
        // The sentence a check for updates answers with (UpdateController::checkForUpdates).
        QCOMPARE(about.updatesSubtitle(), SystemInfo::updatesSentence());
        // The comparison above only ties the two sources together; this one pins the wording, so a
        // change to both at once still fails.
        QCOMPARE(about.updatesSubtitle(), QStringLiteral("Halvane is updated by your package manager."));
        QCOMPARE(about.updatesTitle(), QStringLiteral("Updates come from your package manager"));
    }

    void fileRowsShowAndRevealTheirPaths()
    {
        FakeRevealer revealer;
        AboutPaneModel about(revealer);
        const QList<AboutFileRow> rows = about.files();
        QStringList titles;
        QStringList subtitles;
        for (const AboutFileRow& row : rows) {
            titles << row.title;
            subtitles << row.subtitle;
        }
        // Whole lists are compared, so order and count matter too; a mismatch returns here, before
        // rows.at(2) is read below.
        QCOMPARE(titles, QStringList({"Widgets", "Agent skill", "brask command", "All Halvane data"}));
        QCOMPARE(subtitles, QStringList({"~/.halvane/widgets", "~/.halvane/skill/SKILL.md", "~/.halvane/bin/brask", "~/.halvane"}));
        // Missing files are listed and handed over all the same.
        QVERIFY(!QFileInfo::exists(Paths::braskShim()));
        // Row 2 is the brask command. Its full path is passed on, not the "~" subtitle.
        about.reveal(rows.at(2).path);
        QCOMPARE(revealer.revealed, QStringList{Paths::braskShim()});
    }

    void homeAbbreviatedOnlyAsAPrefix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("inside home") << "/home/al/.halvane/widgets"
                                     << "/home/al"
                                     << "~/.halvane/widgets";
        QTest::newRow("home itself") << "/home/al"
                                     << "/home/al"
                                     << "~";
        QTest::newRow("outside home") << "/srv/halvane/data"
                                      << "/home/al"
                                      << "/srv/halvane/data";
        // "/home/alice" begins with the characters of "/home/al", so a bare prefix test would give
        // "~ice/.halvane". The match has to end at a slash or at the path's end.
        QTest::newRow("a longer name after home") << "/home/alice/.halvane"
                                                  << "/home/al"
                                                  << "/home/alice/.halvane";
        // Replacing every occurrence would give "~/x~"; only the leading one may change.
        QTest::newRow("home again further on") << "/home/al/x/home/al"
                                               << "/home/al"
                                               << "~/x/home/al";
    }

    void homeAbbreviatedOnlyAsAPrefix()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, subtitle);
        const AboutFileRow row = AboutFileRow::make(QStringLiteral("Widgets"), path, home);
        QCOMPARE(row.subtitle, subtitle);
        // The path stays unabbreviated whatever the subtitle shows.
        QCOMPARE(row.path, path);
    }
};

HALVANE_TEST_MAIN(TestAboutPaneModel)
#include "tst_aboutpanemodel.moc"
