#pragma once

// What the walk's lists and shelf hold, made as a user makes it: the home seeded before the app
// starts, and the rows a control took away put back.

#include "WalkReach.h"

namespace {

class WalkStock : public WalkReach {
protected:
    // The files parked on the shelf.
    static QStringList shelved()
    {
        QStringList out{QDir::homePath() + QStringLiteral("/Documents/walk plan.txt")};
        for (const auto& [fixture, name] : kShelfFixtures)
            out << QDir::homePath() + QStringLiteral("/Documents/") + QLatin1String(name);
        // A second text file of the first one's name, in another folder: a tile's Remove or Show
        // in Files that goes by the name takes the wrong one.
        out << QDir::homePath() + QStringLiteral("/Desktop/walk plan.txt");
        return out;
    }

    // The files the Actions pill is walked on: two pictures, the second wider than the widths a
    // resize or a compression limits a picture to.
    static QStringList pillFiles()
    {
        return {shelved().at(1), QDir::homePath() + QStringLiteral("/Documents/walk banner.png")};
    }

    // What the shelved files hold, so a file action that writes over its source shows.
    static QHash<QString, QByteArray> sourceHashes()
    {
        QHash<QString, QByteArray> out;
        for (const QString& file : shelved() + pillFiles()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                out.insert(file, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
        return out;
    }

    // Runs `brask <words>` as a user does in a terminal.
    static bool brask(const QStringList& words)
    {
        QProcess brask;
        brask.start(TestPaths::binary(), QStringList{QStringLiteral("brask")} + words);
        return brask.waitForFinished(20000) && brask.exitCode() == 0;
    }

    // Adds the rows of a store's list the walk acts on (as a user adds them, or for the agents
    // as their hooks do); true once the store, read back, holds what was added. The walk calls it
    // again for a control gone with what an earlier one took away.
    bool stock(const QString& store)
    {
        const QString before = stores().value(store).toString();
        // Only the rows missing: each list holds three, so a row's Delete is walked with a row
        // above it and one below.
        QJsonArray rows = values().value(store).toArray();
        const QList<Seed>& seeds = store == QLatin1String("later") ? kLaterSeeds : store == QLatin1String("reminders") ? kReminderSeeds
                                                                                                                       : kClipSeeds;
        // A seed is missing while fewer rows show it than there are seeds of its text up to it
        // (the twin notes share theirs). A clip shows its text exactly, a note or a reminder its
        // marker.
        const auto missing = [&](qsizetype at) {
            const Seed& seed = seeds.at(at);
            const auto shows = [&](const QJsonValue& row) {
                const QJsonObject o = row.toObject();
                if (store == QLatin1String("clipboard"))
                    return o.value(QStringLiteral("text")).toString() == QString::fromUtf8(seed.text);
                return (o.value(QStringLiteral("title")).toString() + QLatin1Char('\n') + o.value(QStringLiteral("text")).toString())
                    .contains(QLatin1String(seed.marker), Qt::CaseInsensitive);
            };
            const auto same = [&](const Seed& s) { return qstrcmp(s.text, seed.text) == 0; };
            return std::count_if(rows.begin(), rows.end(), shows) < std::count_if(seeds.begin(), seeds.begin() + at + 1, same);
        };
        if (store == QLatin1String("later")) {
            for (qsizetype i = 0; i < seeds.size(); ++i)
                if (missing(i))
                    brask({QStringLiteral("later"), QStringLiteral("add"), QString::fromUtf8(seeds.at(i).text)});
        } else if (store == QLatin1String("reminders")) {
            for (qsizetype i = 0; i < seeds.size(); ++i)
                if (missing(i))
                    brask({QStringLiteral("remind"), QString::fromUtf8(seeds.at(i).text)});
        } else if (store == QLatin1String("clipboard")) {
            // Clips copied in another program, each taken in before the next.
            for (qsizetype i = 0; i < seeds.size(); ++i) {
                if (!missing(i))
                    continue;
                const QString was = stores().value(store).toString();
                m_clips.emplace_back(std::make_unique<QProcess>());
                m_clips.back()->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
                if (!m_clips.back()->waitForStarted())
                    return false;
                m_clips.back()->write(seeds.at(i).text);
                m_clips.back()->closeWriteChannel();
                (void)QTest::qWaitFor([&] { return stores().value(store).toString() != was; }, 10000);
            }
        } else if (store == QLatin1String("shelf")) {
            for (const QString& file : shelved())
                m_app.ask("shelve " + file.toUtf8());
        } else if (store == QLatin1String("agents")) {
            seedClaudeApproval();
            seedCodexApproval();
        } else {
            return false;
        }
        // Every row added, not only the first: a row still coming in would be counted as the
        // effect of the next control walked.
        const bool listed = store == QLatin1String("later") || store == QLatin1String("reminders") || store == QLatin1String("clipboard");
        return QTest::qWaitFor(
            [&] {
                if (stores().value(store).toString() == before)
                    return false;
                rows = values().value(store).toArray();
                for (qsizetype i = 0; listed && i < seeds.size(); ++i)
                    if (missing(i))
                        return false;
                return true;
            },
            10000);
    }

    // Puts back the rows of the area's list, when what takes them away was walked.
    bool restock(const Area& area)
    {
        // Only what was taken away: a row gone for another reason (moved, scrolled) isn't one to
        // add again, and more rows would be more to walk.
        const auto size = [&] { return stores().value(QStringLiteral("sizes")).toObject().value(area.key).toInt(-1); };
        // The tab bar's Hide Tab takes a tab away: shown again as the settings show one.
        if (area.kind == Area::Chrome) {
            const auto hidden = [&] { return stores().value(QStringLiteral("sizes")).toObject().value(QStringLiteral("hiddenTabs")).toInt(); };
            if (hidden() == 0)
                return false;
            m_app.ask("showTabs");
            m_putBack = true;
            const bool shown = QTest::qWaitFor([&] { return hidden() == 0; }, 5000);
            checkLog(QStringLiteral("showing the hidden tabs again"));
            return shown;
        }
        if (area.kind != Area::Tab || size() < 0 || size() >= m_stocked)
            return false;
        bool stocked = false;
        for (int i = 0; i < 3 && size() < m_stocked; ++i)
            stocked = stock(area.key);
        m_putBack = true;
        if (m_trace)
            std::printf("  put back the rows of %s\n", qPrintable(area.key));
        checkLog(QStringLiteral("putting back the rows of ") + area.key);
        return stocked;
    }

    // A Codex session waiting for approval, as its hook drops the event into the spool.
    static void seedCodexApproval()
    {
        QVERIFY(!SpoolFixture::write({{"agent", "codex"},
                                      {"payload", QJsonObject{{"type", "exec-approval-request"}, {"thread-id", "walk-codex"}, {"cwd", QDir::homePath() + QStringLiteral("/walk-codex")}, {"message", "Run make in walk-codex"}}}},
                                     QDateTime::currentDateTimeUtc(), 4243)
                     .isEmpty());
    }

    // A Claude Code session waiting for approval of a command, as its hook drops the request.
    static void seedClaudeApproval()
    {
        QVERIFY(!SpoolFixture::write(SpoolFixture::claude({{"session_id", "walk-claude"},
                                                           {"hook_event_name", "PermissionRequest"},
                                                           {"tool_name", "Bash"},
                                                           {"tool_input", QJsonObject{{"command", "make walk"}}},
                                                           {"cwd", QDir::homePath() + QStringLiteral("/walk-claude")}}),
                                     QDateTime::currentDateTimeUtc(), 4242)
                     .isEmpty());
    }

    // What the tabs read from HOME as the app's stores read it, so each has something to act on:
    // a text file and a video parked on the shelf, a meeting with a link later today in a
    // calendar, and the agents' requests in the spool. (The player is on the session bus, the
    // note, reminder and clips come in as a user adds them.)
    static void seedHome()
    {
        const QString home = QDir::homePath();
        QDir().mkpath(home + QStringLiteral("/Pictures/Screenshots"));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        const QString parked = shelved().at(0);
        QVERIFY(AtomicFile::write(parked, "a file parked on the shelf\n"));
        QDir().mkpath(home + QStringLiteral("/Desktop"));
        QVERIFY(AtomicFile::write(shelved().last(), "another plan of the same name\n"));
        // A file of each kind the file actions take, each small enough for a run in a moment.
        for (qsizetype i = 0; i < kShelfFixtures.size(); ++i) {
            QFile::remove(shelved().at(i + 1));
            QVERIFY(QFile::copy(TestPaths::fixture(kShelfFixtures.at(i).first), shelved().at(i + 1)));
            QVERIFY(QFile::setPermissions(shelved().at(i + 1), QFile::ReadOwner | QFile::WriteOwner));
        }
        QFile::remove(pillFiles().at(1));
        QVERIFY(QFile::copy(TestPaths::fixture("/walker/banner.png"), pillFiles().at(1)));
        QVERIFY(QFile::setPermissions(pillFiles().at(1), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(ProbedDesktop::writeSettings({{"peekOnApproval", false}, {"shelfFiles", QJsonArray::fromStringList(shelved())}}));
        // A code editor of the walk's own, the first that "Open in Editor" looks for, so the walk
        // starts none of the machine's: it notes in HOME what it was asked to open.
        const QString editor = home + QStringLiteral("/.walk-editor");
        QVERIFY(AtomicFile::write(editor, "#!/bin/sh\necho \"$@\" >> \"$HOME/opened-in-editor\"\n"));
        QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(apps);
        QVERIFY(AtomicFile::write(apps + QStringLiteral("/cursor.desktop"),
                                  "[Desktop Entry]\nType=Application\nName=Walk Editor\nExec=" + editor.toUtf8() + " %F\n"));
        const QString calendar = home + QStringLiteral("/.halvane/calendars/walk");
        QDir().mkpath(calendar);
        QVERIFY(AtomicFile::write(calendar + QStringLiteral("/displayname"), "Walk\n"));
        const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8(); };
        const QDateTime start = QDateTime::currentDateTime().addSecs(20 * 60);
        QVERIFY(AtomicFile::write(calendar + QStringLiteral("/walk-standup.ics"),
                                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//walk//EN\r\nBEGIN:VEVENT\r\n"
                                  "UID:walk-standup\r\nDTSTAMP:"
                                      + stamp(start) + "\r\nDTSTART:" + stamp(start)
                                      + "\r\nDTEND:" + stamp(start.addSecs(3600))
                                      + "\r\nSUMMARY:Walk stand-up\r\nURL:https://meet.google.com/walk-abcd-efg\r\n"
                                        "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    }
};

} // namespace
