/*
 * Publishes a text and empties it later: each show starts its own timer, which clears the text
 * only if it still equals the one shown.
 */
#include "Widgets/TransientText.h"

#include <QTimer>

TransientText::TransientText(int lifeMs, QObject* parent)
    : QObject(parent)
    , m_lifeMs(lifeMs)
{
}

void TransientText::show(const QString& text)
{
    set(text);
    QTimer::singleShot(m_lifeMs, this, [this, text] {
        if (m_text == text)
            set({});
    });
}

void TransientText::set(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}
