/*
 * Carries out the PDF operations by leaving reading and writing to the PdfEngine and settling
 * names, page choice and failures here. An operation that makes a file checks its input, claims an
 * output, has the engine write to the claim's working path and calls keep() to give the result its
 * final name. Returning before keep() lets the claim's destructor remove what was written. Page
 * indexes are zero-based in the code and one-based in typed text and file names.
 */
#include "Actions/FileOps.h"

#include "Actions/Engines/PdfEngine.h"
#include "Actions/FileKind.h"
#include "Actions/OutputClaim.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace FileOps {

namespace {

constexpr int ocrPages = 30;
constexpr double ocrScale = 2.0;

std::unexpected<Failure> unavailable() { return fail(QStringLiteral("PDF work isn't available on this computer.")); }

QString pdfBaseName(const QString& path)
{
    const QFileInfo info(path);
    return info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
}

// Claims made by one step; all of them go again when the step fails.
struct Claims {
    std::vector<std::unique_ptr<OutputClaim>> files;
    const QString& add(const QString& path)
    {
        // The claim lives on the heap, so the reference to its path stays valid when a later add
        // makes the vector move its elements.
        files.push_back(std::make_unique<OutputClaim>(path));
        return files.back()->path();
    }
    std::unexpected<Failure> failed(Failure failure) const
    {
        // Passes the message through the claims in turn; each swaps its own working name for its
        // final one, so the user reads the name they would know.
        for (const auto& f : files)
            failure = f->failed(failure).error();
        return std::unexpected(failure);
    }
    Result<QStringList> keep()
    {
        QStringList out;
        for (auto& f : files) {
            auto kept = f->keep();
            if (!kept)
                return std::unexpected(kept.error());
            out << *kept;
        }
        return out;
    }
};

} // namespace

// Turns typed page text into zero-based indexes, in the order typed and with repeats kept: "3,1,3"
// gives 2, 0, 2. Blank text means the whole document. Parts without a usable number are dropped
// silently, so callers must check for an empty list.
QList<int> pages(const QString& text, int count)
{
    QList<int> out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        for (int i = 0; i < count; ++i)
            out << i;
        return out;
    }
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    for (const QString& part : trimmed.split(separators, Qt::SkipEmptyParts)) {
        QList<int> numbers;
        // Blanks have already separated the parts, so "1 - 3" arrives as "1", "-" and "3" and
        // means pages 1 and 3, not a range.
        for (const QString& piece : part.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = piece.trimmed().toInt(&ok);
            if (ok)
                numbers << n;
        }
        // Only the part of a range that lies within the document is walked: "1-2000000000"
        // on a short file costs its few pages.
        int first = 0;
        // With last below first the loop below runs zero times, which is how a part with no
        // number, or with three as in "1-2-3", is skipped.
        int last = -1;
        if (numbers.size() == 1) {
            first = last = numbers[0];
        } else if (numbers.size() == 2) {
            // Either order works: "9-2" on five pages gives first 2 and last 5, thus indexes 1 to
            // 4.
            first = std::max(std::min(numbers[0], numbers[1]), 1);
            last = std::min(std::max(numbers[0], numbers[1]), count);
        }
        for (int n = first; n <= last; ++n)
            if (n - 1 >= 0 && n - 1 < count)
                out << n - 1;
    }
    return out;
}

Result<int> pageCount(const QString& path)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    return engine->pageCount(path);
}

Result<QString> merge(const QStringList& files, const QString& name)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    QList<PdfEngine::Part> parts;
    for (const QString& file : files) {
        const FileKind::Kind kind = FileKind::of(file);
        if (kind == FileKind::Kind::Pdf || kind == FileKind::Kind::Image)
            parts.append({file, kind == FileKind::Kind::Pdf});
    }
    if (parts.isEmpty())
        return fail(QStringLiteral("Nothing to put in a PDF."));
    const QString base = fileNamePart(name).isEmpty() ? QStringLiteral("Combined") : fileNamePart(name);
    // parts isn't empty here, so files.front() exists; it sets the folder even if its own kind was
    // skipped above.
    OutputClaim out(claimNamed(outputFolder(files.front()), base, QStringLiteral("pdf")));
    auto written = engine->merge(
        parts, [](const QString& path) { return loadImage(path); }, out.path());
    if (!written)
        return out.failed(written.error());
    if (*written == 0)
        return fail(QStringLiteral("Nothing to put in a PDF."));
    return out.keep();
}

