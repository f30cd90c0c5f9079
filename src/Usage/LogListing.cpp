#include "Usage/LogListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t folderEvents = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

bool isJsonl(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 6 && std::memcmp(name + length - 6, ".jsonl", 6) == 0;
}

qint64 modifiedMs(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000;
}

LogListing::File fileOf(const std::string& path, const struct stat& info)
{
    return LogListing::File{path, qint64(info.st_size), modifiedMs(info)};
}

// Looks at the log at `path` again, following a link; false when it isn't a regular file now.
bool statFile(const std::string& path, std::vector<LogListing::File>& out)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    out.push_back(fileOf(path, info));
    return true;
}

// Lists the folder open as `folderFd` (which it closes) with `path` its path, and the folders
// inside it; `opened` is told of each folder before its entries are read. A real folder of
// session logs holds thousands of files, so each costs one directory entry and one fstatat.
template <typename Opened, typename Found>
void listTree(int folderFd, std::string& path, const Opened& opened, const Found& found)
{
    opened(path);
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    const size_t base = path.size();
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            folder = S_ISDIR(info.st_mode);
        }
        path.resize(base);
        path += '/';
        path += name;
        if (folder) {
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (child >= 0)
                listTree(child, path, opened, found);
        } else if ((entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                   && isJsonl(name)) {
            struct stat info { };
            if (::fstatat(::dirfd(dir), name, &info, 0) == 0 && S_ISREG(info.st_mode))
                found(path, info, entry->d_type == DT_LNK);
        }
    }
    path.resize(base);
    ::closedir(dir);
}

int openFolder(const std::string& path, bool followLink)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
}

} // namespace

LogListing::LogListing(std::string root)
    : m_root(std::move(root))
{
}

LogListing::~LogListing()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void LogListing::listOnce(const std::string& root, std::vector<File>& out)
{
    const int fd = openFolder(root, true);
    if (fd < 0)
        return;
    std::string path = root;
    listTree(
        fd, path, [](const std::string&) {},
        [&](const std::string& file, const struct stat& info, bool) { out.push_back(fileOf(file, info)); });
}

void LogListing::changed(qint64 nowMs, std::vector<File>& out)
{
    m_listedAll = false;
    if (!m_watching || nowMs - m_listedAtMs >= relistMs || nowMs < m_listedAtMs) {
        listAll(nowMs, out);
        return;
    }
    const size_t before = out.size();
    std::vector<std::string> written;
    if (!readEvents(written, out)) {
        out.resize(before);
        listAll(nowMs, out);
        return;
    }
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const std::string& path : written) {
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            if (std::find(m_links.begin(), m_links.end(), path) == m_links.end())
                m_links.push_back(path);
            continue; // looked at below with the other links
        }
        if (S_ISREG(info.st_mode))
            out.push_back(fileOf(path, info));
    }
    std::erase_if(m_links, [&](const std::string& link) {
        struct stat info { };
        if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true; // gone, or a file in its place that the watch sees
        statFile(link, out);
        return false;
    });
}

void LogListing::listAll(qint64 nowMs, std::vector<File>& out)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_folders.clear();
    m_links.clear();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_watching = m_fd >= 0;
    m_listedAll = true;
    m_listedAtMs = nowMs;
    const int fd = openFolder(m_root, true);
    if (fd < 0) {
        m_watching = false;
        return;
    }
    std::string path = m_root;
    bool root = true;
    listTree(
        fd, path,
        [&](const std::string& folder) {
            watch(folder, std::exchange(root, false));
        },
        [&](const std::string& file, const struct stat& info, bool link) {
            out.push_back(fileOf(file, info));
            if (link)
                m_links.push_back(file);
        });
}

void LogListing::watch(const std::string& path, bool root)
{
    if (!m_watching)
        return;
    const int wd = ::inotify_add_watch(m_fd, path.c_str(), folderEvents | (root ? 0 : IN_DONT_FOLLOW));
    if (wd < 0) {
        // Out of watches, or a folder that can't be watched: every pass lists again instead.
        m_watching = false;
        ::close(m_fd);
        m_fd = -1;
        m_folders.clear();
        return;
    }
    m_folders[wd] = path;
}

// Takes what the kernel queued since the last pass: the logs written to, created, moved in or
// touched go to `written`, new folders are watched and listed into `out`. False when the watch
// lost track (an overflow, a moved or removed folder): everything must be listed again.
bool LogListing::readEvents(std::vector<std::string>& written, std::vector<File>& out)
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got <= 0)
            return false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_Q_OVERFLOW | IN_MOVE_SELF))
                return false;
            const auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end())
                continue;
            if (event->mask & IN_IGNORED) {
                if (folder->second == m_root)
                    return false;
                m_folders.erase(folder);
                continue;
            }
            if (event->len == 0 || event->name[0] == '.' || event->name[0] == '\0')
                continue;
            std::string path = folder->second + '/' + event->name;
            if (event->mask & IN_ISDIR) {
                if (event->mask & IN_MOVED_FROM)
                    return false;
                if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                    const int fd = openFolder(path, false);
                    if (fd >= 0)
                        listTree(
                            fd, path, [&](const std::string& inner) { watch(inner, false); },
                            [&](const std::string& file, const struct stat& info, bool link) {
                                out.push_back(fileOf(file, info));
                                if (link)
                                    m_links.push_back(file);
                            });
                    if (!m_watching)
                        return false;
                }
                continue;
            }
            if ((event->mask & (IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_MOVED_TO)) && isJsonl(event->name))
                written.push_back(std::move(path));
        }
    }
}
