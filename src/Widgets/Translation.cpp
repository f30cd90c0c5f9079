#include "Widgets/Translation.h"

#include "Platform/Apertium.h"
#include "Support/WorkPool.h"

QString Translation::noteFor(const Apertium::Outcome& outcome, const QString& pair)
{
    using Kind = Apertium::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::translated: return {};
    case Kind::notInstalled: return notInstalled;
    case Kind::failed:
        return outcome.detail.isEmpty() ? QStringLiteral("The %1 translator failed.").arg(pair)
                                        : QStringLiteral("The %1 translator failed: %2").arg(pair, outcome.detail);
    case Kind::timedOut: return QStringLiteral("The %1 translator took too long and was stopped.").arg(pair);
    case Kind::empty: return QStringLiteral("The %1 translator returned nothing.").arg(pair);
    }
    return {};
}

void Translation::start(const QString& text)
{
    m_text = text;
    m_translated.clear();
    m_note.clear();
    m_busy = true;
    const int serial = ++m_serial;
    emit changed();
    if (m_pairsRead) {
        run();
        return;
    }
    WorkPool::inBackground(
        this, [] { return Apertium::pairs(); },
        [this, serial](const QStringList& pairs) {
            m_pairs = pairs;
            m_pairsRead = true;
            m_pair = Apertium::defaultPair(m_pairs, Apertium::userLanguage());
            if (serial == m_serial)
                run();
        });
}

void Translation::choosePair(const QString& pair)
{
    if (!m_pairs.contains(pair))
        return;
    m_pair = pair;
    m_translated.clear();
    m_busy = true;
    ++m_serial;
    emit changed();
    run();
}

void Translation::run()
{
    if (m_pair.isEmpty()) {
        m_busy = false;
        m_note = notInstalled;
        emit changed();
        return;
    }
    const int serial = m_serial;
    const QString pair = m_pair;
    Apertium::translate(m_pair, m_text, this, [this, serial, pair](const Apertium::Outcome& outcome) {
        if (serial != m_serial)
            return; // a newer text or pair took over
        m_busy = false;
        m_translated = outcome.text;
        m_note = noteFor(outcome, pair);
        emit changed();
    });
}
