/*
 * Turns the usage figures into maps keyed by field name, with each limit window as a nested map in
 * the "limits" list. Unset optionals all pass through one helper, so a key is present whether or
 * not its value is.
 */
#include "Usage/ClaudeUsage.h"
#include "Usage/CodexUsage.h"
#include "Usage/LimitWindow.h"

namespace {

template <typename T>
QVariant optional(const std::optional<T>& value)
{
    // A null value rather than an empty QVariant, which QML would read as undefined.
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

} // namespace

QVariantMap LimitWindow::toVariantMap() const
{
    // computeCodex clears a reset that has passed, so such a window comes out with usedPercent 0
    // and resetsAt null.
    return {
        {QStringLiteral("label"), label},
        {QStringLiteral("usedPercent"), usedPercent},
        {QStringLiteral("resetsAt"), optional(resetsAt)},
    };
}

QVariantList toVariantList(const QList<LimitWindow>& windows)
{
    QVariantList list;
    list.reserve(windows.size());
    for (const LimitWindow& window : windows)
        list.append(window.toVariantMap());
    return list;
}

// blockEnds is null unless computeClaude found a block that ends after the present moment.
QVariantMap ClaudeUsage::toVariantMap() const
{
    return {
        {QStringLiteral("found"), found},
        {QStringLiteral("blockTokens"), blockTokens},
        {QStringLiteral("blockEnds"), optional(blockEnds)},
        {QStringLiteral("todayTokens"), todayTokens},
        {QStringLiteral("todayMessages"), todayMessages},
        {QStringLiteral("weekTokens"), weekTokens},
        {QStringLiteral("topModel"), optional(topModel)},
        {QStringLiteral("limits"), toVariantList(limits)},
        {QStringLiteral("limitsError"), optional(limitsError)},
        {QStringLiteral("limitsUpdated"), optional(limitsUpdated)},
    };
}

// Without a sessions folder computeCodex returns a default value, which still gives every key
// here, with an empty limits list.
QVariantMap CodexUsage::toVariantMap() const
{
    return {
        {QStringLiteral("found"), found},
        {QStringLiteral("limits"), toVariantList(limits)},
        {QStringLiteral("limitsUpdated"), optional(limitsUpdated)},
        {QStringLiteral("todayTokens"), todayTokens},
        {QStringLiteral("weekTokens"), weekTokens},
        {QStringLiteral("plan"), optional(plan)},
    };
}
