/*
 * Runs the quick tools: a calculator line whose committed answer is copied and kept in the
 * history, a colour picker, text and QR reading from a captured screen region, and a QR code made
 * from the clipboard. The screen tools collapse the notch, wait, then ask the services; reading
 * the capture runs through WorkPool, and the result goes on to applyText() or applyQr(). Short
 * messages go through flash(), and to the notch when there is one, since it may be null.
 */
#include "Widgets/QuickToolsStore.h"

#include "Actions/FileOps.h"
#include "Actions/OutputClaim.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"
#include "Support/Settings/ToolSettings.h"
#include "Widgets/Calc.h"
#include "Widgets/Currency.h"
#include "Widgets/QuickToolsServices.h"
#include "Support/WorkPool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <sys/stat.h>

namespace {

// Also marks a rate still on its way: answerCopies() compares against it.
const QString ellipsis = QStringLiteral("…");

// Spaces and tabs only: the line may end in a typed line break that means nothing.
QString trimmedLine(const QString& line)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && (line[begin] == u' ' || line[begin] == u'\t'))
        ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(begin, end - begin);
}

QString scratchFolder()
{
    // Made here too for the command line and tests, which don't run Paths::prepare.
    Paths::ensureTmp();
    return Paths::tmp();
}

} // namespace

QuickToolsStore::QuickToolsStore(Defaults& defaults, QuickToolsServices& services, QuickToolsNotch* notch,
                                 QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_services(services)
    , m_notch(notch)
    , m_colors(defaults.get(Settings::pickedColors))
{
    // Picked here, or written by another tool.
    m_defaults.follow(Settings::pickedColors, this, [this] {
        // addColor() updates m_colors before it writes the setting, so its own change compares
        // equal here and isn't signalled twice.
        const QStringList stored = m_defaults.get(Settings::pickedColors);
        if (stored == m_colors)
            return;
        m_colors = stored;
        emit colorsChanged();
    });
}

// The rate callback captures this, so a lookup still pending is cancelled before the store goes.
QuickToolsStore::~QuickToolsStore()
{
    if (m_rateTask)
        m_rateTask->cancel();
}

// The serial gives each new code its own address, so a view that caches by address loads the new
// image. clearCards() leaves the count alone, so no earlier address comes back.
QString QuickToolsStore::qrSource() const
{
    return m_qr.isNull() ? QString() : QStringLiteral("image://halvane-qr/%1").arg(m_qrSerial);
}

void QuickToolsStore::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
}

void QuickToolsStore::setAnswer(const QString& answer)
{
    if (answer == m_answer)
        return;
    m_answer = answer;
    emit answerChanged();
}

// setQuery() only stores the text; the answer is worked out here. The pending rate is cancelled
// first, even for an empty line, since its callback would overwrite the newer answer.
void QuickToolsStore::evaluate()
{
    const QString line = trimmedLine(m_query);
    if (m_rateTask)
        m_rateTask->cancel();
    if (line.isEmpty()) {
        setAnswer({});
        return;
    }
    if (const auto currency = Currency::currencyQuery(line)) {
        setAnswer(ellipsis);
        m_rateTask = CurrencyConversion::start(currency->amount, currency->from, currency->to, this,
                                               [this](const QString& answer) { setAnswer(answer); });
        return;
    }
    setAnswer(Calc::answer(line).value_or(QString()));
}

// Takes the first space-separated piece and drops its commas: "1,234.5 EUR" gives "1234.5".
QString QuickToolsStore::bareNumber(const QString& answer)
{
    const QStringList pieces = answer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first = pieces.isEmpty() ? answer : pieces.first();
    return first.remove(QLatin1Char(','));
}

// A failed rate is no answer: copying "Rates" would put a word where a number belongs.
bool QuickToolsStore::answerCopies() const
{
    return !m_answer.isEmpty() && m_answer != ellipsis && m_answer != Currency::unavailable;
}

// Does nothing on an empty, pending or failed answer. The history takes the query as typed and the
// full answer, so both are cleared only after it has them.
void QuickToolsStore::commit()
{
    if (!answerCopies())
        return;
    copy(bareNumber(m_answer));
    m_history.prepend({QUuid::createUuid(), m_query, m_answer}, historyLimit);
    setQuery({});
    setAnswer({});
}

