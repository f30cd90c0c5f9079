/*
 * Adds an item to the Later list or prints the list, as the first positional word asks. `later`
 * makes and loads one store per run, then hands it to `add`, which may change it, or to `list`,
 * which gets it const. Both skip that first word and join the rest with spaces, as the new text or
 * as the search words. The status is 0 on success, 1 when nothing was added or the save failed,
 * and 2 for wrong usage.
 */
#include "CLI/LaterCommand.h"
#include "Support/Defaults.h"

#include "Support/StoredList.h"
#include "Widgets/LaterStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace BraskCLI {

namespace {

// The first "#" comes from the lead and the others from the separator, so the tags a and b give "
// #a #b".
QString tagsSuffix(const QStringList& tags)
{
    return tags.isEmpty() ? QString() : QStringLiteral("  #") + tags.join(QStringLiteral(" #"));
}

// A missing value is written as null, so the keys are the same for each listed item.
QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

QJsonObject listed(const LaterItem& item)
{
    return {
        {QStringLiteral("id"), item.idText()},
        {QStringLiteral("kind"), LaterItem::raw(item.kind)},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("url"), orNull(item.url)},
        {QStringLiteral("text"), orNull(item.text)},
        {QStringLiteral("tags"), QJsonArray::fromStringList(item.tags)},
        {QStringLiteral("pinned"), item.pinned},
        {QStringLiteral("created"), laterDateText(item.created)},
    };
}

int add(LaterStore& store, const Args& args)
{
    QString text = args.positional.mid(1).join(QLatin1Char(' '));
    if (text.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask later add \"a note, idea or link #tag\" [--title T] [--tag t]"));
        return 2;
    }
    // The tag travels inside the text, so hash signs at both ends are dropped before one is put
    // back: "#work" and "work" both append " #work".
    if (auto tag = args.option(QStringLiteral("tag"))) {
        while (tag->startsWith(QLatin1Char('#')))
            tag->remove(0, 1);
        while (tag->endsWith(QLatin1Char('#')))
            tag->chop(1);
        text += QStringLiteral(" #") + *tag;
    }
    std::optional<LaterItem> item;
    const auto title = args.option(QStringLiteral("title"));
    // The title is used only when the text without its tags reads as a URL; other text goes to
    // `store.add` whole, tags included.
    const auto link = title ? LaterStore::asURL(LaterStore::stripTags(text)) : std::nullopt;
    if (link)
        item = store.addLink(*link, title, LaterStore::tags(text), QStringLiteral("cli"));
    else
        item = store.add(text, QStringLiteral("cli"));
    if (!item)
        return 1;
    if (!store.keptAside().isEmpty())
        BraskCLI::fail(StoredList::keptAsideNotice(LaterStore::file(), store.keptAside()) + QLatin1Char('.'));
    // The item is already in the store here, but success is printed only once the store reports it
    // saved.
    if (!store.saved()) {
        BraskCLI::fail(QStringLiteral("Couldn't save %1: %2.").arg(LaterStore::file(), store.saveError()));
        return 1;
    }
    print(QStringLiteral("✓ saved ") + LaterItem::raw(item->kind) + QStringLiteral(": ") + item->title
          + tagsSuffix(item->tags));
    return 0;
}

int list(const LaterStore& store, const Args& args)
{
    const QList<LaterItem> items
        = store.filtered(args.option(QStringLiteral("tag")), std::nullopt, args.positional.mid(1).join(QLatin1Char(' ')));
    // Tested before the empty case, so a search without matches still prints a JSON array.
    if (args.flag(QStringLiteral("json"))) {
        QJsonArray array;
        for (const LaterItem& item : items)
            array.append(listed(item));
        printJSON(array);
        return 0;
    }
    if (items.isEmpty()) {
        print(QStringLiteral("Nothing saved."));
        return 0;
    }
    for (const LaterItem& item : items) {
        // The pin wins over the kind: a pinned note shows 📌, not 📝.
        const QString glyph = item.pinned        ? QStringLiteral("📌")
            : item.kind == LaterItem::Kind::Note ? QStringLiteral("📝")
                                                 : QStringLiteral("🔗");
        print(glyph + QLatin1Char(' ') + item.title + (item.url ? QStringLiteral("  ") + *item.url : QString())
              + tagsSuffix(item.tags));
    }
    return 0;
}

} // namespace

int later(const Args& args)
{
    LaterStore store{Defaults::shared()};
    store.load();
    const QString sub = args.positional.value(0, QStringLiteral("list"));
    if (sub == QLatin1String("add"))
        return add(store, args);
    if (sub == QLatin1String("list") || sub == QLatin1String("ls"))
        return list(store, args);
    BraskCLI::fail(QStringLiteral("Usage: brask later add \"…\" | brask later list [--tag t] [--json]"));
    return 2;
}

} // namespace BraskCLI
