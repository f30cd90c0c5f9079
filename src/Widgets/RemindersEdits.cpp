// Complete (with undo), snooze and open: each edits the reminder's own file in place.
#include "Widgets/RemindersStore.h"

#include "Support/AtomicFile.h"
#include "Widgets/CalendarFiles.h"
#include "Support/Log.h"

bool RemindersStore::rewrite(const QString& path, const std::function<Result<QByteArray>(const QByteArray&)>& edit,
                             const char* what)
{
    if (path.isEmpty())
        return false; // gone since the last load: nothing to do
    // Read as the list was: a file past the bound was never listed, nor is it rewritten.
    const auto bytes = CalendarFiles::readFile(path);
    if (!bytes)
        return false;
    const Result<QByteArray> changed = edit(*bytes);
    QString error;
    if (!changed)
        error = changed.error().message;
    else if (!AtomicFile::replace(path, *changed)) // through a link, with the file's own mode
        error = QStringLiteral("could not write %1").arg(path);
    if (!error.isEmpty() && what)
        Log::line(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), error));
    // A load under way read the files before this edit, and would put the old reminder back on
    // screen when it comes in: one read after the edit takes its place.
    if (error.isEmpty() && m_published != m_generation)
        load();
    return error.isEmpty();
}

bool RemindersStore::complete(const Item& given, const QDateTime& now)
{
    // `given` may be an element of m_items, which the removal below destroys.
    const Item item = given;
    std::optional<ICalEdit::Due> moved;
    const QString path = m_files.value(item.id);
    const bool ok = rewrite(
        path, [&](const QByteArray& ics) { return ICalEdit::complete(ics, item.id, now, &moved); }, "complete");
    if (!ok)
        return false;
    const qsizetype removed = m_items.removeIf([&](const Item& i) { return i.id == item.id; });
    // A recurring reminder only moved on; undo puts its old due date back.
    m_undoDue.reset();
    if (moved && item.due)
        m_undoDue = ICalEdit::Due{*item.due, item.hasTime};
    // The reload the write sets off drops the completed to-do, and its file with it: undo keeps
    // the path from this moment.
    m_undoFile = path;
    setJustCompleted(item);
    m_undoTimer.start();
    if (removed > 0) {
        emit itemsChanged();
        emit changed();
    }
    return true;
}

void RemindersStore::undoComplete(const QDateTime& now)
{
    if (!m_justCompleted)
        return;
    const QString id = m_justCompleted->id;
    if (m_undoFile.isEmpty())
        return;
    rewrite(
        m_undoFile, [&](const QByteArray& ics) { return ICalEdit::reopen(ics, id, m_undoDue, now); }, nullptr);
    m_undoTimer.stop();
    m_undoDue.reset();
    m_undoFile.clear();
    setJustCompleted(std::nullopt);
    load();
}

void RemindersStore::snooze(const Item& item, int minutes, const QDateTime& now)
{
    const QDateTime target = now.addSecs(qint64(minutes) * 60);
    const bool ok = rewrite(
        m_files.value(item.id), [&](const QByteArray& ics) { return ICalEdit::snooze(ics, item.id, target, now); }, "snooze");
    if (!ok)
        return;
    for (Item& i : m_items) {
        if (i.id == item.id) {
            i.due = target;
            i.hasTime = true;
            emit itemsChanged();
            emit changed();
            break;
        }
    }
}

void RemindersStore::open(const Item& item)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    if (item.url && item.url->isValid() && schemes.contains(item.url->scheme().toLower())) {
        emit openRequested(*item.url);
        return;
    }
    const QString path = m_files.value(item.id);
    if (!path.isEmpty())
        emit openRequested(QUrl::fromLocalFile(path));
}
