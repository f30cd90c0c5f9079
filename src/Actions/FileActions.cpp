/*
 * Holds the state of one file-action job and takes it from chosen files through options and a run
 * to results or a failure. start() sets the job and its default options, run() hands a snapshot to
 * the thread pool, and finish() stores what came back. Workers don't touch the members: they post
 * their answers to this object's thread with queued calls. There each answer is checked against
 * the job id or a counter, so one that arrives late is dropped. Setters emit their signal only on
 * a change, and describeJob() listens to two of these signals to keep the summary current.
 */
#include "Actions/FileActions.h"

#include "Actions/AudioOps.h"
#include "Actions/FileActionText.h"
#include "Actions/FileKind.h"
#include "Actions/VideoOps.h"
#include "Platform/Files/FileManager.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

using A = FileAction::Action;

// File-name order as a file manager shows it: case-insensitive, embedded numbers by value
// (1, 2, 10). Written out because the collator's numeric mode needs ICU and a real locale.
int compareNames(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView x = QStringView(a).mid(si, i - si), y = QStringView(b).mid(sj, j - sj);
            // Leading zeros don't count, but one digit is kept so that "000" still compares as
            // "0".
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            // Without leading zeros the longer run is the larger number, so "2" comes before "10".
            // Runs of equal length compare digit by digit. Nothing is converted to an integer, so
            // long runs can't overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            continue;
        }
        const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    // One name has run out, so the one with characters left sorts later. "a01" and "a1" both end
    // here with nothing left and compare equal.
    return int(a.size() - i) - int(b.size() - j);
}

QStringList sortedByName(QStringList files)
{
    // A stable sort keeps equal names, such as the same file name in two folders, in the order
    // they were given.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return compareNames(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return files;
}

QString baseName(const QString& path)
{
    const QFileInfo info(path);
    // A name like ".pdf" has an empty base name, so the whole file name is used instead.
    return info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
}

// Only an application with a display has a clipboard.
QClipboard* clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void copyToClipboard(const QString& text)
{
    if (QClipboard* board = clipboard())
        board->setText(text);
}

class DesktopRevealer final : public FileActions::Revealer {
public:
    void reveal(const QStringList& paths, const std::function<void()>& unavailable) override
    {
        FileManager::reveal(paths, unavailable);
    }
};

} // namespace

FileActions::FileActions(QObject* parent, Revealer* revealer)
    : QObject(parent)
    , revealer_(revealer)
{
    // Static, because revealer_ is a plain pointer and the default has to outlive every instance
    // that uses it.
    static DesktopRevealer desktop;
    if (!revealer_)
        revealer_ = &desktop;
    pool_.setMaxThreadCount(4);
    // The summary depends on the job's files and on the duration, which is an option, so both
    // signals lead to describeJob().
    connect(this, &FileActions::jobChanged, this, &FileActions::describeJob);
    connect(this, &FileActions::optionsChanged, this, &FileActions::describeJob);
}

// Workers hold a plain this pointer, so the object has to stay alive until the pool is empty.
// Answers still queued for it are discarded by Qt when it is destroyed.
FileActions::~FileActions() { pool_.waitForDone(); }

void FileActions::waitForRuns() { pool_.waitForDone(); }

void FileActions::setOptions(const Options& options)
{
    if (options == options_)
        return;
    options_ = options;
    // The level indexes fixed tables in snapshot(), so 5 is stored as 2 and -1 as 0.
    options_.compressLevel = std::clamp(options_.compressLevel, 0, 2);
    emit optionsChanged();
}

void FileActions::setFormat(const QString& raw)
{
    // An unknown name leaves the current format in place.
    if (const auto format = FileOps::imageFormatFromRaw(raw))
        set(&Options::format, *format);
}

void FileActions::setVideoLevel(const QString& label)
{
    for (const auto level : {VideoOps::Compression::Light, VideoOps::Compression::Balanced, VideoOps::Compression::Smallest})
        if (VideoOps::label(level) == label)
            set(&Options::videoLevel, level);
}

