#include "Custom/CustomWidgetStore.h"

#include "Custom/Examples.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The latest modification among a folder's direct, non-hidden entries.
std::optional<QDateTime> newestEntry(const QString& dir)
{
    std::optional<QDateTime> newest;
    const auto entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QDateTime modified = entry.lastModified();
        if (modified.isValid() && (!newest || modified > *newest))
            newest = modified;
    }
    return newest;
}

QDateTime distantFuture() { return QDateTime(QDate(4000, 1, 1), QTime(0, 0), Qt::UTC); }

} // namespace

CustomWidgetStore::CustomWidgetStore(CustomWidget::Clock clock, QObject* parent)
    : QObject(parent)
    , m_lastScan(QDateTime::fromSecsSinceEpoch(0, Qt::UTC))
    , m_clock(std::move(clock))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

QDateTime CustomWidgetStore::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QQmlListProperty<CustomWidget> CustomWidgetStore::widgetList()
{
    const auto count = [](QQmlListProperty<CustomWidget>* list) {
        return static_cast<const CustomWidgetStore*>(list->object)->m_widgets.size();
    };
    const auto at = [](QQmlListProperty<CustomWidget>* list, qsizetype i) {
        return static_cast<const CustomWidgetStore*>(list->object)->m_widgets.value(i);
    };
    return QQmlListProperty<CustomWidget>(this, nullptr, count, at);
}

CustomWidget* CustomWidgetStore::widget(const QString& id) const
{
    for (CustomWidget* w : m_widgets) {
        if (w->id() == id)
            return w;
    }
    return nullptr;
}

void CustomWidgetStore::start()
{
    Examples::seedIfNeeded();
    scan();
    m_timer.start();
}

CustomWidget* CustomWidgetStore::rebuild(const QString& name, const QString& dir, const QDateTime& newest)
{
    CustomWidget* current = widget(name);
    if (current && current->manifestModified() == newest)
        return current;
    const auto bytes = AtomicFile::read(dir + QStringLiteral("/widget.json"));
    if (!bytes)
        return nullptr;
    const auto manifest = WidgetManifest::decode(*bytes);
    if (manifest) {
        if (current) {
            current->setManifest(*manifest, newest);
            current->setLastRun(std::nullopt); // changed: due at the next tick
            return current;
        }
        return new CustomWidget(name, dir, *manifest, newest, m_clock, this);
    }
    // An undecodable manifest: a fresh placeholder that the scheduler never runs.
    auto* placeholder = new CustomWidget(name, dir, WidgetManifest::placeholder(name), newest, m_clock, this);
    placeholder->setContent(WidgetContent::makeError(QStringLiteral("widget.json is invalid: ") + manifest.error().message));
    placeholder->setLastRun(distantFuture());
    return placeholder;
}

void CustomWidgetStore::scan()
{
    m_lastScan = now();
    QStringList names = QDir(Paths::widgets()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end()); // code-point order: upper case before lower case

    QList<CustomWidget*> next;
    for (const QString& name : std::as_const(names)) {
        const QString dir = Paths::widgets() + QLatin1Char('/') + name;
        if (!QFileInfo::exists(dir + QStringLiteral("/widget.json")))
            continue;
        const auto newest = newestEntry(dir);
        if (!newest)
            continue;
        if (CustomWidget* w = rebuild(name, dir, *newest))
            next << w;
    }
    if (next == m_widgets)
        return;
    const QList<CustomWidget*> old = m_widgets;
    m_widgets = next;
    emit widgetsChanged();
    for (CustomWidget* w : old) {
        if (!m_widgets.contains(w))
            w->deleteLater(); // views may still hold it until the change reaches them
    }
}

void CustomWidgetStore::tick(const QDateTime& now)
{
    if (m_lastScan.msecsTo(now) > 2000)
        scan();
    for (CustomWidget* w : std::as_const(m_widgets)) {
        if (w->running())
            continue;
        const auto& last = w->lastRun();
        if (!last || double(last->msecsTo(now)) / 1000.0 >= w->interval())
            w->run();
    }
}

void CustomWidgetStore::runAll()
{
    for (CustomWidget* w : std::as_const(m_widgets))
        w->run();
}
