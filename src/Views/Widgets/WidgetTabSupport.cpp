/*
 * Gives the widget tab's QML its texts, gauge and chart values, secret handling and widget
 * actions. Widgets arrive as plain QObjects and are cast first; an object of another type yields
 * an empty result or no action. Secret checks and saves run in the background and answer by
 * signal, matched to the call through the request number it returned. The store and the app may be
 * null, in which case the actions that need them do nothing.
 */
#include "Views/Widgets/WidgetTabSupport.h"

#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetEditing.h"
#include "Custom/WidgetFormat.h"
#include "Custom/WidgetSecrets.h"
#include "Platform/Files/FileManager.h"
#include "Support/Fmt.h"
#include "Support/VisibleText.h"
#include "Support/WorkPool.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Gives null both for a null object and for one of another class, so callers need just one test.
CustomWidget* cast(QObject* object) { return qobject_cast<CustomWidget*>(object); }

// A widget whose manifest couldn't be read carries a last run far in the future.
bool realRun(const QDateTime& when) { return when.isValid() && when.date().year() < 3000; }

} // namespace

WidgetTabSupport::WidgetTabSupport(CustomWidgetStore* store, App* app, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_app(app)
{
}

QString WidgetTabSupport::interval(double seconds) const { return WidgetFormat::interval(seconds); }

QString WidgetTabSupport::entryPath(QObject* object) const
{
    const CustomWidget* widget = cast(object);
    if (!widget)
        return {};
    // This is a text for display, with the tilde left in; showInFiles() takes the real directory
    // from the widget instead.
    return VisibleText::literal(QStringLiteral("~/.halvane/widgets/%1/%2").arg(widget->id(), widget->manifest().entry));
}

LiveActivity WidgetTabSupport::previewLive(CustomWidget* widget, const QColor& tint) const
{
    if (!widget)
        return {};
    const WidgetLive live = widget->liveValue();
    return LiveActivity{QStringLiteral("p"), live.icon, tint, widget->title(), live.text, tint, LiveActivity::Style::plain, {}};
}

QString WidgetTabSupport::every(QObject* object) const
{
    const CustomWidget* widget = cast(object);
    if (!widget)
        return {};
    // A refresh text that can't be parsed counts as 60 seconds.
    const double seconds = WidgetManifest::parseInterval(widget->manifest().refresh).value_or(60);
    return QStringLiteral("· every ") + interval(seconds);
}

QString WidgetTabSupport::ran(QObject* object, const QDateTime& now) const
{
    const CustomWidget* widget = cast(object);
    // The order matters: the last run is dereferenced only after the widget and the optional are
    // known to hold something.
    if (!widget || !widget->lastRun() || !realRun(*widget->lastRun()))
        return {};
    return QStringLiteral("· ran ") + Fmt::ago(*widget->lastRun(), now);
}

QString WidgetTabSupport::gaugePercent(double value, double max) const { return WidgetFormat::gaugePercent(value, max); }

double WidgetTabSupport::gaugeFraction(double value, double max) const { return WidgetFormat::gaugeFraction(value, max); }

// Measures the text once at full size and scales the size by the ratio of width to advance,
// rounded down to a quarter point, rather than measuring again at each smaller size.
double WidgetTabSupport::fitPointSize(const QString& text, double width, double pointSize, double minimum, int weight) const
{
    QFont font;
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // Text without an advance, such as an empty string, leaves here, which also keeps the division
    // below from dividing by zero.
    if (advance <= width || advance <= 0)
        return pointSize;
    // Glyphs grow a little unevenly with the size: a step under the proportional one.
    const double fitted = std::floor(pointSize * width / advance * 0.98 * 4) / 4;
    // At 20 points with width 90 and advance 120, the proportional 15 becomes 14.7 and is floored
    // to 14.5. A minimum of 16 would win over that, so the text can still be wider than the space.
    // The minimum must not exceed pointSize, as std::clamp requires ordered bounds.
    return std::clamp(fitted, minimum, pointSize);
}

QVariantList WidgetTabSupport::chartDomain(const WidgetChartSpec& chart) const
{
    const auto [lower, upper] = WidgetFormat::chartDomain(chart);
    return {lower, upper};
}

QString WidgetTabSupport::chartValue(double value, const QString& unit) const { return WidgetFormat::chartValue(value, unit); }

QString WidgetTabSupport::countingText(const QString& from, const QString& to, double progress) const
{
    return WidgetFormat::countingText(from, to, progress);
}

QString WidgetTabSupport::secretLabel(const QString& name, const QString& widgetId) const
{
    // QML passes an empty id for a secret without a widget, which becomes nullopt here.
    return WidgetSecrets::label(name, widgetId.isEmpty() ? std::nullopt : std::optional(widgetId));
}

bool WidgetTabSupport::secretIsPlain(const QString& name) const { return WidgetSecrets::isPlain(name); }

QStringList WidgetTabSupport::secretNames(QObject* object) const
{
    const CustomWidget* widget = cast(object);
    return widget ? widget->manifest().secrets.value_or(QStringList()) : QStringList();
}

int WidgetTabSupport::checkSecrets(QObject* object)
{
    const QStringList names = secretNames(object);
    // Returns 0 to say that no check was started, so no secretsChecked signal follows.
    if (names.isEmpty())
        return 0;
    // Checks and saves draw from the same counter, so a number identifies one request across both
    // signals.
    const int request = ++m_requests;
    // The job captures a copy of the names and never touches the widget, which may change or go
    // away meanwhile.
    WorkPool::inBackground(
        this, [names] { return WidgetSecrets::missing(names); },
        [this, request](const QStringList& missing) { emit secretsChecked(request, missing); });
    return request;
}

int WidgetTabSupport::saveSecrets(const QStringList& names, const QVariantMap& typed)
{
    QMap<QString, QString> values;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        values.insert(it.key(), it.value().toString());
    // Unlike checkSecrets(), an empty list of names still starts a job and is answered by
    // secretsSaved.
    const int request = ++m_requests;
    WorkPool::inBackground(
        this, [names, values] { return WidgetSecrets::saveTyped(names, values); },
        [this, request](bool ok) { emit secretsSaved(request, ok); });
    return request;
}

void WidgetTabSupport::openInEditor(QObject* object) const
{
    if (const CustomWidget* widget = cast(object))
        WidgetEditing::openInEditor(*widget);
}

void WidgetTabSupport::showInFiles(QObject* object) const
{
    if (const CustomWidget* widget = cast(object))
        FileManager::reveal(widget->dir());
}

void WidgetTabSupport::remove(QObject* object) const
{
    const CustomWidget* widget = cast(object);
    // Removal needs the store, but the app is optional: without it, a null removal UI is passed
    // on.
    if (widget && m_store)
        WidgetEditing::remove(*widget, *m_store, m_app ? &m_app->removalUi() : nullptr);
}

void WidgetTabSupport::hideTab(const QString& widgetId) const
{
    if (m_app)
        m_app->hideTab(widgetId);
}

void WidgetTabSupport::editWithAgent(QObject* object) const
{
    if (CustomWidget* widget = cast(object); widget && m_app)
        m_app->editWithAgent(*widget);
}
