#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// Runs a widget's entry script once as a child process with the widget environment and a
// time limit. Every widget run goes through `runDetailed`: the app's refresh and action runs
// and `brask run`, `validate` and `preview`, so a widget behaves the same in the terminal and
// in the notch.
//
// The child is spawned without a shell (the program and its arguments as a list), in its own
// process group, and watched from the event loop: no thread waits on a script. On time-out
// the whole group gets SIGTERM and, a second later, SIGKILL. Each output stream keeps at most
// `OutputCap` bytes; the rest is read and dropped.
namespace CommandRunner {

inline constexpr qsizetype OutputCap = 1024 * 1024;

// success: the script's standard output; failure: one user-facing sentence.
struct Result {
    bool ok = false;
    QString text;

    static Result success(const QString& output) { return {true, output}; }
    static Result failure(const QString& message) { return {false, message}; }
    bool operator==(const Result&) const = default;
};

struct Timed {
    Result result;
    QString stderrText;
    double duration = 0; // seconds, secret look-ups included
    std::optional<int> exitCode; // none when the script didn't run to an exit
};

struct Request {
    QString dir; // the widget folder
    QString entry; // the manifest's "entry", relative to dir
    double timeout = 10;
    QString widgetId; // names the state folder: always the widget's folder name
    QStringList secrets;
    QMap<QString, QString> env; // extra variables (action runs); a secret wins on a clash
};

// Reads one widget secret; called on a worker thread, never on the main thread. A locked or
// absent keyring gives nothing, never a prompt.
using SecretLookup = std::function<std::optional<QString>(const QString& name)>;

// The lookup every run uses; tests install their own.
void setSecretLookup(SecretLookup lookup);
// A widget secret as every caller sees it, runs included: the stored value without leading or
// trailing line ends (a value piped into `secret-tool store` ends with one); none when nothing
// is left.
std::optional<QString> secret(const QString& name);

// Starts one run. `done` is called once, on `context`'s thread, unless `context` is destroyed
// first. Must be called on a thread with an event loop (the main thread).
void runDetailed(const Request& request, QObject* context, std::function<void(const Timed&)> done);

// The same run for the command-line tool: spins a local event loop until it ends.
Timed runAndWait(const Request& request);

// "Secret NAME isn't set. …": the message of a missing secret.
QString missingSecretMessage(const QString& name);

// "Timed out after Ns" with the timeout cut toward zero; absurd values never crash.
QString timedOutMessage(double timeout);

// The widget environment's PATH: the usual tool folders, then the inherited PATH without
// empty pieces (an empty piece would mean the current folder).
QString widgetPath(const QString& inherited);

} // namespace CommandRunner
