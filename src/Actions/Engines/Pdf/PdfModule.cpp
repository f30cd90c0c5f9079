// Module halvane_engine_pdf: PDF structure with qpdf, rendering and text with QtPdf.
#include "Actions/Engines/PdfEngine.h"

#include "Actions/Engines/Pdf/QpdfDocument.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPainter>
#include <QPdfSelection>

namespace {

QString name(const QString& path) { return QFileInfo(path).fileName(); }

// Loads a document for the text and rendering methods and turns QtPdf's error into a finished
// sentence. A missing or wrong password gets its own message; other errors share one.
Result<void> openWithQtPdf(QPdfDocument& doc, const QString& path)
{
    const QPdfDocument::Error error = doc.load(path);
    if (error == QPdfDocument::Error::IncorrectPassword)
        return fail(QStringLiteral("%1 is password-protected.").arg(name(path)));
    if (error != QPdfDocument::Error::None)
        return fail(QStringLiteral("Can't open %1.").arg(name(path)));
    return {};
}

// Structure work goes to QpdfDocument, text and rendering to QtPdf. The engine has no fields: each
// text or rendering call loads its own document, so nothing carries over between calls.
class Engine final : public PdfEngine {
public:
    Result<int> pageCount(const QString& path) override { return QpdfDocument::pageCount(path); }

    Result<int> merge(const QList<Part>& parts, const ImageLoader& loadImage, const QString& out) override
    {
        return QpdfDocument::merge(parts, loadImage, out);
    }

    Result<void> writePages(const QString& path, const QList<int>& indexes, const QString& out) override
    {
        return QpdfDocument::writePages(path, indexes, out);
    }

    Result<void> rotate(const QString& path, int degrees, const QString& out) override
    {
        return QpdfDocument::rotate(path, degrees, out);
    }

    Result<void> compress(const QString& path, const QString& out) override { return QpdfDocument::compress(path, out); }

    Result<QString> text(const QString& path) override
    {
        QPdfDocument doc;
        if (auto opened = openWithQtPdf(doc, path); !opened)
            return std::unexpected(opened.error());
        QStringList pages;
        // A page without text still adds an empty entry, so the pages keep their order and their
        // separators.
        for (int i = 0; i < doc.pageCount(); ++i)
            pages << doc.getAllText(i).text();
        return pages.join(QLatin1Char('\n'));
    }

    Result<QImage> firstPage(const QString& path, int maxPixel) override
    {
        QPdfDocument doc;
        if (auto opened = openWithQtPdf(doc, path); !opened)
            return std::unexpected(opened.error());
        if (doc.pageCount() < 1)
            return fail(QStringLiteral("%1 has no pages.").arg(name(path)));
        const QSizeF points = doc.pagePointSize(0);
        const double longest = std::max(points.width(), points.height());
        // Guards the division below against a page without a size.
        if (longest <= 0)
            return fail(QStringLiteral("Can't read page 1 of %1.").arg(name(path)));
        // The longer side becomes maxPixel, so small pages are scaled up too. A 600 × 800 page
        // with maxPixel 400 gets scale 0.5 and renders at 300 × 400. The floor of 1 keeps a very
        // narrow page from rounding down to a width of zero.
        const double scale = maxPixel / longest;
        const QSize pixels(std::max(1, int(points.width() * scale)), std::max(1, int(points.height() * scale)));
        QImage page = doc.render(0, pixels);
        if (page.isNull())
            return fail(QStringLiteral("Can't read page 1 of %1.").arg(name(path)));
        // The page is painted over white, because the rendered image may have a transparent
        // background.
        QImage out(page.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage(0, 0, page);
        painter.end();
        return out;
    }

    Result<void> render(const QString& path, double scale, int maxPages, const PageSink& sink) override
    {
        QPdfDocument doc;
        if (auto opened = openWithQtPdf(doc, path); !opened)
            return opened;
        const int count = doc.pageCount();
        // A negative maxPages means the whole document, 0 renders nothing, and a number beyond the
        // end is cut to the page count.
        const int pages = maxPages < 0 ? count : std::min(count, maxPages);
        for (int i = 0; i < pages; ++i) {
            const QSizeF points = doc.pagePointSize(i);
            // At scale 2, a 600 × 800 point page renders at 1200 × 1600 pixels.
            const QSize pixels(std::max(1, int(points.width() * scale)), std::max(1, int(points.height() * scale)));
            QImage image = doc.render(i, pixels);
            if (image.isNull())
                return fail(QStringLiteral("Can't read page %1 of %2.").arg(i + 1).arg(name(path)));
            if (image.hasAlphaChannel()) {
                // Pages are paper: a transparent background becomes white.
                QImage paper(image.size(), QImage::Format_RGB32);
                paper.fill(Qt::white);
                QPainter(&paper).drawImage(0, 0, image);
                image = paper;
            }
            // Pages are handed over one by one, and a failure from the sink stops the loop and is
            // returned as it is. The count passed on is that of the document, not of the pages
            // rendered: with 10 pages and maxPages 3, the sink sees indexes 0 to 2 and count 10.
            if (auto written = sink(i, count, image); !written)
                return written;
        }
        return {};
    }
};

} // namespace

// C linkage keeps the symbol's name plain, so it can be looked up by name in the loaded module.
extern "C" Q_DECL_EXPORT void* halvane_pdf_engine()
{
    static Engine engine;
    // The cast to the base comes before the pointer becomes void*: whoever receives it has to cast
    // back to exactly PdfEngine*. The engine is static, made on the first call, and must not be
    // deleted by the caller.
    return static_cast<PdfEngine*>(&engine);
}
