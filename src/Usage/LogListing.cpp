#include "Usage/LogListing.h"

#include "Support/FolderWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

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

// Filled by whichever thread hands out the shared instance's notices (the application's, as they
// come), taken by the pass. Bounded as the kernel's own queue is: past it, the next pass lists
// everything again, as after the kernel's overflow.
struct LogListing::Notices final : FolderWatch::Listener {
    struct Notice {
        int id;
        uint32_t mask;
        std::string name;
    };
    static constexpr size_t most = 16384;

    ~Notices() override { FolderWatch::removeAll(this); }

    void notice(int id, uint32_t mask, const char* name) override
    {
        const std::lock_guard hold(lock);
        if (lost)
            return;
        if (id < 0 || queued.size() >= most) {
            lost = true;
            queued.clear();
            return;
        }
        queued.push_back(Notice{id, mask, name});
    }

    std::mutex lock;
    std::vector<Notice> queued;
    bool lost = false;
};

LogListing::LogListing(std::string root)
    : m_root(std::move(root))
    , m_notices(std::make_unique<Notices>())
{
}

LogListing::~LogListing() = default;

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
    FolderWatch::removeAll(m_notices.get());
    {
        const std::lock_guard hold(m_notices->lock);
        m_notices->queued.clear();
        m_notices->lost = false;
    }
    m_folders.clear();
    m_links.clear();
    m_watching = true;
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
    const int id = FolderWatch::add(m_notices.get(), path, folderEvents | (root ? 0 : IN_DONT_FOLLOW));
    if (id < 0) {
        // Out of watches, or a folder that can't be watched: every pass lists again instead.
        m_watching = false;
        FolderWatch::removeAll(m_notices.get());
        m_folders.clear();
        return;
    }
    m_folders[id] = path;
}

// Takes what the kernel queued since the last pass: the logs written to, created, moved in or
// touched go to `written`, new folders are watched and listed into `out`. False when the watch
// lost track (an overflow, a moved or removed folder): everything must be listed again.
bool LogListing::readEvents(std::vector<std::string>& written, std::vector<File>& out)
{
    FolderWatch::drain();
    std::vector<Notices::Notice> notices;
    {
        const std::lock_guard hold(m_notices->lock);
        if (m_notices->lost)
            return false;
        notices.swap(m_notices->queued);
    }
    for (const Notices::Notice& notice : notices) {
        if (notice.mask & IN_MOVE_SELF)
            return false;
        const auto folder = m_folders.find(notice.id);
        if (folder == m_folders.end())
            continue;
        if (notice.mask & IN_IGNORED) {
            if (folder->second == m_root)
                return false;
            m_folders.erase(folder);
            continue;
        }
        if (notice.name.empty() || notice.name[0] == '.')
            continue;
        std::string path = folder->second + '/' + notice.name;
        if (notice.mask & IN_ISDIR) {
            if (notice.mask & IN_MOVED_FROM)
                return false;
            if (notice.mask & (IN_CREATE | IN_MOVED_TO)) {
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
        if ((notice.mask & (IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_MOVED_TO)) && isJsonl(notice.name.c_str()))
            written.push_back(std::move(path));
    }
    return true;
}
