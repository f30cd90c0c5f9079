#pragma once

class QThreadPool;

// The threads the app's own background work runs on: lookups, file reads, scripts. Qt's raster
// engine hands the pieces of a large fill to its global pool and waits for them, so work that
// sits there for long (a keyring prompt, a slow browser) would hold up every paint; it never goes
// there.
namespace WorkPool {

QThreadPool* shared();

} // namespace WorkPool
