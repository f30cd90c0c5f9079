#pragma once

#include <QObject>
#include <QString>

// A coding agent the widget builder can run, as the Studio shows it: its kind ("claude",
// "codex", "opencode"), the command found on the PATH and the name shown.
struct BuilderAgent {
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString command MEMBER command CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

public:
    QString kind;
    QString command;
    QString name;
    bool operator==(const BuilderAgent&) const = default;
};

// One line of the build's timeline: its symbol, its text and whether it is over.
struct BuilderStep {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool done MEMBER done CONSTANT)

public:
    QString id;
    QString icon;
    QString text;
    bool done = false;
    bool operator==(const BuilderStep&) const = default;
};
