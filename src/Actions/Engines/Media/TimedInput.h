#pragma once

#include "Actions/Engines/Media/Av.h"

#include <chrono>
#include <memory>

// An input that gives up at a deadline. FFmpeg's own file reading blocks in the kernel on a file
// that never delivers (a pipe, a stalled mount) and never looks at its interrupt callback, so the
// file is read here without blocking: every wait for data ends at the deadline, and the
// interrupt callback stops FFmpeg's own loops there too.
class TimedInput final {
public:
    using Clock = std::chrono::steady_clock;

    TimedInput() = default;
    ~TimedInput();
    TimedInput(const TimedInput&) = delete;
    TimedInput& operator=(const TimedInput&) = delete;

    // The opened input reads through this object, which must outlive it.
    Result<Av::Input> open(const QString& path, Clock::time_point deadline);
    bool expired() const { return Clock::now() >= deadline_; }

private:
    static int read(void* opaque, uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    static int interrupted(void* opaque);

    int fd_ = -1;
    Clock::time_point deadline_;
    AVIOContext* io_ = nullptr;
};
