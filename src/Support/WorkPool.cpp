/*
 * Holds the one shared thread pool, built on first use.
 */
#include "Support/WorkPool.h"

#include <QThreadPool>

namespace WorkPool {

QThreadPool* shared()
{
    static QThreadPool pool;
    return &pool;
}

} // namespace WorkPool
