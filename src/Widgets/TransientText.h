#pragma once

#include <QObject>
#include <QString>

// A short-lived value of a view: the Later tab's status message, the id of the clipboard entry
// just copied. Each value set clears itself after `lifeMs` unless another value replaced it
// meanwhile; the same value set again is cleared by the earlier timer.
class TransientText final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit TransientText(int lifeMs, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void show(const QString& text);
    void setLife(int ms) { m_lifeMs = ms; }

signals:
    void textChanged();

private:
    void set(const QString& text);

    QString m_text;
    int m_lifeMs;
};
