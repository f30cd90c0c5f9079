// The Studio's gallery face: the catalogue as QML reads it, and adding one of its widgets.
#include "Custom/CustomWidgetStore.h"
#include "Custom/Gallery.h"
#include "Custom/WidgetBuilder.h"

#include <QTimer>

namespace {

constexpr int SelectDelayMs = 150;

QVariantMap entryMap(const GalleryWidget& entry)
{
    QVariantList params;
    for (const GalleryWidget::Param& p : entry.params) {
        params << QVariantMap{{QStringLiteral("key"), p.key},
                              {QStringLiteral("label"), p.label},
                              {QStringLiteral("placeholder"), p.placeholder},
                              {QStringLiteral("value"), p.value},
                              {QStringLiteral("options"), p.options ? QVariant(*p.options) : QVariant()}};
    }
    return {{QStringLiteral("id"), entry.id}, {QStringLiteral("title"), entry.title}, {QStringLiteral("symbol"), entry.symbol}, {QStringLiteral("tint"), entry.tint}, {QStringLiteral("blurb"), entry.blurb}, {QStringLiteral("category"), entry.category}, {QStringLiteral("refresh"), entry.refresh}, {QStringLiteral("params"), params}};
}

} // namespace

QVariantList WidgetBuilder::galleryEntries() const
{
    QVariantList list;
    for (const GalleryWidget& entry : Gallery::all())
        list << entryMap(entry);
    return list;
}

QStringList WidgetBuilder::galleryCategories() const { return Gallery::categories(); }

QString WidgetBuilder::addFromGallery(const QString& id, const QVariantMap& values)
{
    const GalleryWidget* entry = Gallery::find(id);
    if (!entry)
        return QStringLiteral("No ready-made widget named %1.").arg(id);
    QMap<QString, QString> settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.insert(it.key(), it.value().toString());
    const auto name = entry->install(settings);
    if (!name)
        return name.error().message;

    if (CustomWidgetStore* store = m_host ? m_host->store() : nullptr) {
        store->scan();
        if (CustomWidget* widget = store->widget(*name))
            widget->run();
    }
    const QString key = QStringLiteral("custom:") + *name;
    if (m_host)
        m_host->unhideTab(key);
    setIsOpen(false);
    if (m_host)
        QTimer::singleShot(SelectDelayMs, this, [this, key] { m_host->selectTab(key); });
    if (m_host)
        m_host->flash(entry->symbol, entry->title, QStringLiteral("Added"), 2);
    return {};
}
