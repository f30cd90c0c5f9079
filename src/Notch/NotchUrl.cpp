/*
 * Turns a link into an action with its optional process id or tab, and finds the session a jump
 * means. The host selects the action, and parse() then reads just the query value that action
 * uses; a value it cannot use leaves the field absent and the action in place.
 */
#include "Notch/NotchUrl.h"

#include <QUrlQuery>

#include <algorithm>

namespace {

std::optional<QString> queryValue(const QUrl& url, const QString& name)
{
    const QUrlQuery query(url);
    // The first item of that name decides: if it is empty, a later one with a value is not looked
    // at.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    return std::nullopt;
}

QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

NotchUrl NotchUrl::parse(const QUrl& url)
{
    NotchUrl out;
    if (url.scheme() != QLatin1String("halvane"))
        return out;
    // Any host that names no link action opens the notch.
    out.action = AppActions::fromUrlHost(url.host()).value_or(Action::Open);
    if (out.action == Action::Jump) {
        if (const auto value = queryValue(url, QStringLiteral("pid"))) {
            bool ok = false;
            const qint32 pid = value->toInt(&ok, 10);
            // toInt() ignores whitespace around a number, so "%2012", decoded to " 12", would pass
            // as 12 without this test.
            const bool spaced = std::any_of(value->begin(), value->end(), [](QChar c) { return c.isSpace(); });
            if (ok && !spaced)
                out.pid = pid;
        }
    } else if (out.action == Action::Open) {
        if (const auto value = queryValue(url, QStringLiteral("tab")))
            out.tab = tabNamed(*value);
    }
    return out;
}

NotchTab NotchUrl::tabNamed(const QString& value)
{
    const QString wanted = value.toLower();
    const QString bare = withoutSpaces(wanted);
    // Titles are compared without spaces on both sides, keys with the spaces kept: "AI Usage",
    // "aiusage" and the key "usage" all give the Usage tab.
    for (const NotchTab& tab : NotchTab::builtIns())
        if (withoutSpaces(tab.title().toLower()) == bare || tab.key() == wanted)
            return tab;
    return NotchTab::custom(wanted);
}

std::optional<qsizetype> NotchUrl::jumpIndex(const QList<std::optional<qint32>>& pids, std::optional<qint32> wanted)
{
    // Two absent optionals compare equal, which covers the case of no id asked: for {5, none},
    // wanting 5 gives 0 and wanting none gives 1.
    for (qsizetype i = 0; i < pids.size(); ++i)
        if (pids.at(i) == wanted)
            return i;
    return std::nullopt;
}
