/*
 * Moves a file to the Trash through GIO and returns GIO's reason on failure; the exported factory
 * hands out one engine per process.
 */
#include "Platform/TrashEngine.h"

#include <QFile>

// GLib's headers use "signals" as an identifier; Qt defines it as a macro.
#undef signals
#include <gio/gio.h>

namespace {

class GioTrash final : public TrashEngine {
public:
    Result<void> move(const QString& path) override
    {
        GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
        GError* error = nullptr;
        const bool moved = g_file_trash(file, nullptr, &error);
        g_object_unref(file);
        if (moved)
            return {};
        const QString reason = error ? QString::fromUtf8(error->message) : QStringLiteral("the Trash refused it");
        if (error)
            g_error_free(error);
        return fail(reason);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void* halvane_trash_engine()
{
    static GioTrash engine;
    // The cast comes first because the caller gets a bare void* and must turn it back into exactly
    // this type.
    return static_cast<TrashEngine*>(&engine);
}
