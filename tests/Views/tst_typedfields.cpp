#include "Settle.h"
#include "Actions/FileActions.h"
#include "Actions/MediaProbe.h"
#include "Notch/DropTarget.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <algorithm>

using A = FileAction::Action;

namespace {

bool ffmpeg(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// The range picker's time fields as they stand on screen, From (or At) first.
QList<QQuickItem*> timeFields(QQuickItem* root)
{
    QList<QQuickItem*> fields = ViewHarness::items(root, QStringLiteral("timeInput"));
    std::sort(fields.begin(), fields.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).x() < b->mapToScene({}).x(); });
    return fields;
}

// Clicks the field, selects its text and types `keys` one key at a time, as a user does; the
// field's text after each key.
QStringList typeInto(QQuickWindow* window, QQuickItem* field, const QString& keys)
{
    ViewHarness::click(window, field);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QStringList seen;
    for (const QChar key : keys) {
        QTest::keyClick(window, key.toLatin1());
        if (!Settle::drained()) // whatever the key set off on the loop has run
            return seen;
        seen << field->property("text").toString();
    }
    return seen;
}

// What a user sees in the field after each key: exactly what they have typed so far.
QStringList prefixes(const QString& keys)
{
    QStringList out;
    for (qsizetype i = 1; i <= keys.size(); ++i)
        out << keys.left(i);
    return out;
}

} // namespace

// The fields whose text shows a stored value are typed into key by key: the text is the user's
// until they leave the field, each text that reads completely is what the job gets, and the field
// takes every form it shows.
class TestTypedFields : public QObject {
    Q_OBJECT

    NotchModel m_model{Defaults::shared()};
    DropTarget m_drop{m_model};
    FileActions m_store;
    QString m_dir;
    QLocale m_locale;

    // A job on a file that is only a name: its length is set by hand, long enough for hours.
    void longJob()
    {
        m_store.start(A::Trim, {m_dir + QStringLiteral("/long.mp4")});
        m_store.waitForRuns();
        QCoreApplication::processEvents();
        FileActions::Options options = m_store.options();
        options.videoDuration = 4000;
        options.rangeStart = 0;
        options.rangeEnd = 10;
        m_store.setOptions(options);
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        // Results stay beside their sources: the temporary folder would send them to Downloads.
        const QString tmp = TestHome::path() + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        m_dir = TestHome::path() + QStringLiteral("/typed");
        QDir().mkpath(m_dir);
        ViewHarness::registerStore(&m_model);
        ViewHarness::registerStore(&m_drop);
        ViewHarness::registerStore(&m_store);
    }

    void cleanup() { QLocale::setDefault(m_locale); }

