/*
 * Passes each recognition request to the engine EngineModule supplies, or fails with a message
 * when there is none.
 */
#include "Platform/Text/TextRecognition.h"

#include "Platform/EngineModule.h"

namespace TextRecognition {

namespace {

Engine* ocrEngine()
{
    // The cast is unchecked: the module must supply an Engine.
    return static_cast<Engine*>(EngineModule::instance("halvane_engine_ocr", "halvane_ocr_engine"));
}

} // namespace

Result<QString> recognize(const QImage& image, const QString& languages)
{
    Engine* recogniser = ocrEngine();
    if (!recogniser)
        return fail(QStringLiteral("Text recognition isn't available on this computer."));
    return recogniser->recognize(image, languages);
}

} // namespace TextRecognition
