#pragma once

// A file action's job run as a user runs it: its options picked in its panel before its Run, and
// the files it made judged by the values picked (JobJudges.h); and the Actions pill walked.

#include "WalkStock.h"

namespace {

class WalkJobs : public WalkStock {
protected:
    // Types the text key by key, its stops and commas too, each key taken before the next.
    void typeText(const QString& text)
    {
        for (const QChar c : text) {
            const QJsonObject before = m_app.input();
            if (c == QLatin1Char('.'))
                m_hand->key(QStringLiteral("period"));
            else if (c == QLatin1Char(','))
                m_hand->key(QStringLiteral("comma"));
            else
                m_hand->type(QString(c));
            (void)m_app.took(before, "keys", 1, kTakeMs);
        }
    }

    // Sets one option of the open job as a user does, and waits until the job holds it. What the
    // report calls the step (` › "25%"`); a fault says so when the job doesn't take it.
    QString pickOption(const Pick& pick, const QString& label)
    {
        // Read where the panel has come to rest: a choice just made shows others (a mode's
        // values) that move the row's segments.
        (void)restingControls();
        const QJsonObject start = job();
        std::optional<Control> control;
        (void)QTest::qWaitFor(
            [&] {
                QList<Control> found;
                for (const Control& c : controls()) {
                    const QString last = c.path.section(QLatin1Char('/'), -1);
                    const bool fits = pick.kind == Pick::Segment ? last == QStringLiteral("segment_") + pick.control
                        : pick.kind == Pick::OtherFormat
                        ? last.startsWith(QLatin1String("segment_")) && !c.chosen && kFormats.contains(last.mid(8)) && last != QLatin1String("segment_HEIC")
                        : pick.kind == Pick::Later ? c.path.endsWith(pick.control)
                                                   : c.kind == (pick.kind == Pick::Field ? QLatin1String("field") : QLatin1String("slider")) && c.path.contains(pick.control);
                    if (fits && c.at)
                        found << c;
                }
                std::sort(found.begin(), found.end(), [](const Control& a, const Control& b) { return a.rect.x() < b.rect.x(); });
                if (found.size() > pick.nth)
                    control = found.at(pick.nth);
                return control.has_value();
            },
            3000);
        const QString text = pick.value.isDouble() ? QString::number(pick.value.toDouble()) : pick.value.toString();
        QString step = pick.kind == Pick::Segment ? QStringLiteral(" › \"%1\"").arg(pick.control)
            : pick.kind == Pick::OtherFormat      ? QStringLiteral(" › a format other than the one offered")
            : pick.kind == Pick::Field            ? QStringLiteral(" › \"%1\": typed \"%2\"").arg(pick.name, text)
            : pick.kind == Pick::Slider           ? QStringLiteral(" › the \"%1\" slider").arg(pick.name)
                                                  : QStringLiteral(" › the first file's arrow later");
        if (!control) {
            fault(label + step + QStringLiteral(": not shown where a press reaches it"));
            return step;
        }
        restAt(control->at->x(), control->at->y());
        QJsonValue wanted = pick.value;
        if (pick.kind == Pick::Slider) {
            m_hand->click(control->rect.x() + int(control->rect.width() * pick.at), control->at->y());
        } else if (pick.kind == Pick::Field) {
            clickTaken(control->at->x(), control->at->y());
            (void)atRest();
            const QJsonObject before = m_app.input();
            m_hand->key(QStringLiteral("ctrl+a"));
            (void)m_app.took(before, "keys", 1, kTakeMs);
            typeText(text);
        } else {
            m_hand->click(control->at->x(), control->at->y());
        }
        if (pick.kind == Pick::OtherFormat) {
            wanted = control->path.section(QStringLiteral("/segment_"), 1);
            step = QStringLiteral(" › \"%1\"").arg(wanted.toString());
        } else if (pick.kind == Pick::Later) {
            QJsonArray files = start.value(QStringLiteral("files")).toArray();
            if (files.size() >= 2) {
                const QJsonValue first = files.takeAt(0);
                files.insert(1, first);
            }
            wanted = files;
        }
        QJsonValue now;
        const bool taken = QTest::qWaitFor(
            [&] {
                now = job().value(pick.option);
                return pick.kind == Pick::Slider ? !holds(now, start.value(pick.option)) : holds(now, wanted);
            },
            3000);
        if (pick.kind == Pick::Slider)
            step += QStringLiteral(" at %1%").arg(int(now.toDouble() * 100));
        if (!taken)
            fault(label + step + QStringLiteral(": picked, but the job's %1 reads %2%3").arg(pick.option, json(now), pick.kind == Pick::Slider ? QStringLiteral(" as before") : QStringLiteral(", not ") + json(wanted)));
        return step;
    }

