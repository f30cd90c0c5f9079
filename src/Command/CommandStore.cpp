#include "Command/CommandStore.h"

CommandStore::CommandStore(QObject* parent)
    : QObject(parent)
{
}

void CommandStore::setQuery(const QString& query)
{
    const bool changed = query != m_query;
    m_query = query;
    if (changed)
        emit queryChanged();
    refresh();
}

void CommandStore::setSelected(int index)
{
    if (m_selected == index)
        return;
    m_selected = index;
    emit selectedChanged();
}

void CommandStore::open(const QString& query)
{
    setQuery(query);
    setSelected(0);
    if (!m_isOpen) {
        m_isOpen = true;
        emit isOpenChanged();
    }
    refresh();
}

void CommandStore::close()
{
    if (m_isOpen) {
        m_isOpen = false;
        emit isOpenChanged();
    }
    setQuery(QString());
    cancelPending();
}

void CommandStore::toggle()
{
    if (m_isOpen)
        close();
    else
        open(QString());
}

void CommandStore::refresh() { emit refreshed(); }
