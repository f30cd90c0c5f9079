#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <type_traits>
#include <utility>

class QThreadPool;

// The threads the app's own background work runs on: lookups, file reads, scripts. Qt's raster
// engine hands the pieces of a large fill to its global pool and waits for them, so work that
// sits there for long (a keyring prompt, a slow browser) would hold up every paint; it never goes
// there.
namespace WorkPool {

QThreadPool* shared();

// Runs `work` on the shared pool and hands its result to `done` on `owner`'s thread; nothing is
// handed over once `owner` is gone (the watcher is its child).
template <class Work, class Done>
void inBackground(QObject* owner, Work work, Done done)
{
    using T = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(shared(), std::move(work)));
}

} // namespace WorkPool
