// The Studio's gallery face: the catalogue as QML reads it, and adding one of its widgets.
#include "Custom/CustomWidgetStore.h"
#include "Custom/Gallery.h"
#include "Custom/WidgetBuilder.h"

#include <QTimer>

namespace {

constexpr int SelectDelayMs = 150;

// Flattens a catalogue entry into the value type QML reads. A parameter's optional choice list
// becomes a flag and a list, so a parameter without choices stays distinct from one whose list is
// empty.
GalleryEntry shownEntry(const GalleryWidget& entry)
{
    QList<GalleryParamItem> params;
    params.reserve(entry.params.size());
    for (const GalleryWidget::Param& p : entry.params)
        params << GalleryParamItem{p.key, p.label, p.placeholder, p.value, p.options.has_value(), p.options.value_or(QStringList())};
    return {entry.id, entry.title, entry.symbol, entry.tint, entry.blurb, entry.category, entry.refresh, params};
}

} // namespace

QList<GalleryEntry> WidgetBuilder::galleryEntries() const
{
    QList<GalleryEntry> list;
    for (const GalleryWidget& entry : Gallery::all())
        list << shownEntry(entry);
    return list;
}

QStringList WidgetBuilder::galleryCategories() const { return Gallery::categories(); }

QString WidgetBuilder::addFromGallery(const QString& id, const QVariantMap& values)
{
    const GalleryWidget* entry = Gallery::find(id);
    if (!entry)
        return QStringLiteral("No ready-made widget named %1.").arg(id);
    // The form's values arrive as variants; one with no text form goes in as an empty string
    // instead of being left out.
    QMap<QString, QString> settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.insert(it.key(), it.value().toString());
    const auto name = entry->install(settings);
    if (!name)
        return name.error().message;

    if (CustomWidgetStore* store = m_host ? m_host->store() : nullptr) {
        // The scan precedes the lookup so that the store can find the folder just installed; the
        // lookup may still give null, and then nothing is run.
        store->scan();
        if (CustomWidget* widget = store->widget(*name))
            widget->run();
    }
    const QString key = QStringLiteral("custom:") + *name;
    if (m_host)
        m_host->unhideTab(key);
    setIsOpen(false);
    // With the builder as context, the delayed call is dropped if the builder is destroyed within
    // the delay.
    if (m_host)
        QTimer::singleShot(SelectDelayMs, this, [this, key] { m_host->selectTab(key); });
    if (m_host)
        m_host->flash(entry->symbol, entry->title, QStringLiteral("Added"), 2);
    return {};
}
