/*
 * Returns free heap pages to the system with malloc_trim on glibc, elsewhere doing nothing, either
 * at once or through a restartable single-shot timer.
 */
#include "Support/HeapTrim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace HeapTrim {

namespace {

constexpr int QuietMs = 3000;

} // namespace

void now()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

void soon()
{
    static QPointer<QTimer> quiet;
    if (!quiet) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // The application owns the timer; QPointer turns null with it.
        quiet = new QTimer(app);
        quiet->setSingleShot(true);
        quiet->setInterval(QuietMs);
        QObject::connect(quiet, &QTimer::timeout, app, &now);
    }
    quiet->start();
}

} // namespace HeapTrim
