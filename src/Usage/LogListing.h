#pragma once

#include <QtGlobal>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The session logs under one folder, kept from pass to pass. The first pass lists the folder and
// its subfolders with one fstatat per log; later passes ask the kernel which folders had logs
// written, added or removed since (one watch per folder on the process's shared
// inotify instance, taken once per pass) and look
// only at those logs, so a pass over thousands of unchanged logs costs a single read. Where the
// watch can't be had (no inotify instance or watch left, an overflowed queue, a moved folder),
// the next pass lists everything again, and so does every pass after `relistMs` of the clock.
// Hidden files and folders are skipped, links to folders are not followed; a link to a file
// is looked at on every pass, since writes to its target aren't seen in its folder.
class LogListing final {
public:
    struct File {
        std::string path; // in the file system's encoding
        qint64 size;
        qint64 modifiedMs;
    };

    static constexpr qint64 relistMs = 10 * 60 * 1000;

    explicit LogListing(std::string root);
    ~LogListing();

    LogListing(const LogListing&) = delete;
    LogListing& operator=(const LogListing&) = delete;

    // Appends to `out` every ".jsonl" log that may have changed since the last call: all of
    // them on the first call and after a full listing, else those written to, created, moved in
    // or touched (a log may come twice). `nowMs` is the clock that times the full listings.
    void changed(qint64 nowMs, std::vector<File>& out);

    // Whether the last call listed the whole folder.
    bool listedAll() const { return m_listedAll; }

    // Every ".jsonl" log under `root`, without watching anything.
    static void listOnce(const std::string& root, std::vector<File>& out);

private:
    void listAll(qint64 nowMs, std::vector<File>& out);
    void listFolder(int folderFd, std::string& path, std::vector<File>& out);
    bool readEvents(std::vector<std::string>& written, std::vector<File>& out);
    void watch(const std::string& path, bool root);

    struct Notices; // the kernel's notices for this listing, kept between passes

    std::string m_root;
    std::unique_ptr<Notices> m_notices;
    bool m_watching = false; // every folder under the root has its watch
    bool m_listedAll = false;
    qint64 m_listedAtMs = 0;
    std::unordered_map<int, std::string> m_folders; // watch to folder path
    std::vector<std::string> m_links; // logs that are links to files
};