    // The file action's job a step opened, if one shows its options: the options set as a user
    // sets them, its Run pressed as a user presses it, and what the run made judged: a file of
    // the kind the action makes (read by its content), or the text it reads out, made as the
    // options asked, and every shelved file as it was.
    void runJob(const QString& label)
    {
        QJsonObject job = this->job();
        const QString action = job.value(QStringLiteral("action")).toString();
        if (action.isEmpty())
            return;
        QString run = label;
        if (const QList<QList<Pick>> plans = kOptionPicks.value(action); !plans.isEmpty() && job.value(QStringLiteral("phase")).toInt() == 0) {
            const QList<Pick> picks = plans.at(m_jobRuns[action]++ % plans.size());
            // A range is picked once the job knows the file's length, which it reads as it opens.
            if (std::any_of(picks.begin(), picks.end(), [](const Pick& p) { return p.option.startsWith(QLatin1String("range")); })
                && !QTest::qWaitFor([&] { return this->job().value(QStringLiteral("videoDuration")).toDouble() > 0; }, 5000))
                fault(label + QStringLiteral(": its job never reads the file's length"));
            for (const Pick& pick : picks)
                run += pickOption(pick, run);
        }
        run += QStringLiteral(" › Run");
        // A conversion makes the format chosen in its options.
        const QString option = action == QLatin1String("convert") ? QStringLiteral("format")
            : action == QLatin1String("convertAudio")             ? QStringLiteral("audioFormat")
                                                                  : QString();
        job = this->job();
        const QString chosen = option.isEmpty() ? QString() : job.value(option).toString();
        const QString expected = chosen.isEmpty() ? kOutputs.value(action) : kFormats.value(chosen, chosen);
        const QString what = expected == QLatin1String("text") ? QStringLiteral("the text the file holds, the files as they were")
                                                               : QStringLiteral("a new %1 file, the files as they were").arg(expected);
        m_judged.append({QStringLiteral("value: ") + what, run});
        std::optional<Control> runButton;
        // One with nothing to choose runs as it is picked (a text read out, a background taken
        // away): no Run to press.
        if (job.value(QStringLiteral("phase")).toInt() != 0) {
        } else if (!QTest::qWaitFor(
                       [&] {
                           for (const Control& c : controls())
                               if (c.path.contains(QLatin1String("/runButton")) && c.at) {
                                   runButton = c;
                                   return true;
                               }
                           return false;
                       },
                       5000)) {
            fault(label + QStringLiteral(": its job shows no Run a press reaches"));
            return;
        } else {
            restAt(runButton->at->x(), runButton->at->y());
            m_hand->click(runButton->at->x(), runButton->at->y());
        }
        (void)QTest::qWaitFor(
            [&] {
                job = this->job();
                const int phase = job.value(QStringLiteral("phase")).toInt();
                return phase == 2 || phase == 3; // done or failed
            },
            60000);
        QStringList wrong;
        const int phase = job.value(QStringLiteral("phase")).toInt();
        if (expected.isEmpty())
            wrong << QStringLiteral("the walk knows no output for the action “%1”").arg(action);
        if (phase == 3)
            wrong << QStringLiteral("the run failed: ") + job.value(QStringLiteral("failure")).toString();
        else if (phase != 2)
            wrong << QStringLiteral("the run never ended (phase %1)").arg(phase);
        const QStringList results = job.value(QStringLiteral("results")).toVariant().toStringList();
        if (phase == 2 && expected == QLatin1String("text") && !job.value(QStringLiteral("hasText")).toBool())
            wrong << QStringLiteral("it gave no text");
        if (phase == 2 && expected != QLatin1String("text") && results.isEmpty())
            wrong << QStringLiteral("it made no file");
        static const QMimeDatabase types;
        for (const QString& result : results) {
            const QFileInfo made(result);
            const QMimeType type = types.mimeTypeForFile(result, QMimeDatabase::MatchContent);
            if (!made.exists() || made.size() == 0)
                wrong << QStringLiteral("%1 is missing or empty").arg(result);
            else if (m_sources.contains(result))
                wrong << QStringLiteral("it wrote over %1").arg(made.fileName());
            else if (expected.endsWith(QLatin1Char('/')) ? !type.name().startsWith(expected) : !type.inherits(expected))
                wrong << QStringLiteral("%1 holds %2").arg(made.fileName(), type.name());
        }
        for (const auto& [file, hash] : sourceHashes().asKeyValueRange())
            if (m_sources.value(file) != hash) {
                wrong << QStringLiteral("the shelved %1 changed").arg(QFileInfo(file).fileName());
                // Told once: the runs after it are judged by what they do themselves.
                m_sources.insert(file, hash);
            }
        if (!wrong.isEmpty())
            fault(run + QStringLiteral(": asked for ") + what + QStringLiteral(", but ") + wrong.join(QStringLiteral("; ")));
        // What each option asked of the files made, read from the files.
        const auto [asked, mismade] = JobJudges::judge(job, results);
        QStringList rules;
        for (const JobJudges::Asked& one : asked) {
            m_judged.append({QStringLiteral("value: ") + one.rule, run + QStringLiteral(": ") + one.option});
            rules << one.rule;
        }
        if (phase == 2 && !mismade.isEmpty())
            fault(run + QStringLiteral(": asked for ") + rules.join(QStringLiteral("; ")) + QStringLiteral(", but ") + mismade.join(QStringLiteral("; ")));
        checkLog(label + QStringLiteral(" › Run"));
    }

