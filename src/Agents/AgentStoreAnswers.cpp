// The permission relay: the user's answer to a pending request goes back to the waiting hook
// as one file in the answers folder, named after the request.
#include "Agents/AgentStore.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <unistd.h>

namespace {

// A request id names a file directly inside the answers folder, never anything else.
bool isSafeRequestId(const QString& id)
{
    return !id.isEmpty() && !id.startsWith(QLatin1Char('.')) && !id.contains(QLatin1Char('/'))
        && !id.contains(QLatin1Char('\\')) && !id.contains(QLatin1String("..")) && !id.contains(QChar(0));
}

// The names writeAnswer() leaves behind: the answer and the hidden temporary it is written as.
bool isAnswerFileName(const QString& name)
{
    if (name.startsWith(QLatin1Char('.')))
        return name.endsWith(QLatin1String(".tmp")) && name.size() > 5;
    return name.endsWith(QLatin1String(".json")) && name.size() > 5;
}

QString answerMessage(AgentStore::Answer answer)
{
    switch (answer) {
    case AgentStore::Answer::allow: return QStringLiteral("Allowed from the notch");
    case AgentStore::Answer::always: return QStringLiteral("Always allowed from the notch");
    case AgentStore::Answer::deny: return QStringLiteral("Denied from the notch");
    }
    return {};
}

} // namespace

QByteArray AgentStore::decisionJSON(Answer answer, const PendingPermission& request)
{
    QJsonObject decision;
    if (answer == Answer::deny) {
        decision.insert(QStringLiteral("behavior"), QStringLiteral("deny"));
        decision.insert(QStringLiteral("message"), QStringLiteral("The user denied this from the notch (Halvane)."));
    } else {
        decision.insert(QStringLiteral("behavior"), QStringLiteral("allow"));
        if (answer == Answer::always && request.alwaysJSON) {
            QJsonParseError error{};
            const QJsonDocument parsed = QJsonDocument::fromJson(request.alwaysJSON->toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && !parsed.isNull()) {
                const QJsonValue rule = parsed.isObject() ? QJsonValue(parsed.object()) : QJsonValue(parsed.array());
                decision.insert(QStringLiteral("updatedPermissions"), QJsonArray{rule});
            }
        }
    }
    const QJsonObject output{
        {QStringLiteral("hookSpecificOutput"),
         QJsonObject{{QStringLiteral("decision"), decision},
                     {QStringLiteral("hookEventName"), QStringLiteral("PermissionRequest")}}},
    };
    // Qt writes object keys sorted; a slash only ever occurs inside a string here, and the
    // decision's established form escapes it.
    QByteArray json = QJsonDocument(output).toJson(QJsonDocument::Compact);
    json.replace("/", "\\/");
    return json;
}

void AgentStore::writeAnswer(const QString& requestId, const QByteArray& data)
{
    if (!isSafeRequestId(requestId)) {
        Log::line(QStringLiteral("couldn't write answer: the request id \"%1\" isn't a plain file name").arg(requestId));
        return;
    }
    const QString folder = Paths::answers();
    Paths::makePrivateFolder(folder);
    // The temporary name is hidden, so the waiting hook never sees a half-written answer; the
    // rename replaces any older answer of the same name in one step.
    const QString temp = folder + QStringLiteral("/.") + requestId + QStringLiteral(".tmp");
    const QString path = folder + QLatin1Char('/') + requestId + QStringLiteral(".json");
    if (!AtomicFile::writeVia(temp, path, data, 0600))
        Log::line(QStringLiteral("couldn't write answer: ") + QString::fromLocal8Bit(std::strerror(errno)));
}

void AgentStore::clearAnswers()
{
    const QString folder = Paths::answers();
    // Opened without following a link, and emptied through that handle, so the folder can't be
    // swapped for a link between the check and the deletes.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            Log::line(QStringLiteral("left %1 alone: it isn't a folder of ours but a link or a file").arg(folder));
        else if (errno != ENOENT)
            Log::line(QStringLiteral("couldn't clear %1: ").arg(folder) + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir))
        if (isAnswerFileName(QFile::decodeName(entry->d_name)))
            names << QByteArray(entry->d_name);
    // unlinkat() without AT_REMOVEDIR removes a link itself, never what it points to, and
    // refuses a folder.
    for (const QByteArray& name : names)
        if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT && errno != EISDIR)
            Log::line(QStringLiteral("couldn't remove the answer %1: ").arg(QFile::decodeName(name))
                      + QString::fromLocal8Bit(std::strerror(errno)));
    ::closedir(dir);
}

bool AgentStore::hookGone(const QString& requestId)
{
    const qsizetype dash = requestId.lastIndexOf(QLatin1Char('-'));
    const QStringView digits = QStringView(requestId).mid(dash + 1);
    if (dash < 0 || digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    const qlonglong pid = digits.toLongLong(&ok);
    // 0, -1 and negative numbers would signal a whole group or every process; 1 is always there.
    if (!ok || pid <= 1 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; // EPERM: alive, someone else's
}

bool AgentStore::unanswerable(const PendingPermission& request)
{
    if (hookGone(request.requestId))
        return true;
    return request.waiter && processGone(*request.waiter);
}

bool AgentStore::processGone(qint32 pid) { return pid > 1 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

void AgentStore::sweepAnswers(const QDateTime& now)
{
    const QDir folder(Paths::answers());
    const auto stamp = folderStamp(folder.path());
    if (stamp && stamp == m_answersSwept)
        return;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    m_answersSwept = files.isEmpty() ? stamp : std::nullopt;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!isAnswerFileName(name))
            continue;
        const QString request = name.startsWith(QLatin1Char('.')) ? name.mid(1).chopped(4) : name.chopped(5);
        const bool stale = file.lastModified().isValid()
            && file.lastModified().msecsTo(now) / 1000.0 > answerWait(AgentKind::claude);
        if (hookGone(request) || stale)
            ::unlink(QFile::encodeName(file.filePath()).constData()); // a link itself, never its target
    }
}

void AgentStore::answer(const AgentSession& session, Answer answer, const QDateTime& now)
{
    const auto it = m_dict.find(session.id);
    if (it == m_dict.end() || !it->pending)
        return; // the store's own record decides, not the caller's copy
    if (unanswerable(*it->pending)) {
        // Nobody would read the answer; the agent asks in its own prompt, or stopped asking.
        it->pending.reset();
        it->message = QStringLiteral("Nothing was sent: the agent stopped waiting");
        publish();
        return;
    }
    writeAnswer(it->pending->requestId, decisionJSON(answer, *it->pending));
    it->pending.reset();
    it->state = AgentState::working;
    it->stateSince = now;
    it->message = answerMessage(answer);
    publish();
}

void AgentStore::handBack(const AgentSession& session)
{
    releasePending(session.id);
    publish();
    jump(session);
}