void QuickToolsStore::copy(const QString& text)
{
    m_services.setClipboardText(text);
    flash(QStringLiteral("Copied ") + Fmt::truncated(text, 24));
}

void QuickToolsStore::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void QuickToolsStore::flash(const QString& message)
{
    // Each message lasts its own time, even when it repeats the one before.
    const quint64 serial = ++m_statusSerial;
    setStatus(message);
    // With two messages in a row, the first timer holds serial 1, finds the counter at 2 and
    // leaves the second message in place.
    QTimer::singleShot(statusMs, this, [this, serial] {
        if (serial == m_statusSerial)
            setStatus({});
    });
}

// toRgb() comes first because a colour may be held in another model, such as HSV. Each channel is
// scaled and rounded, so 0.5 becomes 127.5, then 128, written 80.
QString QuickToolsStore::hex(const QColor& color)
{
    const QColor rgb = color.toRgb();
    auto scaled = [](float component) { return int(std::lround(double(component) * 255.0)); };
    return QString::asprintf("#%02X%02X%02X", scaled(rgb.redF()), scaled(rgb.greenF()), scaled(rgb.blueF()));
}

void QuickToolsStore::addColor(const QString& text)
{
    // A colour already listed moves to the front instead of appearing twice.
    m_colors.removeAll(text);
    m_colors.prepend(text);
    while (m_colors.size() > colorLimit)
        m_colors.removeLast();
    m_defaults.set(Settings::pickedColors, m_colors);
    emit colorsChanged();
}

void QuickToolsStore::pickColor()
{
    if (m_notch)
        m_notch->collapse();
    // The wait gives the notch time to collapse before the screen is picked from. With this as
    // context, the timer does nothing once the store is gone.
    QTimer::singleShot(screenDelayMs, this, [this] {
        m_services.pickColor(this, [this](std::optional<QColor> color, std::optional<RegionCapture::Unavailable> unavailable) {
            if (unavailable)
                tellUnavailable(*unavailable);
            if (!color || !color->isValid())
                return;
            const QString text = hex(*color);
            addColor(text);
            copy(text);
            if (m_notch)
                m_notch->flash(QStringLiteral("eyedropper"), text, QStringLiteral("Copied"), 2.5);
        });
    });
}

// Calls `done` only with an image that could be read; a cancelled, unavailable or unreadable
// capture ends without it. Each capture has its own file name, so two of them can't read or remove
// each other's file.
void QuickToolsStore::captureRegion(std::function<void(const QImage&)> done)
{
    if (m_notch)
        m_notch->collapse();
    const QString path = scratchFolder() + QStringLiteral("/halvane-grab-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    QTimer::singleShot(screenDelayMs, this, [this, path, done] {
        m_services.captureRegion(path, this, [this, path, done](std::optional<RegionCapture::Unavailable> unavailable) {
            if (unavailable) {
                tellUnavailable(*unavailable);
                return; // nothing was written
            }
            WorkPool::inBackground(
                this,
                [path] {
                    const auto image = FileOps::loadImage(path);
                    QFile::remove(path); // also when it couldn't be read
                    return image ? *image : QImage();
                },
                [done](const QImage& image) {
                    if (!image.isNull())
                        done(image);
                });
        });
    });
}

void QuickToolsStore::tellUnavailable(const RegionCapture::Unavailable& why)
{
    // The wings hold a few words only; the whole sentence is in the log.
    if (m_notch)
        m_notch->flash(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Can’t capture"), why.hint,
                       unavailableSeconds);
}

// Skipping empty parts keeps blanks at the ends from counting: " two  words " gives 2.
int QuickToolsStore::wordCount(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return int(text.split(blanks, Qt::SkipEmptyParts).size());
}

void QuickToolsStore::grabText()
{
    captureRegion([this](const QImage& image) {
        WorkPool::inBackground(
            this,
            [image] {
                // Failed recognition becomes an empty text, which applyText() reports as no text
                // found.
                const auto text = FileOps::recognizeText(image);
                return text ? *text : QString();
            },
            [this](const QString& text) { applyText(text); });
    });
}