    // The shelf's Actions pill, which offers what fits every file on it: none fits a picture, a
    // PDF, a sound and a video together, so it is walked on two pictures, each of its items run
    // and judged as a tile's are. The number of controls activated.
    int walkActionsPill(const Area& area)
    {
        if (area.key != QLatin1String("shelf") || !open(area))
            return 0;
        int activated = 0;
        // Emptied as a user empties it, with its Clear.
        const QList<Control> shown = controls();
        if (const auto clear = std::find_if(shown.begin(), shown.end(), [](const Control& c) { return c.path.contains(QLatin1String("/shelfClear")) && c.at; });
            clear != shown.end()) {
            m_hand->click(clear->at->x(), clear->at->y());
            ++activated;
        }
        if (!QTest::qWaitFor([&] { return rowIds(values(), QStringLiteral("shelf")).isEmpty(); }, 5000))
            fault(QStringLiteral("the shelf's Clear leaves %1").arg(listed(values().value(QStringLiteral("shelf")))));
        for (const QString& file : pillFiles())
            m_app.ask("shelve " + file.toUtf8());
        const auto pill = [&]() -> std::optional<Control> {
            for (const Control& c : controls())
                if (c.path.contains(QLatin1String("/shelfActions")) && c.at)
                    return c;
            return std::nullopt;
        };
        const auto items = [&] {
            QList<Control> out;
            for (const Control& c : controls())
                if (inPopup(c.path) && c.kind == QLatin1String("menuitem"))
                    out << c;
            return out;
        };
        // Opens the pill's menu as a user does, on the shelf tab as it stands.
        const auto openMenu = [&] {
            m_app.ask("reset");
            closePopups();
            std::optional<Control> p;
            if (!QTest::qWaitFor([&] { p = pill(); return p.has_value(); }, 5000))
                return false;
            restAt(p->at->x(), p->at->y());
            m_hand->click(p->at->x(), p->at->y());
            return QTest::qWaitFor([&] { return !items().isEmpty(); }, 3000);
        };
        if (!openMenu()) {
            fault(QStringLiteral("the shelf's Actions pill: no menu shows for two pictures on the shelf"));
            return activated;
        }
        QStringList texts;
        for (const Control& c : items())
            texts << c.text;
        for (const QString& text : std::as_const(texts)) {
            if (!openMenu()) {
                fault(QStringLiteral("the shelf's Actions pill: its menu doesn't show again for “%1”").arg(text));
                continue;
            }
            const QList<Control> now = items();
            const auto item = std::find_if(now.begin(), now.end(), [&](const Control& c) { return c.text == text && c.at; });
            if (item == now.end()) {
                fault(QStringLiteral("the shelf's Actions pill › “%1”: gone from its menu").arg(text));
                continue;
            }
            const QString label = QStringLiteral("the shelf's Actions pill › \"") + text + QLatin1Char('"');
            restAt(item->at->x(), item->at->y());
            m_hand->click(item->at->x(), item->at->y());
            activated += 2;
            if (!QTest::qWaitFor([&] { return !values().value(QStringLiteral("job")).toObject().value(QStringLiteral("action")).toString().isEmpty(); }, 5000)) {
                m_judged.append({QStringLiteral("value: a job for both files"), label});
                fault(label + QStringLiteral(": no job opened"));
                continue;
            }
            runJob(label);
            checkLog(label);
        }
        return activated;
    }
};

} // namespace
