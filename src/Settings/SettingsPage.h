#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The settings window's pages and the sidebar groups that hold them. A page's raw value is what
// the `settingsPage` setting stores; every text a page shows or is found by comes from one table.
namespace SettingsPage {
Q_NAMESPACE

enum class Page { general,
                  tabs,
                  agents,
                  usage,
                  clipboard,
                  later,
                  about };
Q_ENUM_NS(Page)

enum class Group { general,
                   agents,
                   tools,
                   app };
Q_ENUM_NS(Group)

// Every page, in sidebar order.
const QList<Page>& all();
QString raw(Page page);
// The page whose raw value is exactly `raw` (case-sensitive, untrimmed).
std::optional<Page> fromRaw(QStringView raw);
QString title(Page page);
QString symbol(Page page);
QString subtitle(Page page);
QString keywords(Page page);

const QList<Group>& groups();
// A group's raw value is also its header text.
QString raw(Group group);
std::optional<Group> groupFromRaw(QStringView raw);
QList<Page> pages(Group group);

// The search field's text as `matches` takes it: trimmed of white space and line breaks, lower
// case; inner spaces stay.
QString normalise(const QString& query);
// Whether the page is a hit for a normalised query: it runs somewhere through the title, one
// space and the keywords. Canonically equivalent characters are equal; nothing else folds.
bool matches(Page page, const QString& normalisedQuery);

} // namespace SettingsPage