void QuickToolsStore::applyText(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        if (m_notch)
            m_notch->flash(QStringLiteral("text.viewfinder"), QStringLiteral("No text"), QStringLiteral("found"), 2.5);
        return;
    }
    copy(text);
    if (m_notch)
        m_notch->flash(QStringLiteral("text.viewfinder"), QStringLiteral("Text copied"),
                       QString::number(wordCount(text)) + QStringLiteral(" words"), 2.5);
}

void QuickToolsStore::scanQR()
{
    captureRegion([this](const QImage& image) {
        // The job holds the services, not the store, so they must outlive it even if the store
        // goes first.
        QuickToolsServices* services = &m_services;
        WorkPool::inBackground(
            this, [services, image] { return services->readQr(image); },
            [this](const std::optional<QString>& payload) { applyQr(payload); });
    });
}

void QuickToolsStore::applyQr(const std::optional<QString>& payload)
{
    if (!payload) {
        if (m_notch)
            m_notch->flash(QStringLiteral("qrcode.viewfinder"), QStringLiteral("No QR code"), QStringLiteral("found"),
                           2.5);
        return;
    }
    m_scanned = *payload;
    emit scannedChanged();
    copy(*payload);
    // Reopens the notch that the capture collapsed; this comes last, so the scanned text is
    // already set.
    if (m_notch)
        m_notch->showTools();
}

QString QuickToolsStore::clipboardText() const
{
    const auto text = m_services.clipboardText();
    return text ? text->trimmed() : QString();
}

void QuickToolsStore::makeQR()
{
    const QString text = clipboardText();
    if (text.isEmpty()) {
        flash(QStringLiteral("Copy some text or a link first"));
        return;
    }
    const QImage image = m_services.makeQr(text);
    // The previous code and its text stay when no new image could be made.
    if (image.isNull())
        return;
    m_qr = image;
    m_qrText = text;
    ++m_qrSerial;
    emit qrChanged();
}

// Encodes the code in memory, then writes it to one fixed scratch path in place of the last one.
// The path is empty when there is no code or a step fails.
QString QuickToolsStore::qrFile()
{
    if (m_qr.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_qr.save(&buffer, "PNG"))
        return {};
    const QString path = scratchFolder() + QStringLiteral("/QR code.png");
    // An older file is never handed out for this image.
    if (!AtomicFile::write(path, png))
        return {};
    return path;
}

QString QuickToolsStore::saveQr(const QString& folder)
{
    QString into = folder;
    if (into.isEmpty()) {
        into = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir().mkpath(into);
    }
    const QString source = qrFile();
    if (source.isEmpty())
        return {};
    OutputClaim target(FileOps::claimNamed(into, QStringLiteral("QR code"), QStringLiteral("png")));
    bool saved = false;
    // Both files close at the end of this block, before keep() is called on the target.
    if (!target.path().isEmpty()) {
        QFile in(source), out(target.path());
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Every byte, and the flush that hands the last of them to the disk, is checked.
            const QByteArray bytes = in.readAll();
            saved = out.write(bytes) == bytes.size() && out.flush();
        }
    }
    // A failed write becomes a failed result, so one check covers it and a failed keep().
    const auto kept = saved ? target.keep() : Result<QString>(fail(QString()));
    if (!kept) {
        flash(QStringLiteral("Couldn't save the QR code."));
        return {};
    }
    return *kept;
}

void QuickToolsStore::copyQrImage()
{
    const QString path = qrFile();
    const QImage image = path.isEmpty() ? QImage() : QImage(path);
    if (image.isNull())
        return;
    m_services.setClipboardImage(image);
    flash(QStringLiteral("QR copied"));
}

void QuickToolsStore::save()
{
    const QString path = saveQr();
    if (!path.isEmpty())
        m_services.reveal(path);
}

void QuickToolsStore::clearCards()
{
    const bool hadQr = !m_qr.isNull();
    m_qr = QImage();
    m_qrText.clear();
    if (hadQr)
        emit qrChanged();
    if (!m_scanned.isEmpty()) {
        m_scanned.clear();
        emit scannedChanged();
    }
}

// A bare domain without a scheme parses as a path, so it has no host and is refused. QUrl
// lower-cases the scheme, so "HTTPS" passes too.
bool QuickToolsStore::isWebLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
