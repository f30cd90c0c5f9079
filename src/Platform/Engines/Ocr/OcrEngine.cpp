// Module halvane_engine_ocr: text recognition with Tesseract, one recogniser per thread.
#include "Platform/Text/TextRecognition.h"

#include <tesseract/baseapi.h>

#include <QHash>

#include <omp.h>

#include <memory>

namespace {

class TesseractEngine final : public TextRecognition::Engine {
public:
    // Tesseract's own OpenMP teams only slow it down when every caller thread has its own
    // recogniser (many times over on a busy machine): run each recognition on its thread alone.
    TesseractEngine() { omp_set_max_active_levels(0); }

    Result<QString> recognize(const QImage& image, const QString& languages) override
    {
        tesseract::TessBaseAPI* api = recogniser(languages);
        if (!api)
            return fail(QStringLiteral("Text recognition has no data for “%1” on this computer.").arg(languages));
        if (image.isNull())
            return QString();
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        api->SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
        api->SetSourceResolution(300);
        std::unique_ptr<char[]> text(api->GetUTF8Text());
        api->Clear();
        if (!text)
            return fail(QStringLiteral("Text recognition failed."));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(text.get()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                lines << trimmed;
        }
        return lines.join(QLatin1Char('\n'));
    }

private:
    // Tesseract objects are not thread-safe: every thread keeps its own, per language set.
    static tesseract::TessBaseAPI* recogniser(const QString& languages)
    {
        thread_local QHash<QString, std::shared_ptr<tesseract::TessBaseAPI>> perThread;
        auto it = perThread.find(languages);
        if (it != perThread.end())
            return it->get();
        auto api = std::make_shared<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
            return nullptr;
        api->SetPageSegMode(tesseract::PSM_AUTO);
        perThread.insert(languages, api);
        return api.get();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void* halvane_ocr_engine()
{
    static TesseractEngine engine;
    return static_cast<TextRecognition::Engine*>(&engine);
}
