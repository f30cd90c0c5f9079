#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

// The miniature command bar's typing run: three example queries typed one character every
// 0.11 s after a 0.5 s pause, each left on screen 2.2 s with what it finds, for ever. The bar owns
// the timer, so a bar that leaves the screen takes its run with it.
class MiniTyping : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QString typed READ typed NOTIFY changed)
    Q_PROPERTY(int beat READ beat NOTIFY changed)
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(QStringList rowTitles READ rowTitles NOTIFY changed)
    Q_PROPERTY(QStringList rowSymbols READ rowSymbols NOTIFY changed)
    Q_PROPERTY(QStringList rowTints READ rowTints NOTIFY changed) // "#AARRGGBB"
public:
    static constexpr int kStartMs = 500;
    static constexpr int kCharMs = 110;
    static constexpr int kHoldMs = 2200;

    explicit MiniTyping(QObject* parent = nullptr);

    bool running() const { return m_timer.isActive(); }
    void setRunning(bool on);
    QString typed() const { return m_typed; }
    int beat() const { return m_beat; }
    QString query() const;
    // The caret hides the moment the last character lands.
    bool complete() const { return m_typed == query(); }
    QStringList rowTitles() const;
    QStringList rowSymbols() const;
    QStringList rowTints() const;

    // Shows a whole query with its rows, still: the settled picture renders draw.
    Q_INVOKABLE void settle(int beat);
    // One move of the run; returns the wait before the next.
    int step();

signals:
    void runningChanged();
    void changed();

private:
    QString m_typed;
    int m_beat = 0;
    QTimer m_timer;
};