void FileActions::setAudioFormat(const QString& raw)
{
    if (const auto format = AudioOps::formatFromRaw(raw))
        set(&Options::audioFormat, *format);
}

void FileActions::describeJob()
{
    // Most option changes leave the files and the duration alone, so the key stays equal and the
    // files aren't read again.
    const std::optional<std::pair<QStringList, double>> key = job_ ? std::optional(std::pair(job_->files, options_.videoDuration)) : std::nullopt;
    if (key == described_)
        return;
    described_ = key;
    // The counter goes up even when the job is gone, so a description still being worked out can't
    // bring back the summary cleared below.
    const quint64 ask = ++describes_;
    if (!key) {
        if (!summary_.isEmpty()) {
            summary_.clear();
            emit summaryChanged();
        }
        return;
    }
    // Describing reads file sizes and may open a PDF, so it runs on the pool with its own copies
    // of the files and duration.
    pool_.start([this, ask, files = key->first, duration = key->second] {
        const QString text = FileActionText::describe(files, duration);
        QMetaObject::invokeMethod(
            this,
            [this, ask, text] {
                // Only the latest question's answer shows; an earlier one may arrive after it.
                if (ask != describes_ || text == summary_)
                    return;
                summary_ = text;
                emit summaryChanged();
            },
            Qt::QueuedConnection);
    });
}

void FileActions::setPhase(Phase phase, const QString& failure)
{
    // The message is compared as well, so a second failure with another text is still announced.
    if (phase == phase_ && failure == failure_)
        return;
    phase_ = phase;
    failure_ = failure;
    emit phaseChanged();
}

void FileActions::setProgress(double value)
{
    if (value == progress_)
        return;
    progress_ = value;
    emit progressChanged();
}

void FileActions::setJob(std::optional<Job> job)
{
    if (job == job_)
        return;
    job_ = std::move(job);
    emit jobChanged();
}

void FileActions::start(FileAction::Action action, const QStringList& files)
{
    if (files.isEmpty())
        return;
    // Shelf and Edit end in a signal and leave the current job, its options and its results as
    // they are.
    if (action == A::Shelf) {
        emit shelveRequested(files);
        return;
    }
    if (action == A::Edit) {
        // Only the first image is opened for editing; without an image nothing happens.
        const auto image = std::find_if(files.begin(), files.end(), FileKind::isImage);
        if (image != files.end())
            emit editRequested(*image);
        return;
    }
    results_.clear();
    text_.reset();
    note_.reset();
    emit outputsChanged();
    setProgress(0);
    // The order of the list is the page order of a merge, so it starts out sorted by name. The
    // other actions keep the order given.
    const QStringList ordered = action == A::Merge ? sortedByName(files) : files;
    // A new id for each start makes answers meant for the previous job fail their check.
    const QUuid id = QUuid::createUuid();
    setJob(Job{id, action, ordered});
    // Changes are gathered in a copy and stored by one setOptions() call, so listeners don't see a
    // half-set state.
    Options options = options_;
    if (action == A::MakePDF || action == A::Merge)
        options.pdfName = files.size() == 1 ? baseName(files.front()) : QStringLiteral("Combined");
    // Offers a format other than the source's: PNG for a JPEG, JPEG for the rest. The first file
    // decides for all of them.
    if (action == A::Convert)
        options.format = FileOps::sourceFormat(ordered.front()) == FileOps::ImageFormat::Jpeg ? FileOps::ImageFormat::Png
                                                                                              : FileOps::ImageFormat::Jpeg;
    const QString first = ordered.front();
    const bool timed = VideoOps::isVideo(first) || AudioOps::isAudio(first);
    // The range of the previous clip means nothing for this one, so it is zeroed until the probe
    // answers.
    if (timed)
        options.videoDuration = options.rangeStart = options.rangeEnd = 0;
    setOptions(options);
    setPhase(Phase::Options);
    // The probe answers through a queued call, so its duration can't arrive before the zeros above
    // are stored.
    if (timed)
        probeDuration(id, first, action);
    // These three have nothing to choose, so they run at once.
    if (action == A::Ocr || action == A::RemoveBackground || action == A::PdfText)
        run();
}

