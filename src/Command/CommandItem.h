#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <functional>

// One entry of the command bar: a tab, an action, an agent session, a widget, a gallery widget,
// a clip, a Later item, a reminder or the answer. Two entries with the same id are the same entry
// for the list and for the usage memory. Running an entry never goes back to the catalogue: it
// acts on what it captured when the catalogue was built.
struct CommandItem {
    Q_GADGET
public:
    // The raw value of a group is the section title the view shows.
    enum class Group { Answer,
                       Top,
                       Tab,
                       Action,
                       Agent,
                       Widget,
                       Gallery,
                       Clip,
                       Later,
                       Reminder };
    Q_ENUM(Group)

    QString id;
    Group group = Group::Action;
    QString title;
    QString subtitle;
    QString symbol;
    QColor tint;
    QString keywords; // separated by single spaces; never shown
    QString hint; // the verb shown on the highlighted row
    std::function<void()> perform;

    static QString groupTitle(Group group);
    // What the ranking adds to a non-zero match score.
    static int groupBonus(Group group);
};

Q_DECLARE_METATYPE(CommandItem)
