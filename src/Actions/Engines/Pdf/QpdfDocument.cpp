/*
 * Does the structural PDF work with qpdf. Sources are opened from memory or from disk; their pages
 * are copied into an empty document, or they are changed in place, and the result goes through one
 * shared save step. qpdf reads page streams lazily, so a source and the bytes behind it have to
 * stay alive until that step has returned. Exceptions from opening, reading pages and writing are
 * caught here and become sentences naming the file.
 */
#include "Actions/Engines/Pdf/QpdfDocument.h"

#include "Actions/Engines/Pdf/PdfImageShrink.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <memory>

namespace QpdfDocument {

namespace {

QString pdfName(const QString& path) { return QFileInfo(path).fileName(); }

// File names reach qpdf and fopen as bytes in the file system's encoding; the messages use pdfName
// instead.
std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Files up to this size are parsed from memory: qpdf reads a file in many small seeks and
// reads, which cost more than reading it whole once. Larger ones are read from the file.
constexpr qint64 inMemoryLimit = 16 * 1024 * 1024;

Result<std::shared_ptr<QPDF>> open(const QString& path)
{
    // The bytes must live as long as the document that reads them: one holder keeps both.
    struct Holder {
        // Declared before the document, so it is destroyed after it.
        QByteArray bytes;
        QPDF pdf;
    };
    auto holder = std::make_shared<Holder>();
    // This pointer leads to the document but shares ownership of the whole holder, so the bytes
    // stay as long as someone keeps the document.
    std::shared_ptr<QPDF> pdf(holder, &holder->pdf);
    // qpdf would otherwise print its warnings about damaged files to standard error.
    pdf->setSuppressWarnings(true);
    QFile file(path);
    // If the file is too large or can't be opened, it stays closed, and that is what picks
    // processFile below. A missing file also ends up there, and qpdf's exception becomes the
    // "Can't open" message.
    if (file.size() <= inMemoryLimit && file.open(QIODevice::ReadOnly))
        holder->bytes = file.readAll();
    try {
        if (file.isOpen())
            pdf->processMemoryFile(native(path).c_str(), holder->bytes.constData(), size_t(holder->bytes.size()));
        else
            pdf->processFile(native(path).c_str());
    } catch (const QPDFExc& e) {
        // QPDFExc is caught ahead of std::exception, its base, because it alone carries the code
        // that tells a password problem from a damaged file.
        if (e.getErrorCode() == qpdf_e_password)
            return fail(QStringLiteral("%1 is password-protected.").arg(pdfName(path)));
        return fail(QStringLiteral("Can't open %1.").arg(pdfName(path)));
    } catch (const std::exception&) {
        return fail(QStringLiteral("Can't open %1.").arg(pdfName(path)));
    }
    return pdf;
}

// Writes the document to `out`, emptying an existing file first. `out` must therefore not be a
// file that a source is still being read from: its streams would be gone before the writer asks
// for them.
Result<void> save(QPDF& pdf, const QString& out, bool compact)
{
    // The writer keeps the name's pointer (not a copy) and reads it again while writing.
    const std::string outName = native(out);
    // The stream is ours to flush and close: qpdf's own file output leaves its last bytes in the
    // stream's buffer and ignores a flush that fails, so a full disk gave a cut-off file (even an
    // empty one) reported as written.
    FILE* file = std::fopen(outName.c_str(), "wbe");
    if (!file)
        return fail(QStringLiteral("Couldn't write %1.").arg(pdfName(out)));
    bool written = true;
    try {
        QPDFWriter writer(pdf);
        // The last argument tells qpdf not to close the stream, which leaves the fclose below as
        // the one that does.
        writer.setOutputFile(outName.c_str(), file, false);
        writer.setStaticID(false);
        if (compact) {
            // Object streams pack many small objects together and compress them as one;
            // recompressing also redoes streams that are already Flate-coded.
            writer.setObjectStreamMode(qpdf_o_generate);
            writer.setCompressStreams(true);
            writer.setRecompressFlate(true);
        }
        writer.write();
    } catch (const std::exception&) {
        written = false;
    }
    // The flush and the close stand first in their conditions so that they run even after a failed
    // write; otherwise && would skip them and leave the file open.
    written = std::fflush(file) == 0 && !std::ferror(file) && written;
    written = std::fclose(file) == 0 && written;
    if (!written)
        return fail(QStringLiteral("Couldn't write %1.").arg(pdfName(out)));
    return {};
}

// Returns a value on each path, which is why merge and writePages use the result without checking
// it.
Result<std::shared_ptr<QPDF>> emptyDocument()
{
    auto pdf = std::make_shared<QPDF>();
    pdf->emptyPDF();
    return pdf;
}

// A one-page PDF holding the image at one point per pixel.
QByteArray imagePage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device pixel is one point, so a 1200 × 800 image fills a page of
    // 1200 × 800 points.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point, QString(),
                                 QPageSize::ExactMatch));
    QPainter painter(&writer);
    painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
    // The writer finishes the PDF when painting ends, so this has to come before the bytes are
    // returned.
    painter.end();
    return bytes;
}

