#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

// What running a command bar entry does. The copies of an entry share one callable: the bar
// copies its entries on every keystroke, and copying a callable with its captures would cost an
// allocation each time.
class CommandAction {
public:
    CommandAction() = default;
    template <typename F>
    requires(!std::same_as<std::remove_cvref_t<F>, CommandAction> && std::invocable<F&>)
        CommandAction(F&& f) // NOLINT: converts from any callable, as std::function does
        : m_call(std::make_shared<const std::function<void()>>(std::forward<F>(f)))
    {
    }

    explicit operator bool() const { return m_call && *m_call; }
    void operator()() const
    {
        if (*this)
            (*m_call)();
    }

private:
    std::shared_ptr<const std::function<void()>> m_call;
};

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
    CommandAction perform;
    // The title names what runs or is opened (a project's folder, a link, a snippet of code): it
    // reads as written whatever its letters (VisibleText::literal); prose keeps its own direction.
    bool titleAsWritten = false;

    static QString groupTitle(Group group);
    // What the ranking adds to a non-zero match score.
    static int groupBonus(Group group);
};

Q_DECLARE_METATYPE(CommandItem)
