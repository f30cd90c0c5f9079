#pragma once

#include "Platform/Apertium.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

// The Translate popup's state: the clipboard text, its offline translation and the choice of
// language pair. Lives on the main thread; the list of pairs is read off it.
// Not final: the QML module registers it as an anonymous type.
class Translation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QString translated READ translated NOTIFY changed FINAL)
    Q_PROPERTY(QStringList pairs READ pairs NOTIFY changed FINAL)
    Q_PROPERTY(QString pair READ pair WRITE choosePair NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    Q_PROPERTY(QString note READ note NOTIFY changed FINAL) // why there is no translation

public:
    static inline const QString notInstalled = QStringLiteral(
        "No translator is installed. Install Apertium and a language pair (for example apertium-eng-spa) "
        "to translate here.");

    explicit Translation(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString text() const { return m_text; }
    QString translated() const { return m_translated; }
    QStringList pairs() const { return m_pairs; }
    QString pair() const { return m_pair; }
    bool busy() const { return m_busy; }
    QString note() const { return m_note; }

    // Translates `text` into the user's language (the first installed pair that targets it, else
    // the first pair); the pairs are read once per process.
    Q_INVOKABLE void start(const QString& text);
    // Translates the same text again with another pair.
    void choosePair(const QString& pair);

    // The line shown in place of a translation that didn't come.
    static QString noteFor(const Apertium::Outcome& outcome, const QString& pair);

signals:
    void changed();

private:
    void run();

    QString m_text;
    QString m_translated;
    QStringList m_pairs;
    QString m_pair;
    bool m_pairsRead = false;
    bool m_busy = false;
    QString m_note;
    int m_serial = 0;
};
