/*
 * Opens a media file for libavformat with reading that gives up at a deadline, even on a pipe that
 * stays silent. open() sets up a custom I/O context whose callbacks, read() and seek(), work on
 * the object's own descriptor, while interrupted() lets the library ask whether time is up. The
 * returned input points to this object and its I/O context, so the object must outlive it.
 */
#include "Actions/Engines/Media/TimedInput.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

TimedInput::~TimedInput()
{
    if (io_) {
        // Freed through the context because libavformat may have replaced the buffer it was given.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0)
        ::close(fd_);
}

Result<Av::Input> TimedInput::open(const QString& path, Clock::time_point deadline)
{
    deadline_ = deadline;
    // Non-blocking, so that even opening a pipe nobody writes to returns at once.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return Av::failure(AVERROR(errno));
    constexpr int bufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer)
        return Av::failure(AVERROR(ENOMEM));
    io_ = avio_alloc_context(buffer, bufferSize, 0, this, &TimedInput::read, nullptr, &TimedInput::seek);
    if (!io_) {
        av_free(buffer);
        return Av::failure(AVERROR(ENOMEM));
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return Av::failure(AVERROR(ENOMEM));
    raw->pb = io_;
    // Tells libavformat that the I/O context is not its own to close; the destructor frees it.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->interrupt_callback = {&TimedInput::interrupted, this};
    // On failure avformat_open_input frees the context itself.
    int rc = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (rc < 0)
        return Av::failure(rc);
    Av::Input input(raw);
    rc = avformat_find_stream_info(input.get(), nullptr);
    if (rc < 0)
        return Av::failure(rc);
    return input;
}

// The deadline matters here only when no data is ready. With 250 ms left and nothing arriving, it
// waits 100, 100 and about 50 ms, trying to read after each wait, then gives up.
int TimedInput::read(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<TimedInput*>(opaque);
    for (;;) {
        const ssize_t n = ::read(self->fd_, buffer, size_t(size));
        if (n > 0)
            return int(n);
        // The end has to be reported as an error code, since libavformat does not take 0 for it.
        if (n == 0)
            return AVERROR_EOF;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return AVERROR(errno);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(self->deadline_ - Clock::now());
        if (left.count() <= 0)
            return AVERROR_EXIT;
        pollfd wait{self->fd_, POLLIN, 0};
        ::poll(&wait, 1, int(std::min<qint64>(left.count(), 100)));
    }
}

int64_t TimedInput::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<TimedInput*>(opaque);
    // A question about the size, not a move. Only a regular file has one to give.
    if (whence == AVSEEK_SIZE) {
        struct stat info { };
        return ::fstat(self->fd_, &info) == 0 && S_ISREG(info.st_mode) ? int64_t(info.st_size) : -1;
    }
    // AVSEEK_FORCE is libavformat's own flag, which lseek does not know.
    const off_t at = ::lseek(self->fd_, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

int TimedInput::interrupted(void* opaque) { return static_cast<TimedInput*>(opaque)->expired() ? 1 : 0; }
