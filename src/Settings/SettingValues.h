#pragma once

#include "Support/PaneSetting.h"

#include <QHash>
#include <QObject>
#include <QVariant>

class Defaults;

// One setting declared with `HALVANE_PANE_SETTING`, as a pane's control binds it: `value` is what
// `Defaults::get` reads, announced again whenever the stored value changes (in the app or in the
// file), and writing it goes through `Defaults::set`, so a value the declaration doesn't take
// (another type, out of range, a word it doesn't know) is refused with one log line and the
// control shows the stored value again.
class SettingValue final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(QString key READ key CONSTANT FINAL)

public:
    SettingValue(Defaults& defaults, AnySetting setting, QObject* parent = nullptr);

    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);
    QString key() const { return UserSettings::keyOf(m_setting).toString(); }

signals:
    void valueChanged();

private:
    QVariant stored() const;
    void takeStored();

    Defaults& m_defaults;
    AnySetting m_setting;
    QVariant m_value;
};

// The settings a pane shows as they are stored, by key, for its controls to bind:
// `values.of("laterCloseTabs").value`. Each is made on first ask and lives as long as this.
class SettingValues final : public QObject {
    Q_OBJECT

public:
    explicit SettingValues(Defaults& defaults, QObject* parent = nullptr);

    // None, with a log line, for a key no `HALVANE_PANE_SETTING` declares: a setting shown with
    // a reader of its own is bound through that reader, which follows it.
    Q_INVOKABLE SettingValue* of(const QString& key);

private:
    Defaults& m_defaults;
    QHash<QString, SettingValue*> m_values;
};
