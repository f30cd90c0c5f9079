#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// Running processes as the agent monitor reads them, from /proc. Every call answers "nothing"
// for a process that has gone, belongs to someone the kernel won't show us, or can't be read;
// none of them signals, changes or starts a process.
namespace Processes {

// The few facts of /proc/<pid>/stat and the owner of /proc/<pid>.
struct Info {
    uid_t uid = 0;
    qint32 parent = 0;
    quint32 tty = 0; // the controlling terminal's device number; 0 when there is none
};

// With HALVANE_PROCESS_TREE set to a process id (as tests set it), list(), allPids() and listed()
// see that process and those started under it only; everything else here reads any process.

// Every process id, in the kernel's order.
QList<qint32> allPids();

// A process as /proc lists it: its id and the inode number of its folder there. The kernel
// numbers that folder anew whenever the id names another process (and may renumber it at
// will), so an entry listed again with the same serial is still the same process, though it
// may have run another program since.
struct Listed {
    qint32 pid = 0;
    quint64 serial = 0;
};
QList<Listed> list();
// How many processes and threads the machine has started since it booted (the "processes" line
// of /proc/stat). It only grows: while it stays the same, no process has started, so a listing
// taken earlier holds every process there is, and maybe some that have gone since. None when
// unreadable.
std::optional<quint64> forkCount();
// The id the kernel handed out last in this pid namespace (the last field of /proc/loadavg).
// Ids are handed out upwards until they wrap: a process started after an earlier reading has a
// higher id, unless the ids wrapped in between. None when unreadable.
std::optional<qint32> newestPid();
// The entry list() would give for `pid`, read without listing /proc: none when no process has
// that id. A thread's id names no process, though /proc answers for it too.
std::optional<Listed> listed(qint32 pid);
std::optional<Info> info(qint32 pid);
// The executable's path, with a trailing " (deleted)" removed; empty when unreadable.
QString executablePath(qint32 pid);
// The argument vector as the process shows it now (a process may rewrite it).
QStringList arguments(qint32 pid);
// The same as the kernel keeps it: the arguments, each ended by a zero byte.
QByteArray commandLine(qint32 pid);
QStringList splitArguments(const QByteArray& commandLine);
// The owner of the process (one stat call); none when it is gone.
std::optional<uid_t> owner(qint32 pid);
// Only the variables named in `allowlist` are kept: another process's environment holds its
// secrets, so nothing else is ever copied out of it. A later entry replaces an earlier one.
QHash<QString, QString> environment(qint32 pid, const QStringList& allowlist);
// The paths of the open files, in descriptor order (sockets, pipes and the like left out).
QStringList openFiles(qint32 pid);
std::optional<QString> cwd(qint32 pid);
// The parent ids starting at `parent`, nearest first, at most `limit`; stops below pid 2.
QList<qint32> ancestors(qint32 parent, int limit = 16);
// The terminal's name under /dev, such as "pts/3"; none for no terminal or an unknown device.
std::optional<QString> deviceName(quint32 tty);
// The direct children of a process, from every thread's list of them.
QList<qint32> children(qint32 pid);
// When the process started, to the kernel's clock tick (and the boot time's second).
std::optional<QDateTime> startTime(qint32 pid);
// Whether the process runs: it exists (signal 0) and is not a zombie.
bool alive(qint32 pid);

} // namespace Processes
