#pragma once

#include "Actions/FileAction.h"
#include "Actions/FileActionWork.h"
#include "Support/VisibleText.h"

#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <optional>

// The one store of the file actions: the current job, its phase, progress and outputs, and the
// options the options panel edits (kept for the life of the process, across jobs). Main thread
// only; the work runs on a background thread and every update it sends carries its job's id
// and run number, so a late update from an earlier job never lands on the current one.
class FileActions final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY jobChanged)
    Q_PROPERTY(QStringList jobFiles READ jobFiles NOTIFY jobChanged)
    Q_PROPERTY(FileAction::Action jobAction READ jobAction NOTIFY jobChanged)
    // The job's action by its raw value ("convert"), as the views name actions.
    Q_PROPERTY(QString jobActionRaw READ jobActionRaw NOTIFY jobChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString failure READ shownFailure NOTIFY phaseChanged)
    Q_PROPERTY(QStringList results READ results NOTIFY outputsChanged)
    Q_PROPERTY(QString text READ text NOTIFY outputsChanged)
    // The run extracted text (possibly empty) rather than making files.
    Q_PROPERTY(bool hasText READ hasText NOTIFY outputsChanged)
    Q_PROPERTY(QString note READ note NOTIFY outputsChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double videoDuration READ videoDuration NOTIFY optionsChanged)
    // The header's line about the job's files, made off the main thread (a single PDF is opened to
    // count its pages); empty until the first one arrives.
    Q_PROPERTY(QString summary READ shownSummary NOTIFY summaryChanged)
    // The options, one property each, so the options panel binds them both ways. The three closed
    // sets read as their raw values: format "JPG", videoLevel "Balanced", audioFormat "M4A".
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY optionsChanged)
    Q_PROPERTY(double quality READ quality WRITE setQuality NOTIFY optionsChanged)
    Q_PROPERTY(int resizeMode READ resizeMode WRITE setResizeMode NOTIFY optionsChanged)
    Q_PROPERTY(double resizePercent READ resizePercent WRITE setResizePercent NOTIFY optionsChanged)
    Q_PROPERTY(int resizeWidth READ resizeWidth WRITE setResizeWidth NOTIFY optionsChanged)
    Q_PROPERTY(int compressLevel READ compressLevel WRITE setCompressLevel NOTIFY optionsChanged)
    Q_PROPERTY(QString pageSpec READ pageSpec WRITE setPageSpec NOTIFY optionsChanged)
    Q_PROPERTY(bool separatePages READ separatePages WRITE setSeparatePages NOTIFY optionsChanged)
    Q_PROPERTY(int rotation READ rotation WRITE setRotation NOTIFY optionsChanged)
    Q_PROPERTY(QString pdfName READ pdfName WRITE setPdfName NOTIFY optionsChanged)
    Q_PROPERTY(QString videoLevel READ videoLevel WRITE setVideoLevel NOTIFY optionsChanged)
    Q_PROPERTY(double gifWidth READ gifWidth WRITE setGifWidth NOTIFY optionsChanged)
    Q_PROPERTY(double gifFPS READ gifFPS WRITE setGifFPS NOTIFY optionsChanged)
    Q_PROPERTY(double rangeStart READ rangeStart WRITE setRangeStart NOTIFY optionsChanged)
    Q_PROPERTY(double rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY optionsChanged)
    Q_PROPERTY(QString audioFormat READ audioFormat WRITE setAudioFormat NOTIFY optionsChanged)