void FileActions::probeDuration(const QUuid& id, const QString& file, Action action)
{
    pool_.start([this, id, file, action] {
        const double d = VideoOps::duration(file);
        QMetaObject::invokeMethod(
            this,
            [this, id, d, action] {
                // A probe that comes back after another job started is dropped.
                if (!job_ || job_->id != id)
                    return;
                // The options are copied when the answer arrives, not when the probe starts, so
                // choices made in between are kept.
                Options options = options_;
                options.videoDuration = d;
                // A GIF starts with at most the first 5 seconds: a 12 s clip gives 5 and a 4 s
                // clip gives 4. Other actions start with the whole length.
                options.rangeEnd = (action == A::Gif && d > 5) ? 5 : d;
                setOptions(options);
            },
            Qt::QueuedConnection);
    });
}

FileActionSnapshot FileActions::snapshot() const
{
    FileActionSnapshot s;
    if (job_) {
        s.action = job_->action;
        s.files = job_->files;
    }
    const Options& o = options_;
    const int level = std::clamp(o.compressLevel, 0, 2);
    s.format = o.format;
    s.quality = o.quality;
    s.resizeMode = o.resizeMode;
    s.resizePercent = o.resizePercent;
    s.resizeWidth = o.resizeWidth;
    s.compressQuality = compressQuality[level];
    // A zero in the table means no size limit, which the snapshot expresses as an unset value.
    s.compressMaxSide = compressMaxSide[level] > 0 ? std::optional<int>(compressMaxSide[level]) : std::nullopt;
    s.pageSpec = o.pageSpec;
    s.separatePages = o.separatePages;
    s.rotation = o.rotation;
    s.pdfName = o.pdfName;
    s.audioFormat = o.audioFormat;
    s.videoLevel = o.videoLevel;
    s.gifWidth = o.gifWidth;
    s.gifFPS = o.gifFPS;
    s.rangeStart = o.rangeStart;
    // An empty or reversed range runs to the end of the clip: start 3, end 3 and duration 12 give
    // 3 to 12.
    s.rangeEnd = o.rangeEnd > o.rangeStart ? o.rangeEnd : o.videoDuration;
    return s;
}

// The id tells jobs apart and the counter tells runs of the same job apart. move() and remove()
// keep the id, so a run's answer still counts after the list was edited.
bool FileActions::isCurrent(const QUuid& id, quint64 run) const { return job_ && job_->id == id && runs_ == run; }

void FileActions::run()
{
    if (!job_)
        return;
    setPhase(Phase::Running);
    setProgress(0);
    // Taken on this thread before the worker starts, so the worker doesn't read options that may
    // be changing.
    const FileActionSnapshot work = snapshot();
    const QUuid id = job_->id;
    // An earlier run isn't stopped, but from here on its progress and result fail isCurrent().
    const quint64 run = ++runs_;
    pool_.start([this, work, id, run] {
        const auto progress = [this, id, run](double value) {
            QMetaObject::invokeMethod(
                this,
                [this, id, run, value] {
                    if (isCurrent(id, run))
                        setProgress(std::clamp(value, 0.0, 1.0));
                },
                Qt::QueuedConnection);
        };
        const FileActionOutput output = FileActionWork::perform(work, progress);
        QMetaObject::invokeMethod(
            this, [this, id, run, output] { finish(id, run, output); }, Qt::QueuedConnection);
    });
}

