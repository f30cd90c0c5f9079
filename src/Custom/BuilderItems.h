#pragma once

#include "Support/VisibleText.h"

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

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
    Q_PROPERTY(QString text READ shownText CONSTANT) // the agent's words, hidden characters marked
    Q_PROPERTY(bool done MEMBER done CONSTANT)

public:
    QString id;
    QString icon;
    QString text;
    bool done = false;
    bool operator==(const BuilderStep&) const = default;
    QString shownText() const { return VisibleText::shown(text); }
};

// One line of the build's timeline as the engine keeps it.
struct BuilderTimelineStep {
    QUuid id;
    QString icon;
    QString text;
    bool done = false;
    bool operator==(const BuilderTimelineStep&) const = default;
};

// One setting of a gallery widget, as its form shows it: a menu of options when it has them,
// else a text field with its placeholder; `value` is the default.
struct GalleryParamItem {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString placeholder MEMBER placeholder CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(bool hasOptions MEMBER hasOptions CONSTANT)
    Q_PROPERTY(QStringList options MEMBER options CONSTANT)

public:
    QString key;
    QString label;
    QString placeholder;
    QString value;
    bool hasOptions = false;
    QStringList options;
    bool operator==(const GalleryParamItem&) const = default;
};

// One ready-made widget of the gallery as its card and form show it.
struct GalleryEntry {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString blurb MEMBER blurb CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(QString refresh MEMBER refresh CONSTANT)
    Q_PROPERTY(QList<GalleryParamItem> params MEMBER params CONSTANT)

public:
    QString id;
    QString title;
    QString symbol;
    QString tint;
    QString blurb;
    QString category;
    QString refresh;
    QList<GalleryParamItem> params;
    bool operator==(const GalleryEntry&) const = default;
};
