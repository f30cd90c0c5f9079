#include "Support/SaveRetry.h"

#include <QCoreApplication>

SaveRetry::SaveRetry(std::function<void()> save, QObject* parent)
    : QObject(parent)
    , m_save(std::move(save))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SaveRetry::again);
    // The last chance for a change still in memory: the store is whole until the loop has ended.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (m_pending)
                again();
        });
}

void SaveRetry::failed()
{
    m_pending = true;
    if (!m_timer.isActive())
        m_timer.start();
}

void SaveRetry::landed()
{
    m_pending = false;
    m_timer.stop();
}

void SaveRetry::again()
{
    m_timer.stop();
    m_save();
}
