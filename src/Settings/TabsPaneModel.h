#pragma once

#include "Settings/TabRowList.h"
#include "Settings/WidgetKeyList.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

class CustomWidget;
class CustomWidgetStore;
class NotchModel;
class PaneHost;
class PaneSecrets;

// The Tabs & Widgets pane: which tabs the notch shows and in what order (kept by the notch
// model), the keys the widgets declare (kept in the keyring, read and written off the main
// thread), the widget entry points and the skill installation. Lives as long as the pane shows;
// every line it reports goes out as `toast`.
class TabsPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(TabRowList* tabs READ tabs CONSTANT FINAL)
    Q_PROPERTY(WidgetKeyList* keys READ keys CONSTANT FINAL)
    Q_PROPERTY(bool hasKeys READ hasKeys NOTIFY hasKeysChanged FINAL)

public:
    TabsPaneModel(NotchModel& model, CustomWidgetStore& custom, PaneSecrets& secrets, PaneHost* host,
                  QObject* parent = nullptr);

    TabRowList* tabs() { return &m_tabs; }
    WidgetKeyList* keys() { return &m_keys; }
    bool hasKeys() const { return m_keys.rowCount() > 0; }

    // The tab rows: swap with a neighbour (storing the whole order), turn on or off.
    Q_INVOKABLE void move(int row, int by);
    Q_INVOKABLE void setShown(int row, bool shown);

    // A widget row's menu.
    Q_INVOKABLE void editWithAgent(int row);
    Q_INVOKABLE void openInEditor(int row);
    Q_INVOKABLE void showInFiles(int row);
    Q_INVOKABLE void removeWidget(int row);

    // The custom widgets group.
    Q_INVOKABLE void browseGallery();
    Q_INVOKABLE void newWidget();
    Q_INVOKABLE void openWidgetsFolder();
    Q_INVOKABLE void runAll();
    Q_INVOKABLE void installSkill();

    // The key rows. `canSave` is true exactly when `saveKey` would store something.
    Q_INVOKABLE static bool canSave(const QString& value);
    Q_INVOKABLE void saveKey(int row, const QString& value);
    Q_INVOKABLE void replaceKey(int row);
    Q_INVOKABLE void cancelKey(int row);
    Q_INVOKABLE void removeKey(int row);

    // The value a key is saved with: spaces, tabs and line breaks trimmed from both ends.
    static QString trimmedKey(const QString& value);

signals:
    void toast(const QString& text);
    void hasKeysChanged();

private:
    void rebuild();
    void rebuildKeys();
    void watchWidgets();
    void checkKey(const QString& identity);
    CustomWidget* widgetAt(int row) const;
    void setKeyState(const QString& name, bool isSet);

    NotchModel& m_model;
    CustomWidgetStore& m_custom;
    PaneSecrets& m_secrets;
    PaneHost* m_host;
    TabRowList m_tabs;
    WidgetKeyList m_keys;
    QList<QMetaObject::Connection> m_widgetWatches;
    // Saves and removals started per keyring name: a check that began before one of them has an
    // older answer and is dropped.
    QHash<QString, quint64> m_keyWrites;
};