public:
    enum class Phase { Options,
                       Running,
                       Done,
                       Failed };
    Q_ENUM(Phase)

    // How Resize sizes the pictures: resizeMode's values, as its segmented choice offers them.
    enum ResizeMode { ResizeByPercent = 0,
                      ResizeToWidth = 1 };
    Q_ENUM(ResizeMode)

    using Action = FileAction::Action;

    struct Job {
        QUuid id;
        Action action = Action::Convert;
        QStringList files;
        bool operator==(const Job&) const = default;
    };

    // The options, edited by the options panel; `start` resets none of them except as noted.
    struct Options {
        FileOps::ImageFormat format = FileOps::ImageFormat::Jpeg;
        double quality = 0.82;
        int resizeMode = 1;
        double resizePercent = 50;
        int resizeWidth = 1920;
        int compressLevel = 1;
        QString pageSpec;
        bool separatePages = false;
        int rotation = 90;
        QString pdfName = QStringLiteral("Combined");
        VideoOps::Compression videoLevel = VideoOps::Compression::Balanced;
        double gifWidth = 480;
        double gifFPS = 15;
        double rangeStart = 0;
        double rangeEnd = 0;
        double videoDuration = 0;
        AudioOps::Format audioFormat = AudioOps::Format::M4A;
        bool operator==(const Options&) const = default;
    };

    static constexpr double compressQuality[3] = {0.85, 0.7, 0.5};
    static constexpr int compressMaxSide[3] = {0, 3000, 2000}; // 0: keep the size

    // Where reveal() shows the results; the desktop's file manager unless a test gives its own.
    class Revealer {
    public:
        virtual ~Revealer() = default;
        // `unavailable` runs when nothing could show them.
        virtual void reveal(const QStringList& paths, const std::function<void()>& unavailable) = 0;
    };

    explicit FileActions(QObject* parent = nullptr, Revealer* revealer = nullptr);
    ~FileActions() override;

    static QList<Action> actions(const QStringList& files) { return FileAction::offered(files); }

    const std::optional<Job>& job() const { return job_; }
    bool hasJob() const { return job_.has_value(); }
    QStringList jobFiles() const { return job_ ? job_->files : QStringList(); }
    Action jobAction() const { return job_ ? job_->action : Action::Convert; }
    QString jobActionRaw() const { return job_ ? FileAction::raw(job_->action) : QString(); }
    Phase phase() const { return phase_; }
    QString failure() const { return failure_; }
    QStringList results() const { return results_; }
    QString text() const { return text_.value_or(QString()); }
    bool hasText() const { return text_.has_value(); }
    const std::optional<QString>& extractedText() const { return text_; }
    QString note() const { return note_.value_or(QString()); }
    double progress() const { return progress_; }
    double videoDuration() const { return options_.videoDuration; }
    const Options& options() const { return options_; }
    void setOptions(const Options& options);
    QString summary() const { return summary_; }
    // The summary and the failure as shown: they name the user's files, whose hidden characters
    // are marked (VisibleText).
    QString shownSummary() const { return VisibleText::shown(summary_); }
    QString shownFailure() const { return VisibleText::shown(failure()); }

    QString format() const { return FileOps::raw(options_.format); }
    void setFormat(const QString& raw);
    double quality() const { return options_.quality; }
    void setQuality(double value) { set(&Options::quality, value); }
    int resizeMode() const { return options_.resizeMode; }
    void setResizeMode(int value) { set(&Options::resizeMode, value); }
    double resizePercent() const { return options_.resizePercent; }
    void setResizePercent(double value) { set(&Options::resizePercent, value); }
    int resizeWidth() const { return options_.resizeWidth; }
    void setResizeWidth(int value) { set(&Options::resizeWidth, value); }
    int compressLevel() const { return options_.compressLevel; }
    void setCompressLevel(int value) { set(&Options::compressLevel, value); }
    QString pageSpec() const { return options_.pageSpec; }
    void setPageSpec(const QString& value) { set(&Options::pageSpec, value); }
    bool separatePages() const { return options_.separatePages; }
    void setSeparatePages(bool value) { set(&Options::separatePages, value); }
    int rotation() const { return options_.rotation; }
    void setRotation(int value) { set(&Options::rotation, value); }
    QString pdfName() const { return options_.pdfName; }
    void setPdfName(const QString& value) { set(&Options::pdfName, value); }
    QString videoLevel() const { return VideoOps::label(options_.videoLevel); }
    void setVideoLevel(const QString& label);
    double gifWidth() const { return options_.gifWidth; }
    void setGifWidth(double value) { set(&Options::gifWidth, value); }
    double gifFPS() const { return options_.gifFPS; }
    void setGifFPS(double value) { set(&Options::gifFPS, value); }
    double rangeStart() const { return options_.rangeStart; }
    void setRangeStart(double value) { set(&Options::rangeStart, value); }
    double rangeEnd() const { return options_.rangeEnd; }
    void setRangeEnd(double value) { set(&Options::rangeEnd, value); }
    QString audioFormat() const { return AudioOps::raw(options_.audioFormat); }
    void setAudioFormat(const QString& raw);

    Q_INVOKABLE void start(FileAction::Action action, const QStringList& files);
    Q_INVOKABLE void run();
    Q_INVOKABLE void move(int position, int step);
    Q_INVOKABLE void remove(const QString& file);
    // The panel closes a job, or goes back from a failure to the same job's options.
    Q_INVOKABLE void close();
    Q_INVOKABLE void backToOptions();

    // What the results offer: the files shown in the file manager, put on the clipboard (as
    // files a file manager pastes), or on the shelf (which ends the job), and the text saved to
    // Later.
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void copyFiles();
    Q_INVOKABLE void shelve();
    Q_INVOKABLE void addTextToLater();

    // A finished job's outputs shown as if a run had made them (the command-line renders).
    void showFinished(const QStringList& results, const std::optional<QString>& text, const QString& note);

    FileActionSnapshot snapshot() const;
    // Waits until every run has finished its work (tests, shutdown).
    void waitForRuns();

signals:
    void jobChanged();
    void phaseChanged();
    void outputsChanged();
    void progressChanged();
    void optionsChanged();
    // A finished run made something: the notch shows a short notice with these.
    void notice(const QString& icon, const QString& text, const QString& detail, double seconds);
    // `shelf` and `edit` never make a job; the composition root routes these.
    void shelveRequested(const QStringList& files);
    void editRequested(const QString& file);
    // Text to keep in the Later list, with where it came from ("text from scan.png").
    void laterRequested(const QString& text, const QString& source);
    void summaryChanged();

private:
    template <class T>
    void set(T Options::*field, const T& value)
    {
        Options changed = options_;
        changed.*field = value;
        setOptions(changed);
    }
    void describeJob();
    void setPhase(Phase phase, const QString& failure = {});
    void setProgress(double value);
    void setJob(std::optional<Job> job);
    bool isCurrent(const QUuid& id, quint64 run) const;
    void finish(const QUuid& id, quint64 run, const FileActionOutput& output);
    void probeDuration(const QUuid& id, const QString& file, Action action);

    std::optional<Job> job_;
    Phase phase_ = Phase::Options;
    QString failure_;
    QStringList results_;
    std::optional<QString> text_;
    std::optional<QString> note_;
    double progress_ = 0;
    Options options_;
    quint64 runs_ = 0;
    QString summary_;
    quint64 describes_ = 0;
    std::optional<std::pair<QStringList, double>> described_;
    Revealer* revealer_ = nullptr;
    QThreadPool pool_;
};
