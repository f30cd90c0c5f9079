#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "Custom/WidgetContent.h"
#include "Custom/WidgetEditing.h"
#include "Notch/LiveActivity.h"

class CustomWidget;
class CustomWidgetStore;

// What the widget views ask of C++: their texts and numbers, the secret check and save (off the
// main thread), and the widget commands of the tab's menu. One instance per process, handed to
// QML as the singleton "WidgetTabs"; the command-line preview makes its own without a store.
class WidgetTabSupport final : public QObject {
    Q_OBJECT
    // "Edit with Agent" appears once the application offers it.
    Q_PROPERTY(bool canEditWithAgent READ canEditWithAgent CONSTANT)

public:
    // The running application's part: hiding a tab, opening the editing agent, and the question
    // and alert around moving a widget to the Trash.
    class App {
    public:
        virtual ~App() = default;
        virtual void hideTab(const QString& widgetId) = 0;
        virtual void editWithAgent(CustomWidget& widget) = 0;
        virtual WidgetEditing::RemovalUi& removalUi() = 0;
    };

    explicit WidgetTabSupport(CustomWidgetStore* store = nullptr, App* app = nullptr, QObject* parent = nullptr);

    bool canEditWithAgent() const { return m_app != nullptr; }

    Q_INVOKABLE QString interval(double seconds) const;
    // "~/.halvane/widgets/<id>/<entry>", "· every 5m", and "· ran 2m" (empty when it never ran).
    Q_INVOKABLE QString entryPath(QObject* widget) const;
    Q_INVOKABLE QString every(QObject* widget) const;
    Q_INVOKABLE QString ran(QObject* widget, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    // The live activity `brask preview` draws for a widget beside its notch: the widget's title
    // on the left, its live icon and text in `tint` (a blank icon and text while it has none).
    Q_INVOKABLE LiveActivity previewLive(CustomWidget* widget, const QColor& tint) const;

    Q_INVOKABLE QString gaugePercent(double value, double max) const;
    Q_INVOKABLE double gaugeFraction(double value, double max) const;
    // The point size, between `minimum` and `pointSize`, at which a line of `text` in the
    // default font of `weight` fits `width`: the size a big number or a tile's value shrinks to
    // before it is cut. Measured once, where a text that fits its size by itself is laid out again
    // at size after size.
    Q_INVOKABLE double fitPointSize(const QString& text, double width, double pointSize, double minimum, int weight) const;
    // [lower, upper] of a chart.
    Q_INVOKABLE QVariantList chartDomain(const WidgetChartSpec& chart) const;
    Q_INVOKABLE QString chartValue(double value, const QString& unit) const;
    // The text of a number counting from one text to the next (progress 0…1).
    Q_INVOKABLE QString countingText(const QString& from, const QString& to, double progress) const;

    Q_INVOKABLE QString secretLabel(const QString& name, const QString& widgetId) const;
    Q_INVOKABLE bool secretIsPlain(const QString& name) const;
    // The widget's declared secrets (empty when none).
    Q_INVOKABLE QStringList secretNames(QObject* widget) const;

    // Looks the declared secrets up in the background and answers with secretsChecked, carrying
    // the number returned here. Look-ups can finish out of order, and every open view of the
    // widget hears every answer: a view takes only the answer to its own latest ask. A widget
    // that declares none needs no look-up: 0 is returned and nothing is sent.
    Q_INVOKABLE int checkSecrets(QObject* widget);
    // Saves the typed values (trimmed, empty ones skipped) in the background; answers with
    // secretsSaved, carrying the number returned here. Values never leave this call other than
    // into the keyring.
    Q_INVOKABLE int saveSecrets(const QStringList& names, const QVariantMap& typed);

    Q_INVOKABLE void openInEditor(QObject* widget) const;
    Q_INVOKABLE void showInFiles(QObject* widget) const;
    Q_INVOKABLE void remove(QObject* widget) const;
    Q_INVOKABLE void hideTab(const QString& widgetId) const;
    Q_INVOKABLE void editWithAgent(QObject* widget) const;

signals:
    void secretsChecked(int request, const QStringList& missing);
    void secretsSaved(int request, bool ok);

private:
    QPointer<CustomWidgetStore> m_store;
    App* m_app = nullptr;
    int m_requests = 0; // numbers the secret look-ups and saves
};
