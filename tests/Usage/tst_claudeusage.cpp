// Claude Code token totals from fixture transcripts, with an injected clock and time zone.
#include "UsageFixture.h"

#include "Usage/UsageWorker.h"

using namespace UsageFixture;

// Writes small transcripts into a fixture home, runs UsageWorker::computeClaude() on them and
// compares the block, day and week totals with sums worked out by hand. Each test places records
// by local time, token count, message id and request id, then sets m_now, which the worker's clock
// reads. Tests that build a fresh worker check one full read; those that keep a worker over
// several calls check what it remembers between passes. m_zone and m_now are shared by the tests
// and outlive each of them, so a test has to set m_now before it computes.
class TestClaudeUsage : public QObject {
    Q_OBJECT

    QTimeZone m_zone{"Europe/Berlin"};
    QDateTime m_now;

    // Offsets move the calendar date and keep the wall-clock time. The zone is read at each call,
    // so block() has to set m_zone before it builds its records.
    QDateTime local(const QString& hhmm, int dayOffset = 0) const
    {
        return QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime::fromString(hhmm, "hh:mm"), m_zone);
    }

    // Takes the zone apart from m_zone, so a test can run the worker elsewhere while local() keeps
    // its own zone.
    std::unique_ptr<UsageWorker> worker(const QTimeZone& zone)
    {
        // The lambda reads m_now when the worker asks for the time, not when it is built, so a
        // test can move the clock under a living worker.
        return std::make_unique<UsageWorker>([this] { return m_now; }, zone);
    }
    std::unique_ptr<UsageWorker> worker() { return worker(m_zone); }

    QString transcript(const QString& name = "a.jsonl") const { return claudeProjects() + "/-home-me-app/" + name; }