void FileActions::finish(const QUuid& id, quint64 run, const FileActionOutput& output)
{
    // Also covers a job closed during its run: job_ is empty then, so the result isn't shown.
    if (!isCurrent(id, run))
        return;
    const Action action = job_->action;
    results_ = output.results;
    text_ = output.text;
    // Recognised text goes to the clipboard without being asked for; made files get there only
    // through copyFiles().
    if (text_ && !text_->isEmpty())
        copyToClipboard(*text_);
    // A run fails only when it gave neither files nor text. If some files worked, it ends as Done
    // and the note tells what was skipped.
    if (results_.isEmpty() && (!text_ || text_->isEmpty())) {
        emit outputsChanged();
        QString message = output.skipped.value(0);
        if (message.isEmpty())
            message = (action == A::Ocr || action == A::PdfText) ? QStringLiteral("No text found.")
                                                                 : QStringLiteral("Nothing was made.");
        setPhase(Phase::Failed, message);
        return;
    }
    const QString summary = FileActionWork::note(action, output);
    note_ = summary.isEmpty() ? std::nullopt : std::optional<QString>(summary);
    emit outputsChanged();
    setPhase(Phase::Done);
    emit notice(QStringLiteral("checkmark.circle.fill"), FileAction::title(action), QStringLiteral("Done"), 2.0);
}

void FileActions::move(int position, int step)
{
    if (!job_)
        return;
    const int target = position + step;
    // A step past either end is ignored, so the first item can't move up nor the last one down.
    if (position < 0 || position >= job_->files.size() || target < 0 || target >= job_->files.size())
        return;
    Job changed = *job_;
    changed.files.swapItemsAt(position, target);
    setJob(changed);
}

void FileActions::remove(const QString& file)
{
    if (!job_)
        return;
    Job changed = *job_;
    // Removes every entry with this path, and an empty list ends the job, because start() and
    // run() count on a job having files.
    changed.files.removeAll(file);
    if (changed.files.isEmpty())
        setJob(std::nullopt);
    else
        setJob(changed);
}

void FileActions::close()
{
    // This doesn't stop a running worker; it only makes its answers count as outdated.
    setJob(std::nullopt);
    setPhase(Phase::Options);
}

void FileActions::backToOptions()
{
    if (phase_ == Phase::Failed)
        setPhase(Phase::Options);
}

// Shows results that are already there, without a run. Unlike finish(), it neither copies the text
// nor emits a notice.
void FileActions::showFinished(const QStringList& results, const std::optional<QString>& text, const QString& note)
{
    results_ = results;
    text_ = text;
    note_ = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    emit outputsChanged();
    setPhase(Phase::Done);
}

void FileActions::reveal()
{
    if (results_.isEmpty())
        return;
    // The copy lets the callback tell whether the same results are still on show, and the QPointer
    // covers the case that this object is gone by then.
    const QStringList shown = results_;
    revealer_->reveal(shown, [self = QPointer<FileActions>(this), shown] {
        // Said in the results row, unless the row shows other results by now.
        if (!self || self->results_ != shown)
            return;
        self->note_ = shown.size() == 1
            ? QStringLiteral("No file manager is installed to show “%1”.").arg(QFileInfo(shown.front()).fileName())
            : QStringLiteral("No file manager is installed to show these %1 files.").arg(shown.size());
        emit self->outputsChanged();
    });
}

void FileActions::copyFiles()
{
    QClipboard* board = clipboard();
    if (!board)
        return;
    // With no results the clipboard is emptied, so a later paste can't bring in something older.
    if (results_.isEmpty()) {
        board->clear();
        return;
    }
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = "copy";
    for (const QString& file : results_) {
        urls << QUrl::fromLocalFile(file);
        gnome += '\n' + urls.back().toEncoded();
    }
    data->setUrls(urls);
    // The form GNOME-style file managers paste as a copy of the files.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    // The clipboard takes ownership of data, so it isn't deleted here.
    board->setMimeData(data);
}

void FileActions::shelve()
{
    // Copied before close(), whose signals may reach a handler that starts another job and clears
    // results_.
    const QStringList files = results_;
    close();
    emit shelveRequested(files);
}

void FileActions::addTextToLater()
{
    if (!text_ || text_->isEmpty())
        return;
    // The label names the job's first file, as in "text from scan.png". Text shown without a job
    // is labelled "text from file".
    const QString name = job_ && !job_->files.isEmpty() ? QFileInfo(job_->files.front()).fileName() : QString();
    emit laterRequested(*text_, QStringLiteral("text from ") + (name.isEmpty() ? QStringLiteral("file") : name));
}
