#pragma once

#include "Platform/Text/Apertium.h"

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

    static constexpr int maxCandidates = 8;

    // Translates `text` from the language it reads as (the installed source language that knows
    // the most of its words), into the user's language where a pair of that source targets it;
    // with one source language, the first pair into the user's language, else the first pair.
    // The pairs are read once per process.
    Q_INVOKABLE void start(const QString& text);
    // Translates the same text again with another pair.
    void choosePair(const QString& pair);

    // The line shown in place of a translation that didn't come.
    static QString noteFor(const Apertium::Outcome& outcome, const QString& pair);
    // The translation without the signs Apertium puts before words it couldn't handle; a sign
    // the source text had before the same word stays.
    static QString withoutMarks(const QString& translated, const QString& source);
    // The share of the translation's words that its pair didn't know, 1 for no words.
    static double unknownShare(const QString& translated, const QString& source);
    // The pairs tried on a new text: one per source language, the user's default pair first.
    static QStringList candidates(const QStringList& pairs, const QString& language);

signals:
    void changed();

private:
    void run();
    void detect();
    void runPair();
    void show(const Apertium::Outcome& outcome, const QString& pair);

    QString m_text;
    QString m_translated;
    QStringList m_pairs;
    QString m_pair;
    bool m_pairsRead = false;
    bool m_busy = false;
    QString m_note;
    int m_serial = 0;
};