private slots:
    void init()
    {
        reset();
        // everyConfigFolder() sets this variable for the whole process, and the caller's
        // environment may hold it too; left set, it would add another folder to the totals.
        qunsetenv("CLAUDE_CONFIG_DIR");
    }

    void block_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("records"); // local times of records of 1, 10, 100… tokens
        QTest::addColumn<QString>("seenAt");
        QTest::addColumn<qint64>("blockTokens");
        QTest::addColumn<QString>("blockEnds"); // local time, empty: no active block

        // With 1, 10 and 100 tokens, the digits of a sum show which records were counted: 111
        // means all three.
        const QStringList three{"09:10", "10:30", "13:50"};
        QTest::newRow("three records, one block") << "Europe/Berlin" << three << "13:55" << qint64(111) << "14:00";
        QTest::newRow("block over") << "Europe/Berlin" << three << "14:20" << qint64(0) << "";
        // The block of 09:10 runs from 09:00 up to but not including 14:00, so the fourth record,
        // of 1000 tokens, stands alone in a block of 14:00 to 19:00.
        QTest::newRow("exactly start + 5 h opens a new block")
            << "Europe/Berlin" << (three + QStringList{"14:00"}) << "14:20" << qint64(1000) << "19:00";
        // The end is five hours after 11:00, not after the record itself, which would give 16:45.
        QTest::newRow("single record floored to its hour")
            << "Europe/Berlin" << QStringList{"11:45"} << "12:30" << qint64(1) << "16:00";
        QTest::newRow("a 5-hour gap ends the block")
            << "Europe/Berlin" << QStringList{"09:10", "14:10"} << "14:30" << qint64(10) << "19:00";
        // Kolkata is 5:30 ahead of UTC. Flooring 09:10 to a UTC hour would start the block at
        // 08:30 and end it at 13:30, losing the record of 13:55; flooring to the local hour gives
        // 09:00 to 14:00 and 1 + 10 tokens.
        QTest::newRow("local hour in a half-hour zone")
            << "Asia/Kolkata" << QStringList{"09:10", "13:55"} << "13:58" << qint64(11) << "14:00";
        QTest::newRow("no records") << "Europe/Berlin" << QStringList{} << "12:00" << qint64(0) << "";
    }

    void block()
    {
        QFETCH(QString, zone);
        QFETCH(QStringList, records);
        QFETCH(QString, seenAt);
        QFETCH(qint64, blockTokens);
        QFETCH(QString, blockEnds);
        // The zone stays set after the row. The last row leaves Berlin in place, the zone that the
        // later tests' times are written for.
        m_zone = QTimeZone(zone.toUtf8());
        qint64 tokens = 1;
        for (const QString& at : records) {
            // Ids made from the time keep the records distinct, so none replaces another as a
            // copy.
            append(transcript(), claudeLine(local(at), tokens, "msg_" + at, "req_" + at));
            tokens *= 10;
        }
        // Matters for the row without records: it tests an empty projects folder, while
        // noProjectsFolder() tests a missing one.
        QDir().mkpath(claudeProjects());
        m_now = local(seenAt);
        const ClaudeUsage usage = worker()->computeClaude();
        QCOMPARE(usage.blockTokens, blockTokens);
        QCOMPARE(usage.blockEnds.has_value(), !blockEnds.isEmpty());
        if (usage.blockEnds)
            QCOMPARE(*usage.blockEnds, local(blockEnds));
        // Depends on records being there, not on an active block: "block over" expects 0 block
        // tokens and still found.
        QCOMPARE(usage.found, !records.isEmpty());
    }

    void todayWeekAndTopModel()
    {
        append(transcript(), claudeLine(local("23:30", -1), 5000, "m1", "r1", "claude-sonnet-4-5"));
        // The largest single record today is opus with 300, but the two haiku ones add up to 400,
        // so the top model has to come from sums per model.
        append(transcript(), claudeLine(local("08:00"), 300, "m2", "r2", "claude-opus-4-1"));
        append(transcript(), claudeLine(local("09:00"), 200, "m3", "r3", "claude-haiku-4-5"));
        append(transcript(), claudeLine(local("09:30"), 200, "m4", "r4", "claude-haiku-4-5"));
        append(transcript(), claudeLine(local("10:00", -6), 7, "m5", "r5"));
        // Lies exactly 7 days before m_now, so it also checks that the week leaves out its own
        // lower edge.
        append(transcript(), claudeLine(local("10:00", -7), 70, "m6", "r6")); // older than 7 days, kept 8
        append(transcript(), claudeLine(local("10:00", -9), 700, "m7", "r7")); // older than 8 days
        m_now = local("10:00");
        const ClaudeUsage usage = worker()->computeClaude();
        QVERIFY(usage.found);
        QCOMPARE(usage.todayTokens, 700);
        QCOMPARE(usage.todayMessages, 3);
        QCOMPARE(usage.weekTokens, 5000 + 700 + 7);
        // The expected name has lost the "claude-" prefix of the logged model.
        QCOMPARE(usage.topModel, QStringLiteral("haiku-4-5")); // yesterday's big sonnet day doesn't count
    }

    // Days and hours where the clocks change at midnight: in Santiago the 6th of September 2026
    // starts at 01:00 (midnight is skipped), so a record of 23:30 the night before is not
    // today's; in Havana 00:00–01:00 of the 1st of November is shown twice, and a record in the
    // first of them is today's and opens a block at the first 00:00.
    void clockChangesAtMidnight_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("record"); // UTC
        QTest::addColumn<QDateTime>("seenAt");
        QTest::addColumn<qint64>("todayTokens");
        QTest::addColumn<QDateTime>("blockEnds");
        // The rows are in UTC because a local time would be ambiguous in the repeated hour and
        // would not exist in the skipped one.
        const auto utc = [](int month, int day, int h, int m) { return QDateTime(QDate(2026, month, day), QTime(h, m), Qt::UTC); };
        // 03:30 UTC is 23:30 on the 5th and 04:20 UTC is 01:20 on the 6th. The block starts at
        // 23:00 local, 03:00 UTC, and ends five elapsed hours later, whatever the clock shows.
        QTest::newRow("skipped midnight, the night before") << "America/Santiago" << utc(9, 6, 3, 30) << utc(9, 6, 4, 20) << qint64(0) << utc(9, 6, 8, 0);
        QTest::newRow("skipped midnight, the day's first hour") << "America/Santiago" << utc(9, 6, 4, 10) << utc(9, 6, 4, 20) << qint64(7) << utc(9, 6, 9, 0);
        // This record and the next row's both read 00:40 in Havana. Only the UTC offset tells them
        // apart, and losing it while flooring to the hour would move one block's end by an hour.
        QTest::newRow("repeated midnight, the first hour") << "America/Havana" << utc(11, 1, 4, 40) << utc(11, 1, 4, 50) << qint64(7) << utc(11, 1, 9, 0);
        QTest::newRow("repeated midnight, the second hour") << "America/Havana" << utc(11, 1, 5, 40) << utc(11, 1, 5, 50) << qint64(7) << utc(11, 1, 10, 0);
    }

    void clockChangesAtMidnight()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, record);
        QFETCH(QDateTime, seenAt);
        QFETCH(qint64, todayTokens);
        QFETCH(QDateTime, blockEnds);
        append(transcript(), claudeLine(record, 7, "msg", "req"));
        m_now = seenAt;
        const ClaudeUsage usage = worker(QTimeZone(zone.toUtf8()))->computeClaude();
        QCOMPARE(usage.todayTokens, todayTokens);
        // Holds in each row, even where today's total is 0: a block carries on over midnight.
        QCOMPARE(usage.blockTokens, 7);
        QVERIFY(usage.blockEnds);
        // QDateTime compares instants, so the UTC expectation matches whatever zone the worker's
        // result is in.
        QCOMPARE(*usage.blockEnds, blockEnds);
    }

    void noRecordTodayHasNoTopModel()
    {
        append(transcript(), claudeLine(local("20:00", -1), 100, "m1", "r1"));
        m_now = local("10:00");
        const ClaudeUsage usage = worker()->computeClaude();
        QCOMPARE(usage.weekTokens, 100);
        QCOMPARE(usage.todayMessages, 0);
        QVERIFY(!usage.topModel);
    }

    // The same response logged twice (here in two files) counts once; the copy read last wins.
    void duplicatesKeyedByMessageAndRequest()
    {
        append(transcript("a.jsonl"), claudeLine(local("09:00"), 100, "msg_1", "req_1"));
        append(transcript("a.jsonl"), claudeLine(local("09:01"), 100, "msg_1", "req_2")); // another request
        // The last copy read has 150 tokens whichever file is read first, so the total doesn't
        // hang on file order: 150 for req_1 plus 100 for req_2.
        append(transcript("a.jsonl"), claudeLine(local("09:02"), 150, "msg_1", "req_1"));
        append(transcript("b.jsonl"), claudeLine(local("09:02"), 150, "msg_1", "req_1")); // a copy elsewhere
        m_now = local("10:00");
        // The worker is kept so that the third copy meets a response stored by an earlier pass:
        // 400 + 100 = 500.
        auto w = worker();
        ClaudeUsage usage = w->computeClaude();
        QCOMPARE(usage.todayMessages, 2);
        QCOMPARE(usage.todayTokens, 250);
        // Appended later, a third copy replaces the stored one again.
        append(transcript("a.jsonl"), claudeLine(local("09:03"), 400, "msg_1", "req_1"));
        usage = w->computeClaude();
        QCOMPARE(usage.todayMessages, 2);
        QCOMPARE(usage.todayTokens, 500);
    }

    void skippedLines()
    {
        // The altered lines start as well-formed ones, so each is off in one respect only.
        QJsonObject zero = QJsonDocument::fromJson(claudeLine(local("09:00"), 0, "z")).object();
        QJsonObject noTime = QJsonDocument::fromJson(claudeLine(local("09:00"), 5, "t")).object();
        noTime.remove("timestamp");
        QJsonObject user = QJsonDocument::fromJson(claudeLine(local("09:00"), 5, "u")).object();
        user["type"] = "user";
        QJsonObject textUsage = QJsonDocument::fromJson(claudeLine(local("09:00"), 5, "s")).object();
        textUsage["message"] = QJsonObject{{"usage", "lots"}};
        QJsonObject fraction = QJsonDocument::fromJson(claudeLine(local("09:00"), 0, "f")).object();
        QJsonObject message = fraction["message"].toObject();
        // 2.9 counts as 2 and the text "7" as nothing, so the line is kept with 2 tokens.
        message["usage"] = QJsonObject{{"input_tokens", 2.9}, {"output_tokens", "7"}};
        // toObject() returned a copy, so the changed message has to be put back.
        fraction["message"] = message;
        // The hand-written lines all contain the word "usage", so a plain text search can't turn
        // them away; their structure has to. The attachment's 08:00 UTC is 09:00 in Berlin, so it
        // would show in today's total if it counted.
        appendLines(transcript(),
                    {json(zero), json(noTime), json(user), json(textUsage), "{\"usage\": broken",
                     R"({"type":"attachment","timestamp":"2026-03-10T08:00:00Z","usage":{"input_tokens":9}})",
                     R"({"type":"queue-operation","operation":"enqueue","content":"usage"})",
                     R"({"type":"system","subtype":"api-request","message":{"usage":{"input_tokens":9}}})",
                     R"(["usage"])", json(fraction), claudeLine(local("09:30"), 10, "ok")});
        m_now = local("10:00");
        const ClaudeUsage usage = worker()->computeClaude();
        QCOMPARE(usage.todayMessages, 2); // the fraction line (2 tokens) and the good one
        QCOMPARE(usage.todayTokens, 12);
    }

    void incrementalRefresh()
    {
        append(transcript(), claudeLine(local("09:00"), 100, "m1", "r1"));
        m_now = local("10:00");
        auto w = worker();
        QCOMPARE(w->computeClaude().todayTokens, 100);
        QCOMPARE(w->computeClaude().todayTokens, 100); // nothing new: nothing counted twice
        append(transcript(), claudeLine(local("09:30"), 20, "m2", "r2"));
        QCOMPARE(w->computeClaude().todayTokens, 120);
        // A day later the records are still kept but no longer today's.
        m_now = local("10:00", 1);
        // No file has changed since the last pass, yet today's total has to drop: it depends on
        // the clock as well as on new lines.
        const ClaudeUsage next = w->computeClaude();
        QCOMPARE(next.todayTokens, 0);
        QCOMPARE(next.weekTokens, 120);
    }

    // A refresh with a few later records among many stored ones: a later copy replaces the
    // stored response, responses that left the 8 days no longer hold their keys, and every other
    // stored response is still found by its key.
    void refreshAmongManyRecords()
    {
        QList<QByteArray> lines;
        // These run from 00:00:00 to 00:33:10 yesterday, early enough to be past the 8 days once
        // the clock is moved to 00:50 a week later.
        for (int i = 0; i < 200; ++i)
            lines.append(claudeLine(local("00:00", -1).addSecs(i * 10), 1000, QString("a%1").arg(i), "r"));
        for (int i = 0; i < 2000; ++i) // 00:00 to 08:20, 15 s apart
            lines.append(claudeLine(local("00:00").addSecs(i * 15), 10, QString("b%1").arg(i), "r"));
        appendLines(transcript("a.jsonl"), lines);
        m_now = local("10:00");
        auto w = worker();
        ClaudeUsage usage = w->computeClaude();
        QCOMPARE(usage.todayMessages, 2000);
        QCOMPARE(usage.todayTokens, 20000);

        // "b5" goes from 10 to 100 tokens and "c" adds 7: 20000 + 90 + 7 = 20097, with one message
        // more.
        appendLines(transcript("b.jsonl"), {claudeLine(local("09:59"), 100, "b5", "r"), claudeLine(local("09:59"), 7, "c", "r")});
        usage = w->computeClaude();
        QCOMPARE(usage.todayMessages, 2001);
        QCOMPARE(usage.todayTokens, 20097);

        // A week on, the "a" responses leave the 8 days; then a copy of one counts anew and the
        // copies of 400 stored responses replace them.
        m_now = local("00:50", 7);
        appendLines(transcript("b.jsonl"), {claudeLine(local("00:30", 7), 1, "d", "r")});
        // This pass has to come before the copy of "a3" is written, so that the "a" responses are
        // dropped first.
        QCOMPARE(w->computeClaude().todayTokens, 1);
        QList<QByteArray> copies{claudeLine(local("00:40", 7), 1, "a3", "r")};
        for (int i = 1000; i < 1400; ++i)
            copies.append(claudeLine(local("00:40", 7), 1, QString("b%1").arg(i), "r"));
        appendLines(transcript("b.jsonl"), copies);
        usage = w->computeClaude();
        // "d", "a3" and the 400 copies, 1 token each.
        QCOMPARE(usage.todayMessages, 402);
        QCOMPARE(usage.todayTokens, 402);
        // The week starts at 00:50 a week before: "b201" on, without the 400 replaced; then the
        // copy of "b5", "c" and today's.
        QCOMPARE(usage.weekTokens, (1799 - 400) * 10 + 107 + 402);
    }

    // Passes after a change to the transcripts read what changed and nothing twice; a pass with no
    // change keeps the totals it had. Records of a removed or shortened transcript stay.
    void refreshAfterChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("todayTokens");
        QTest::addColumn<qint64>("todayMessages");
        // The starting total is 100 + 20 + 3 = 123 in three messages; the other rows build on it.
        QTest::newRow("nothing") << "nothing" << qint64(123) << qint64(3);
        QTest::newRow("appended") << "appended" << qint64(1123) << qint64(4);
        // The copy replaces the 20 tokens of "m2": 100 + 1000 + 3, still three messages.
        QTest::newRow("a copy appended") << "copy" << qint64(1103) << qint64(3);
        QTest::newRow("truncated, then appended") << "truncated" << qint64(5123) << qint64(4);
        QTest::newRow("replaced by a shorter one") << "replaced" << qint64(130) << qint64(4);
        QTest::newRow("removed") << "removed" << qint64(123) << qint64(3);
        QTest::newRow("new transcript in a new project") << "new" << qint64(50123) << qint64(4);
        QTest::newRow("an unfinished line finished") << "finished" << qint64(623) << qint64(4);
    }

    void refreshAfterChange()
    {
        QFETCH(QString, change);
        QFETCH(qint64, todayTokens);
        QFETCH(qint64, todayMessages);
        appendLines(transcript("a.jsonl"),
                    {claudeLine(local("09:00"), 100, "m1", "r1"), claudeLine(local("09:10"), 20, "m2", "r2")});
        appendLines(transcript("b.jsonl"), {claudeLine(local("09:20"), 3, "m3", "r3")});
        m_now = local("10:00");
        auto w = worker();
        QCOMPARE(w->computeClaude().todayTokens, 123);
        if (change == "finished") {
            QFile file(transcript("b.jsonl"));
            QVERIFY(file.open(QIODevice::Append));
            // Leaves the line without its last 4 bytes and its newline. The pass in between must
            // not step past this part, or the rest would be read as a broken line.
            file.write(claudeLine(local("09:30"), 500, "m9", "r9").chopped(4));
            // Closing flushes the bytes to disk before the worker reads; the second write is
            // flushed when file goes out of scope.
            file.close();
            QCOMPARE(w->computeClaude().todayTokens, 123); // not a line yet
            QVERIFY(file.open(QIODevice::Append));
            file.write(claudeLine(local("09:30"), 500, "m9", "r9").right(4) + "\n");
        } else if (change == "appended") {
            append(transcript("a.jsonl"), claudeLine(local("09:30"), 1000, "m4", "r4"));
        } else if (change == "copy") {
            // "m2" was first logged in a.jsonl, so the key has to hold across files.
            append(transcript("b.jsonl"), claudeLine(local("09:40"), 1000, "m2", "r2"));
        } else if (change == "truncated") {
            // The extra byte keeps the newline, leaving "m1" as one complete line and cutting "m2"
            // away.
            QVERIFY(QFile::resize(transcript("a.jsonl"), claudeLine(local("09:00"), 100, "m1", "r1").size() + 1));
            QCOMPARE(w->computeClaude().todayTokens, 123); // read again from the start; its records stay
            append(transcript("a.jsonl"), claudeLine(local("09:30"), 5000, "m5", "r5"));
        } else if (change == "replaced") {
            const QString temporary = transcript(".a.jsonl.tmp");
            append(temporary, claudeLine(local("09:30"), 7, "m6", "r6"));
            // QFile::rename() doesn't overwrite an existing file, so the old transcript has to go
            // first.
            QVERIFY(QFile::remove(transcript("a.jsonl")));
            QVERIFY(QFile::rename(temporary, transcript("a.jsonl")));
        } else if (change == "removed") {
            QVERIFY(QFile::remove(transcript("b.jsonl")));
        } else if (change == "new") {
            append(claudeProjects() + "/-home-me-other/sub/c.jsonl", claudeLine(local("09:50"), 50000, "m7", "r7"));
        }
        // The second pass finds nothing changed and must repeat the totals, neither adding the
        // change again nor losing it.
        for (int pass = 0; pass < 2; ++pass) {
            const ClaudeUsage usage = w->computeClaude();
            QCOMPARE(usage.todayTokens, todayTokens);
            QCOMPARE(usage.todayMessages, todayMessages);
        }
    }

    void whichFilesAreRead()
    {
        const QString root = claudeProjects();
        append(root + "/p/new.jsonl", claudeLine(local("09:00"), 1, "a"));
        append(root + "/p/.hidden.jsonl", claudeLine(local("09:00"), 10, "b"));
        append(root + "/.cache/x.jsonl", claudeLine(local("09:00"), 100, "c"));
        append(root + "/p/notes.JSONL", claudeLine(local("09:00"), 1000, "d"));
        append(root + "/p/old.jsonl", claudeLine(local("09:00"), 10000, "e"));
        // Uses the real clock because the files just written carry real modification times, which
        // files() compares with the time it is given.
        m_now = QDateTime::currentDateTimeUtc();
        QFile old(root + "/p/old.jsonl");
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Nine days is past the 8 kept. Set after the last write, as writing again would renew the
        // time.
        QVERIFY(old.setFileTime(m_now.addDays(-9), QFileDevice::FileModificationTime));
        old.close();
        QCOMPARE(UsageWorker::files(root, UsageWorker::keepSeconds, m_now), QStringList{root + "/p/new.jsonl"});
    }

    void everyConfigFolder()
    {
        const QString other = TestHome::path() + "/work-claude";
        qputenv("CLAUDE_CONFIG_DIR", QFile::encodeName(other));
        append(other + "/projects/p/a.jsonl", claudeLine(local("09:00"), 1, "a", "1"));
        append(transcript(), claudeLine(local("09:00"), 10, "b", "2"));
        append(TestHome::path() + "/.config/claude/projects/p/a.jsonl", claudeLine(local("09:00"), 100, "c", "3"));
        m_now = local("10:00");
        // 1 + 10 + 100: each of the three folders is read, and read once. The variable adds a
        // folder rather than replacing the others.
        QCOMPARE(worker()->computeClaude().todayTokens, 111);
        QDir(other).removeRecursively();
    }

    void noProjectsFolder()
    {
        m_now = local("10:00");
        // Compares the whole result with a default one, so a missing folder leaves every compared
        // field at its default.
        QCOMPARE(worker()->computeClaude(), ClaudeUsage{});
    }
};

HALVANE_TEST_MAIN(TestClaudeUsage)
#include "tst_claudeusage.moc"
