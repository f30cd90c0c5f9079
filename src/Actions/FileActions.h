#pragma once

#include "Actions/FileAction.h"
#include "Actions/FileActionWork.h"

#include <QObject>
#include <QThreadPool>
#include <QUuid>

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
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY phaseChanged)
    Q_PROPERTY(QStringList results READ results NOTIFY outputsChanged)
    Q_PROPERTY(QString text READ text NOTIFY outputsChanged)
    Q_PROPERTY(QString note READ note NOTIFY outputsChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double videoDuration READ videoDuration NOTIFY optionsChanged)

public:
    enum class Phase { Options, Running, Done, Failed };
    Q_ENUM(Phase)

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

    explicit FileActions(QObject* parent = nullptr);
    ~FileActions() override;

    static QList<Action> actions(const QStringList& files) { return FileAction::offered(files); }

    const std::optional<Job>& job() const { return job_; }
    bool hasJob() const { return job_.has_value(); }
    QStringList jobFiles() const { return job_ ? job_->files : QStringList(); }
    Action jobAction() const { return job_ ? job_->action : Action::Convert; }
    Phase phase() const { return phase_; }
    QString failure() const { return failure_; }
    QStringList results() const { return results_; }
    QString text() const { return text_.value_or(QString()); }
    const std::optional<QString>& extractedText() const { return text_; }
    QString note() const { return note_.value_or(QString()); }
    double progress() const { return progress_; }
    double videoDuration() const { return options_.videoDuration; }
    const Options& options() const { return options_; }
    void setOptions(const Options& options);

    Q_INVOKABLE void start(FileAction::Action action, const QStringList& files);
    Q_INVOKABLE void run();
    Q_INVOKABLE void move(int position, int step);
    Q_INVOKABLE void remove(const QString& file);
    // The panel closes a job, or goes back from a failure to the same job's options.
    Q_INVOKABLE void close();
    Q_INVOKABLE void backToOptions();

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

private:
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
    QThreadPool pool_;
};
