#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// Small pieces the view models share.
namespace ModelHelpers {

// A view model's link to the store it shows: drops every connection from the store held so far to
// `owner` and holds `store` instead. False when `store` is the one held already (nothing to do).
template <class Store>
bool relink(QObject* owner, QPointer<Store>& held, Store* store)
{
    if (held == store)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, owner, nullptr);
    held = store;
    return true;
}

// The record of `items` whose id reads `id`.
template <class List>
auto findById(const List& items, const QString& id) -> std::optional<typename List::value_type>
{
    for (const auto& item : items)
        if (item.idText() == id)
            return item;
    return std::nullopt;
}

} // namespace ModelHelpers
