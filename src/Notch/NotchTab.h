#pragma once

#include "Notch/TabRecord.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

enum class NotchTabKind : int;

// One tab of the open notch: a tab of the registry (the built-ins, each one record of its table in
// NotchTab.cpp, and any added with add()), or the tab of a custom widget (carrying its id).
class NotchTab final {
    Q_GADGET
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QString view READ view CONSTANT)
    Q_PROPERTY(bool isCustom READ isCustom CONSTANT)
    Q_PROPERTY(QString customId READ customId CONSTANT)

public:
    // The built-ins' enumerators, in NotchTabKind.h: only the code that names a tab includes them,
    // so a new tab rebuilds little.
    using Kind = NotchTabKind;

    NotchTab() = default;
    NotchTab(Kind kind)
        : m_kind(kind)
    {
    } // NOLINT: a built-in kind is a tab
    static NotchTab custom(const QString& id);

    // The tabs of the registry in their default order (also the order the URL handler matches
    // names): the twelve built-ins, then those added.
    static const QList<NotchTab>& builtIns();
    // Adds a tab to the registry (a test's own, say) and returns it; its key must be new.
    static NotchTab add(const TabRecord& record);
    // The tab whose persisted key this is ("agents", "custom:<id>"), if any.
    static std::optional<NotchTab> fromKey(const QString& key);

    Kind kind() const { return m_kind; }
    bool isCustom() const;
    QString customId() const { return m_id; }
    QString key() const;
    QString title() const;
    QString symbol() const;
    // The file of the Halvane module that shows the tab; a custom widget's tab has none here.
    QString view() const;
    // The tab's record; null for a custom widget's tab.
    const TabRecord* record() const;

    bool operator==(const NotchTab& other) const
    {
        return m_kind == other.m_kind && (!isCustom() || m_id == other.m_id);
    }

private:
    NotchTab(Kind kind, QString id)
        : m_kind(kind)
        , m_id(std::move(id))
    {
    }

    // A tab added to the registry has a kind past the enumerators: none of the built-ins' code
    // names it.
    Kind m_kind{}; // the first built-in
    QString m_id;
};

size_t qHash(const NotchTab& tab, size_t seed = 0);

Q_DECLARE_METATYPE(NotchTab)
