#pragma once

#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The `brask` command-line tool. Every command is a function taking the parsed words after the
// command word and returning the exit status: 0 done, 1 failed, 2 usage error. Commands are
// listed in one table (BraskCommands.cpp).
namespace BraskCLI {

// The words after the command word. Parsing is greedy on purpose: an option word takes the
// next word as its value unless that word begins with "--", so flags go after the positional
// words, at the end, or as "--flag=true".
struct Args {
    QStringList positional;
    QMap<QString, QString> options;
    QSet<QString> flags;

    Args() = default;
    explicit Args(const QStringList& words);

    // True when `name` was given without a value or with exactly the value "true".
    bool flag(const QString& name) const;
    // The option's value, or nothing when it wasn't given with a value.
    std::optional<QString> option(const QString& name) const;
};

// Runs the command named by the first word; with no words prints the main help.
int main(const QStringList& words);

// Runs a command that renders, inside the UI module, on an off-screen Qt platform. Only the UI
// module calls this (it owns the rendering libraries the plain tool never maps).
int mainUi(const QStringList& words);

// The main help, or the output-format help when `topic` is exactly "output".
void help(const std::optional<QString>& topic);

// The manual page of brask in roff, made from the same rows as the main help so the two agree.
QString manPage(const QString& version);

// Every line the tool writes goes through these three, which show each control or invisible
// formatting character of the text as its mark ("⟨U+001B⟩", VisibleText::shown), line breaks and
// tabs aside: the text may hold what others wrote (titles, notes, a script's output, a path, an
// argument), and a terminal must not act on it. What is written for scripts (printJSON) keeps
// every character as an escape of JSON instead.

// Writes "brask: " + message + a newline to standard error in one write.
void fail(const QString& message);

// Prints `text` and a newline on standard output.
void print(const QString& text);

// Writes `text` as it is shown, without a prefix or a newline, to standard error.
void printError(const QString& text);

// The widget folder named by the first positional word (a name inside the widgets folder, or a
// path when it holds "/" or is "."); reports through `fail` and returns nothing when there is
// no such word.
std::optional<QString> resolve(const Args& args);

// Prints `value` as indented JSON (keys sorted, slashes unescaped).
void printJSON(const QJsonValue& value);

// `path` with a leading "~" (alone or followed by "/") replaced by the home folder.
QString expandTilde(const QString& path);

// Where `brask skill install` puts the skill document: a label for the user and the folder
// that holds SKILL.md. Reads only --dir and --agent (default "all"); creates nothing.
struct SkillTarget {
    QString label;
    QString folder;
    bool operator==(const SkillTarget&) const = default;
};
QList<SkillTarget> skillTargets(const Args& args);

// The commands of this part of the tool.
int path(const Args& args);
int version(const Args& args);
// `brask _man`: the manual page, for the build to install.
int man(const Args& args);
int skill(const Args& args);

} // namespace BraskCLI
