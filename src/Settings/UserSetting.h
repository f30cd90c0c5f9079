#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class Defaults;

// One user setting as a view binds it: the value under `key` (its default while absent, else
// `fallback`), written back on assignment. Every writer, in this process or another, reaches
// every view bound to the key through the settings' change signal. The typed faces read and write
// the same value for controls that hold a bool, a number or a text.
class UserSetting : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QVariant fallback READ fallback WRITE setFallback NOTIFY valueChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool boolValue READ boolValue WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double numberValue READ numberValue WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString stringValue READ stringValue WRITE setValue NOTIFY valueChanged)
public:
    explicit UserSetting(QObject* parent = nullptr);
    UserSetting(Defaults& defaults, QObject* parent = nullptr);

    QString key() const { return m_key; }
    void setKey(const QString& key);
    QVariant fallback() const { return m_fallback; }
    void setFallback(const QVariant& fallback);

    QVariant value() const;
    void setValue(const QVariant& value);
    bool boolValue() const { return value().toBool(); }
    double numberValue() const { return value().toDouble(); }
    QString stringValue() const { return value().toString(); }

signals:
    void keyChanged();
    void valueChanged();

private:
    Defaults& m_defaults;
    QString m_key;
    QVariant m_fallback;
};