Result<QString> compressPDF(const QString& path)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    if (auto count = engine->pageCount(path); !count)
        return std::unexpected(count.error());
    OutputClaim out(output(path, QStringLiteral("compressed"), QStringLiteral("pdf")));
    if (auto done = engine->compress(path, out.path()); !done)
        return out.failed(done.error());
    // Only a strictly smaller result is kept; otherwise the claim goes out of scope unkept and
    // removes its file.
    if (fileSize(out.path()) < fileSize(path))
        return out.keep();
    return fail(QStringLiteral("%1 is already as small as this gets.").arg(fileName(path)));
}

Result<QStringList> extract(const QString& path, const QString& pageText, bool separate)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    auto count = engine->pageCount(path);
    if (!count)
        return std::unexpected(count.error());
    const QList<int> indexes = pages(pageText, *count);
    if (indexes.isEmpty())
        return fail(QStringLiteral("No pages match “%1”. %2 has %3.").arg(pageText, fileName(path)).arg(*count));
    Claims claims;
    if (separate) {
        // The claims are held until the last page is written, so a failure on the fifth file also
        // takes the first four away. A repeated page finds its working name taken: "2,2" gives
        // "(page 2)" and "(page 2 2)".
        for (int index : indexes) {
            const QString& out = claims.add(output(path, QStringLiteral("page %1").arg(index + 1), QStringLiteral("pdf")));
            auto done = engine->writePages(path, {index}, out);
            if (!done)
                return claims.failed(done.error());
        }
        return claims.keep();
    }
    QString compact = pageText.trimmed();
    compact.remove(QLatin1Char(' '));
    const QString suffix = compact.isEmpty() ? QStringLiteral("pages") : QStringLiteral("pages ") + compact;
    // The tag repeats what was typed, "1-3, 5" becoming "pages 1-3,5". Reserving 80 caps it at 255
    // - 80 = 175 bytes, so a long list still leaves room for part of the source's name.
    const QString& out = claims.add(output(path, fileNamePart(suffix, 80), QStringLiteral("pdf")));
    if (auto done = engine->writePages(path, indexes, out); !done)
        return claims.failed(done.error());
    return claims.keep();
}

Result<QString> rotate(const QString& path, int degrees)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    if (auto count = engine->pageCount(path); !count)
        return std::unexpected(count.error());
    OutputClaim out(output(path, QStringLiteral("rotated"), QStringLiteral("pdf")));
    if (auto done = engine->rotate(path, degrees, out.path()); !done)
        return out.failed(done.error());
    return out.keep();
}

Result<QStringList> pdfToImages(const QString& path, double scale)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    if (auto count = engine->pageCount(path); !count)
        return std::unexpected(count.error());
    // The folder is made under its working name and named once every page is in it.
    OutputClaim folder(claimNamed(outputFolder(path), pdfBaseName(path) + QStringLiteral(" pages"), QString(), true));
    // claimNamed returns a name even when making the folder failed, so that is found out here.
    if (!QFileInfo(folder.path()).isDir())
        return fail(QStringLiteral("Couldn't create the folder %1.").arg(fileName(folder.finalPath())));
    QStringList names;
    auto done = engine->render(path, scale, -1, [&](int index, int count, const QImage& page) -> Result<void> {
        // Padding to the width of the count keeps the files in page order when sorted by name: of
        // 120 pages, index 6 becomes "Page 007.png".
        const int digits = int(QString::number(count).size());
        names << QStringLiteral("Page %1.png").arg(index + 1, digits, 10, QLatin1Char('0'));
        return write(page, folder.path() + QLatin1Char('/') + names.constLast(), ImageFormat::Png, 1.0);
    });
    if (!done)
        return std::unexpected(done.error());
    const auto kept = folder.keep();
    if (!kept)
        return std::unexpected(kept.error());
    // keep() renamed the folder, possibly with a number added, so the paths are built only now,
    // from the name it returned.
    QStringList files;
    for (const QString& name : std::as_const(names))
        files << *kept + QLatin1Char('/') + name;
    return files;
}

Result<QString> pdfText(const QString& path)
{
    PdfEngine* engine = Engines::pdf();
    if (!engine)
        return unavailable();
    auto text = engine->text(path);
    if (!text)
        return text;
    // A text layer of nothing but blanks counts as none, so such a file goes on to recognition.
    const QString trimmed = text->trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // No text layer (a scan): read the first pages instead.
    QStringList recognised;
    auto done = engine->render(path, ocrScale, ocrPages, [&](int, int, const QImage& page) -> Result<void> {
        auto pageText = recognizeText(page);
        if (!pageText)
            return std::unexpected(pageText.error());
        recognised << *pageText;
        return {};
    });
    if (!done)
        return std::unexpected(done.error());
    return recognised.join(QStringLiteral("\n\n"));
}

} // namespace FileOps
