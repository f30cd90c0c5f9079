/*
 * Fetches the image, PDF and media engines through EngineModule by module and factory name. A
 * failed load is logged and returned as null, so callers must check the pointer.
 */
#include "Actions/Engines/ImageEngine.h"
#include "Actions/Engines/MediaEngine.h"
#include "Actions/Engines/PdfEngine.h"

#include "Platform/EngineModule.h"
#include "Support/Log.h"

namespace Engines {

namespace {

template <typename T>
T* load(const char* module, const char* factory)
{
    // The cast checks nothing: the factory must have made its void pointer from a T*.
    auto* engine = static_cast<T*>(EngineModule::instance(module, factory));
    if (!engine)
        Log::limited(QString::fromLatin1(module), QStringLiteral("can't load %1: %2").arg(QLatin1String(module), EngineModule::error(module)));
    return engine;
}

} // namespace

ImageEngine* image() { return load<ImageEngine>("halvane_engine_image", "halvane_image_engine"); }
PdfEngine* pdf() { return load<PdfEngine>("halvane_engine_pdf", "halvane_pdf_engine"); }
MediaEngine* media() { return load<MediaEngine>("halvane_engine_media", "halvane_media_engine"); }

} // namespace Engines
