#pragma once

#include <QDateTime>
#include <QString>

// Writes session logs of the shape the coding agents write, for the usage meter's benchmark and
// its agreement test. The mix follows real sessions: prompts, assistant turns logged once per
// content block with the message's usage repeated on each (the last copy carries the final
// output count), tool results from a few dozen bytes to over ten kilobytes, summaries,
// side chains, resumed sessions that repeat the end of an earlier one, and a few broken lines.
// About one usage record per 2 KB. Sessions start over the `span` seconds before `now` (by
// default 9 days, so some records fall out of the 8 days kept) and run on for up to an hour.
// The same seed writes the same bytes.
namespace UsageLogs {

struct Written {
    qint64 bytes = 0;
    int files = 0;
    qint64 records = 0; // distinct usage records (message and request), as written
};

// Claude Code transcripts: `root`/projects/<project>/<session>.jsonl. `files` spreads the bytes
// over that many sessions; 0 writes long sessions of about 2.5 MB each.
Written writeClaude(const QString& root, qint64 bytes, const QDateTime& now, quint32 seed = 42,
                    qint64 span = 9 * 86400, int files = 0);

// Codex rollouts: `root`/sessions/YYYY/MM/DD/rollout-<time>-<id>.jsonl; `files` as above.
Written writeCodex(const QString& root, qint64 bytes, const QDateTime& now, quint32 seed = 42, int files = 0);

} // namespace UsageLogs