Result<void> copyPages(QPDF& from, const QString& path, const QList<int>& indexes, QPDFPageDocumentHelper& to)
{
    try {
        const auto pages = QPDFPageDocumentHelper(from).getAllPages();
        // The list sets the order of the pages, and indexes outside the document are skipped: [2,
        // 0, 7] on a three-page file adds the third page, then the first.
        for (int index : indexes) {
            if (index < 0 || size_t(index) >= pages.size())
                continue;
            // False appends the page at the end; true would put it at the front.
            to.addPage(pages[size_t(index)], false);
        }
    } catch (const std::exception&) {
        return fail(QStringLiteral("Can't read the pages of %1.").arg(pdfName(path)));
    }
    return {};
}

QList<int> allPages(QPDF& pdf)
{
    QList<int> out;
    const int count = int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    for (int i = 0; i < count; ++i)
        out << i;
    return out;
}

} // namespace

Result<int> pageCount(const QString& path)
{
    auto pdf = open(path);
    if (!pdf)
        return std::unexpected(pdf.error());
    // Opening doesn't walk the page tree, so a damaged one may first throw here.
    try {
        return int((*pdf)->getAllPages().size());
    } catch (const std::exception&) {
        return fail(QStringLiteral("Can't read the pages of %1.").arg(pdfName(path)));
    }
}

Result<int> merge(const QList<PdfEngine::Part>& parts, const PdfEngine::ImageLoader& loadImage, const QString& out)
{
    auto target = emptyDocument();
    QPDFPageDocumentHelper pages(**target);
    // Sources must outlive the write: copied pages still read their streams from them.
    std::vector<std::shared_ptr<QPDF>> sources;
    // qpdf reads from the memory it is given without copying it, so the PDFs made from images need
    // their bytes kept until the save as well.
    std::vector<std::shared_ptr<QByteArray>> buffers;
    for (const PdfEngine::Part& part : parts) {
        std::shared_ptr<QPDF> source;
        if (part.pdf) {
            auto opened = open(part.path);
            if (!opened)
                return std::unexpected(opened.error());
            source = *opened;
        } else {
            auto image = loadImage(part.path);
            if (!image)
                return std::unexpected(image.error());
            buffers.push_back(std::make_shared<QByteArray>(imagePage(*image)));
            source = std::make_shared<QPDF>();
            try {
                source->processMemoryFile(qPrintable(pdfName(part.path)), buffers.back()->constData(),
                                          size_t(buffers.back()->size()));
            } catch (const std::exception&) {
                return fail(QStringLiteral("Can't read %1.").arg(pdfName(part.path)));
            }
        }
        sources.push_back(source);
        if (auto copied = copyPages(*source, part.path, allPages(*source), pages); !copied)
            return std::unexpected(copied.error());
    }
    const int count = int(pages.getAllPages().size());
    // With no pages, nothing is written and `out` isn't created; the caller learns this from the
    // 0, not from an error.
    if (count == 0)
        return 0;
    if (auto saved = save(**target, out, false); !saved)
        return std::unexpected(saved.error());
    return count;
}

Result<void> writePages(const QString& path, const QList<int>& indexes, const QString& out)
{
    auto source = open(path);
    if (!source)
        return std::unexpected(source.error());
    auto target = emptyDocument();
    QPDFPageDocumentHelper pages(**target);
    if (auto copied = copyPages(**source, path, indexes, pages); !copied)
        return copied;
    return save(**target, out, false);
}

Result<void> rotate(const QString& path, int degrees, const QString& out)
{
    auto source = open(path);
    if (!source)
        return std::unexpected(source.error());
    try {
        QPDFPageDocumentHelper helper(**source);
        // A page can inherit /Rotate from a parent node. Pushing it down first lets the lookup
        // below find it; otherwise a page that inherits 90 would be read as 0.
        helper.pushInheritedAttributesToPage();
        for (QPDFPageObjectHelper& page : helper.getAllPages()) {
            QPDFObjectHandle current = page.getObjectHandle().getKey("/Rotate");
            const long long was = current.isInteger() ? current.getIntValue() : 0;
            // C++ keeps the sign in a remainder, so 360 is added before the second one. From 0,
            // turning by -90 gives -90, then 270; from 270, turning by 180 gives 450, then 90.
            const int turned = int(((was + degrees) % 360 + 360) % 360);
            page.getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(turned));
        }
    } catch (const std::exception&) {
        return fail(QStringLiteral("Can't read the pages of %1.").arg(pdfName(path)));
    }
    // The source document itself is saved, so what it holds besides its pages is kept, unlike in
    // writePages, which starts from an empty document.
    return save(**source, out, false);
}

Result<void> compress(const QString& path, const QString& out)
{
    auto source = open(path);
    if (!source)
        return std::unexpected(source.error());
    try {
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(**source).getAllPages())
            for (auto& [key, image] : page.getImages())
                PdfImageShrink::shrink(image);
    } catch (const std::exception&) {
        return fail(QStringLiteral("Couldn't compress %1.").arg(pdfName(path)));
    }
    // The compact save packs the rest of the file, so it runs even when no image was replaced. Its
    // own message gives way to one about compressing.
    if (!save(**source, out, true))
        return fail(QStringLiteral("Couldn't compress %1.").arg(pdfName(path)));
    return {};
}

} // namespace QpdfDocument
