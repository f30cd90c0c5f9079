/*
 * Loads engines from shared libraries and keeps one result per module name for the whole process.
 * On a cache miss, instance() has load() try the folders in order until a library yields its
 * factory. One mutex guards the cache, and error() reads the message stored there.
 */
#include "Platform/EngineModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace EngineModule {

namespace {

struct Loaded {
    void* object = nullptr;
    QString error;
};

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QHash<QByteArray, Loaded>& cache()
{
    static QHash<QByteArray, Loaded> c;
    return c;
}

// Beside the executable first (a bundled layout), then the installed tree's private folder, then
// the build's own folder.
QStringList folders()
{
    QStringList out;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        out << app + QStringLiteral("/engines") << app + QStringLiteral("/../" HALVANE_PRIVATE_LIBDIR);
    }
#ifdef HALVANE_ENGINE_DIR
    out << QStringLiteral(HALVANE_ENGINE_DIR);
#endif
    return out;
}

Loaded load(const char* module, const char* factory)
{
    Loaded result;
    const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(module));
    for (const QString& folder : folders()) {
        const QString path = folder + QLatin1Char('/') + file;
        if (!QFileInfo::exists(path))
            continue;
        auto* library = new QLibrary(path); // kept for the life of the process
        if (!library->load()) {
            // A copy that won't load doesn't end the search; its message is kept in case no later
            // folder does better.
            result.error = library->errorString();
            delete library;
            continue;
        }
        using Factory = void* (*)();
        auto make = reinterpret_cast<Factory>(library->resolve(factory));
        if (!make) {
            result.error = library->errorString();
            continue;
        }
        // This runs while instance() holds the mutex, which isn't recursive, so a factory must not
        // call instance() or error().
        result.object = make();
        result.error.clear();
        return result;
    }
    if (result.error.isEmpty())
        result.error = QStringLiteral("%1 not found").arg(file);
    return result;
}

} // namespace

void* instance(const char* module, const char* factory)
{
    QMutexLocker lock(&mutex());
    auto it = cache().find(module);
    // Failures are cached too: a module that wasn't found stays nullptr without another search.
    if (it == cache().end())
        it = cache().insert(module, load(module, factory));
    return it->object;
}

QString error(const char* module)
{
    QMutexLocker lock(&mutex());
    return cache().value(module).error;
}

} // namespace EngineModule