    void timeFieldKeepsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("field"); // 0 From, 1 To
        QTest::addColumn<QString>("keys");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("left"); // the text once the user clicks the other field
        QTest::newRow("minutes and seconds") << "en_US" << 1 << "0:08" << 8.0 << "0:08";
        QTest::newRow("plain seconds") << "en_US" << 1 << "8" << 8.0 << "0:08";
        QTest::newRow("hours") << "en_US" << 0 << "1:02:03" << 3723.0 << "62:03";
        QTest::newRow("minutes past sixty, as shown") << "en_US" << 0 << "62:03" << 3723.0 << "62:03";
        QTest::newRow("tenths") << "en_US" << 0 << "0:02.5" << 2.5 << "0:02.5";
        QTest::newRow("decimal comma") << "de_DE" << 0 << "1,5" << 1.5 << "0:01.5";
        QTest::newRow("decimal comma after minutes") << "de_DE" << 1 << "0:05,5" << 5.5 << "0:05.5";
        QTest::newRow("past the end") << "en_US" << 1 << "70:00" << 4000.0 << "66:40";
        QTest::newRow("not a time") << "en_US" << 1 << "abc" << 10.0 << "0:10";
    }
    void timeFieldKeepsWhatIsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QString, keys);
        QFETCH(double, stored);
        QFETCH(QString, left);
        QLocale::setDefault(QLocale(locale));
        longJob();
        const auto window = ViewHarness::show(QStringLiteral("Actions/FileActionPanel"), QSize(644, 210));
        QVERIFY(window);
        QList<QQuickItem*> fields;
        QTRY_COMPARE((fields = timeFields(window->contentItem())).size(), 2);
        QTRY_COMPARE(fields[1]->property("text").toString(), QStringLiteral("0:10"));

        QCOMPARE(typeInto(window.get(), fields[field], keys), prefixes(keys));
        QCOMPARE(field == 0 ? m_store.rangeStart() : m_store.rangeEnd(), stored);
        ViewHarness::click(window.get(), fields[1 - field]);
        QTRY_COMPARE(fields[field]->property("text").toString(), left);
        QCOMPARE(field == 0 ? m_store.rangeStart() : m_store.rangeEnd(), stored);
    }

    // Typed key by key, then Tab: the keys leave the field for the next control, which shows its
    // focus ring, and the field shows the value the job will use; a second Tab moves on again.
    void tabLeavesTheField_data()
    {
        QTest::addColumn<int>("field"); // 0 From, 1 To
        QTest::addColumn<QString>("keys");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("next"); // the object name of the control Tab lands on
        QTest::newRow("past the end") << 1 << "99" << 10.0 << "0:10"
                                      << "runKeys";
        QTest::newRow("below zero") << 0 << "-3" << 0.0 << "0:00"
                                    << "timeInput";
        QTest::newRow("spaces around") << 1 << " 0:04 " << 4.0 << "0:04"
                                       << "runKeys";
        QTest::newRow("not a time") << 0 << "x" << 2.0 << "0:02"
                                    << "timeInput";
    }
    void tabLeavesTheField()
    {
        QFETCH(int, field);
        QFETCH(QString, keys);
        QFETCH(double, stored);
        QFETCH(QString, left);
        QFETCH(QString, next);
        m_store.start(A::Trim, {m_dir + QStringLiteral("/ten.mp4")});
        m_store.waitForRuns();
        QCoreApplication::processEvents();
        FileActions::Options options = m_store.options();
        options.videoDuration = 10;
        options.rangeStart = 2;
        options.rangeEnd = 10;
        m_store.setOptions(options);
        const auto window = ViewHarness::show(QStringLiteral("Actions/FileActionPanel"), QSize(644, 210));
        QVERIFY(window);
        QList<QQuickItem*> fields;
        QTRY_COMPARE((fields = timeFields(window->contentItem())).size(), 2);
        QTRY_COMPARE(fields[1]->property("text").toString(), QStringLiteral("0:10"));

        QCOMPARE(typeInto(window.get(), fields[field], keys), prefixes(keys));
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QQuickItem* landed = window->activeFocusItem();
        QVERIFY(landed && landed != fields[field]);
        QCOMPARE(landed->objectName(), next);
        const auto ringShown = [](QQuickItem* control) {
            for (QQuickItem* at = control; at; at = at->parentItem())
                for (QQuickItem* child : at->childItems())
                    if (child->objectName().endsWith(QLatin1String("FocusRing")) && child->isVisible())
                        return true;
            return false;
        };
        QVERIFY2(ringShown(landed), "no focus ring where Tab landed");
        QTRY_COMPARE(fields[field]->property("text").toString(), left);
        QCOMPARE(field == 0 ? m_store.rangeStart() : m_store.rangeEnd(), stored);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(window->activeFocusItem() != landed);
    }

    // Typed, then Return: the file made is the range typed.
    void typedRangeIsTheRangeMade_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("from"); // empty: left as it is
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("made");
        QTest::addColumn<double>("seconds");
        QTest::newRow("trim") << int(A::Trim) << ""
                              << "0:08" << QString::fromUtf8("clip (0s–8s).mp4") << 8.0;
        QTest::newRow("gif") << int(A::Gif) << "0:02"
                             << "0:05"
                             << "clip.gif" << 3.0;
        QTest::newRow("trim audio") << int(A::TrimAudio) << "0:05"
                                    << "0:12" << QString::fromUtf8("song (5s–12s).m4a") << 7.0;
    }
    void typedRangeIsTheRangeMade()
    {
        QFETCH(int, action);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, made);
        QFETCH(double, seconds);
        const bool sound = action == int(A::TrimAudio);
        const QString source = m_dir + (sound ? QStringLiteral("/song.wav") : QStringLiteral("/clip.mp4"));
        if (!QFileInfo::exists(source))
            QVERIFY(sound ? ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=20", "-ac", "2", source})
                          : ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=10", "-f", "lavfi", "-i",
                                    "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                                    "-pix_fmt", "yuv420p", "-c:a", "aac", source}));
        QFile::remove(m_dir + QLatin1Char('/') + made);
        m_store.start(A(action), {source});
        QTRY_VERIFY(m_store.videoDuration() > 0);
        const auto window = ViewHarness::show(QStringLiteral("Actions/FileActionPanel"), QSize(644, 210));
        QVERIFY(window);
        QList<QQuickItem*> fields;
        QTRY_COMPARE((fields = timeFields(window->contentItem())).size(), 2);
        const QStringList seenFrom = from.isEmpty() ? QStringList() : typeInto(window.get(), fields[0], from);
        const QStringList seenTo = typeInto(window.get(), fields[1], to);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_store.phase() != FileActions::Phase::Running, 60000);
        QCOMPARE(m_store.phase(), FileActions::Phase::Done);
        QCOMPARE(m_store.results().size(), 1);
        QCOMPARE(QFileInfo(m_store.results().front()).fileName(), made);
        const QString out = m_store.results().front();
        double length = 0;
        if (action == int(A::Gif)) {
            const QList<int> delays = MediaProbe::gifDelays(out);
            for (const int d : delays)
                length += d / 100.0;
        } else {
            length = MediaProbe::read(out).duration;
        }
        QVERIFY2(qAbs(length - seconds) < 0.15, qPrintable(QStringLiteral("%1 s long").arg(length)));
        QCOMPARE(seenFrom, prefixes(from));
        QCOMPARE(seenTo, prefixes(to));
    }
};

HALVANE_TEST_GUI_MAIN(TestTypedFields)
#include "tst_typedfields.moc"
