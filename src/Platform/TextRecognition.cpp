/*
 * Hands each recognition request to the module's Engine and reports a missing one as a failure.
 */
#include "Platform/TextRecognition.h"

#include "Platform/EngineModule.h"

namespace TextRecognition {

Result<QString> recognize(const QImage& image, const QString& languages)
{
    // Nothing checks this cast at run time.
    auto* engine = static_cast<Engine*>(EngineModule::instance("halvane_engine_ocr", "halvane_ocr_engine"));
    if (!engine)
        return fail(QStringLiteral("Text recognition isn't available on this computer."));
    return engine->recognize(image, languages);
}

} // namespace TextRecognition
