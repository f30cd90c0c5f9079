#include "Platform/Files/Trash.h"

#include "Platform/EngineModule.h"
#include "Platform/TrashEngine.h"

namespace Trash {

Result<void> move(const QString& path)
{
    // GIO is loaded on the first removal only, so `brask` and the app start without it.
    constexpr char module[] = "halvane_engine_trash";
    auto* engine = static_cast<TrashEngine*>(EngineModule::instance(module, "halvane_trash_engine"));
    if (!engine)
        return fail(QStringLiteral("the Trash isn't available (%1)").arg(EngineModule::error(module)));
    return engine->move(path);
}

} // namespace Trash
