/*
 * Runs the apertium command-line program to list its language pairs and to translate text. pairs()
 * blocks its caller, while translate() returns at once after wiring a QProcess whose signals, a
 * timer and the owner's destruction compete to end the run. They share a "finished" property on
 * the process, so the first to set it wins and done is called at most once.
 */
#include "Platform/Text/Apertium.h"

#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace Apertium {

namespace {

constexpr qint64 outputCap = 1 << 20;

QString program() { return QStandardPaths::findExecutable(QStringLiteral("apertium")); }

QString targetOf(const QString& pair)
{
    // "eng-spa" gives "spa"; a variant after an underscore is dropped, so "eng-cat_valencia" gives
    // "cat".
    QString target = pair.section(QLatin1Char('-'), 1);
    return target.section(QLatin1Char('_'), 0, 0);
}

} // namespace

QStringList parsePairs(const QByteArray& output)
{
    QStringList result;
    for (const QByteArray& line : output.split('\n')) {
        const QString pair = QString::fromUtf8(line).trimmed();
        if (!pair.isEmpty() && pair.contains(QLatin1Char('-')))
            result << pair;
    }
    return result;
}

QStringList pairs()
{
    const QString apertium = program();
    if (apertium.isEmpty())
        return {};
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(apertium, {QStringLiteral("-l")});
    // False also covers a program that never started. After a time-out the second wait lets the
    // killed process be collected before its QProcess is destroyed.
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return parsePairs(process.readAllStandardOutput().left(outputCap));
}

QString defaultPair(const QStringList& pairs, const QString& language)
{
    for (const QString& pair : pairs)
        if (targetOf(pair) == language)
            return pair;
    // With no pair into the language the first one listed is used; an empty list gives an empty
    // string, which translate() answers with a default Outcome.
    return pairs.value(0);
}

// The three-letter code ("eng", not "en") is what defaultPair() can compare with the targets of
// pairs such as "spa-eng".
QString userLanguage() { return QLocale::languageToCode(QLocale().language(), QLocale::ISO639Part3); }

void translate(const QString& pair, const QString& text, QObject* context, std::function<void(Outcome)> done,
               int timeoutMs)
{
    const QString apertium = program();
    if (apertium.isEmpty() || pair.isEmpty()) {
        // Answering from the event loop keeps done from running inside the caller's own call, and
        // the context drops the answer if it is destroyed first.
        QTimer::singleShot(0, context, [done] { done({}); });
        return;
    }
    auto* process = new QProcess(context);
    auto* timer = new QTimer(process);
    auto output = std::make_shared<QByteArray>();
    auto errors = std::make_shared<QByteArray>(); // the start of standard error, for the message
    auto finish = [process, done](Outcome outcome) {
        if (process->property("finished").toBool())
            return;
        process->setProperty("finished", true);
        // Deletion is deferred because this runs inside a signal of the process or of its child
        // timer.
        process->deleteLater();
        done(std::move(outcome));
    };
    // The child leads a process group whose id is its own pid, which is what the negative pid in
    // the kill calls addresses.
    process->setChildProcessModifier([] { ::setpgid(0, 0); }); // a time-out stops the whole pipeline
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process->setProcessEnvironment(env);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, output] {
        const QByteArray chunk = process->readAllStandardOutput();
        // Output past the cap is still read and then dropped, so it doesn't pile up in the
        // QProcess buffer.
        if (output->size() < outputCap)
            output->append(chunk.left(outputCap - output->size()));
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errors] {
        const QByteArray chunk = process->readAllStandardError();
        if (errors->size() < 4096)
            errors->append(chunk.left(4096 - errors->size()));
    });
    QObject::connect(process, &QProcess::finished, process, [process, output, errors, finish](int code, QProcess::ExitStatus status) {
        // Takes in what arrived after the last readyRead, within the same cap.
        output->append(process->readAllStandardOutput().left(std::max<qint64>(0, outputCap - output->size())));
        if (status != QProcess::NormalExit || code != 0) {
            errors->append(process->readAllStandardError().left(std::max<qint64>(0, 4096 - errors->size())));
            QString first;
            for (const QByteArray& line : errors->split('\n'))
                if (!(first = QString::fromUtf8(line).trimmed()).isEmpty())
                    break;
            finish({Outcome::Kind::failed, {}, first});
            return;
        }
        const QString translated = QString::fromUtf8(*output).trimmed();
        finish(translated.isEmpty() ? Outcome{Outcome::Kind::empty, {}, {}}
                                    : Outcome{Outcome::Kind::translated, translated, {}});
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        // A program that fails to start emits no finished signal, so it is answered here. A crash
        // does emit one and is handled above.
        if (error == QProcess::FailedToStart)
            finish({});
    });
    // The owner going while the program runs (the notch closed mid-translation) stops the run
    // with it, its answer going nowhere: a QProcess destroyed with its program running warns.
    QObject::connect(context, &QObject::destroyed, process, [process] {
        // Set before the waits, which can deliver the finished signal, so that done is not called
        // for an owner that is going away.
        process->setProperty("finished", true);
        if (process->state() == QProcess::Starting)
            process->waitForStarted(1000);
        if (process->state() == QProcess::Running) {
            if (process->processId() > 0)
                ::kill(-pid_t(process->processId()), SIGKILL);
            process->waitForFinished(1000);
        }
    });
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, finish] {
        // processId() is 0 once the program has ended, and kill with 0 would signal this
        // application's own group.
        if (process->processId() > 0)
            ::kill(-pid_t(process->processId()), SIGKILL);
        finish({Outcome::Kind::timedOut, {}, {}});
    });
    process->start(apertium, {pair});
    process->write(text.toUtf8());
    // The program sees the end of its input once the queued text is written; without this it would
    // go on waiting for more.
    process->closeWriteChannel();
    timer->start(timeoutMs);
}

} // namespace Apertium
