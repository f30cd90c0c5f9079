// The quick tools' screen reading: Grab text end to end, from the capture file the tool wrote to
// the text on the clipboard, for a 1,200 × 400 region (goal under 1 s); reading a QR code in a
// 1920 × 1080 screenshot (goal under 100 ms), and the same screenshot without one.
#include "Support/Defaults.h"
#include "Widgets/QuickToolsServices.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/QrCodes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A capture that hands over a prepared PNG and a clipboard that notes when the text arrived.
class BenchServices final : public QuickToolsServices {
public:
    QString source;
    QElapsedTimer sinceCapture;
    qint64 ms = -1;
    QString copied;

    std::optional<QString> clipboardText() const override { return std::nullopt; }
    void setClipboardText(const QString& text) override
    {
        ms = sinceCapture.elapsed();
        copied = text;
    }
    void setClipboardImage(const QImage&) override { }
    void reveal(const QString&) override { }
    void pickColor(QObject*, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)>) override { }
    void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) override
    {
        QFile::copy(source, path);
        sinceCapture.start();
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
    }
    QImage makeQr(const QString& text) const override { return QrCodes::make(text); }
    std::optional<QString> readQr(const QImage& image) const override { return QrCodes::read(image); }
};

// Where the store's flashes go; a grab that found no text says so here.
class BenchNotch final : public QuickToolsNotch {
public:
    QString last;
    void collapse() override { }
    void showTools() override { }
    void flash(const QString&, const QString& text, const QString& detail, double) override
    {
        last = text + QLatin1Char(' ') + detail;
    }
};

void drawLines(QPainter& painter, const QRect& area, int pixelSize, const QStringList& lines)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
}

// A desktop-like screenshot: a gradient, a window of text and, when asked, a QR code on it.
QImage screenshot(const QImage& qr)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 1920, 1080);
    sky.setColorAt(0, QColor(0x2B, 0x4C, 0x7E));
    sky.setColorAt(1, QColor(0x8E, 0x5A, 0x9B));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(120, 100, 1100, 800), Qt::white);
    QStringList lines;
    for (int i = 0; i < 14; ++i)
        lines << QStringLiteral("Line %1 of a document that fills the window with ordinary text").arg(i + 1);
    drawLines(painter, QRect(150, 120, 1050, 760), 22, lines);
    if (!qr.isNull())
        painter.drawImage(QPoint(1400, 560), qr);
    return image;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8()); // the scratch folder of this run, not the user's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Grab text: three lines of text in a 1,200 × 400 region.
    QImage region(1200, 400, QImage::Format_RGB32);
    region.fill(Qt::white);
    {
        QPainter painter(&region);
        drawLines(painter, region.rect().adjusted(30, 0, -30, 0), 34,
                  {QStringLiteral("The quick brown fox jumps over the lazy dog."),
                   QStringLiteral("Grab text reads this region of the screen"),
                   QStringLiteral("and puts 1,234 words on the clipboard.")});
    }
    BenchServices services;
    services.source = home.filePath(QStringLiteral("region.png"));
    region.save(services.source, "PNG");
    Defaults defaults(home.filePath(QStringLiteral("settings.json")));
    BenchNotch notch;
    QuickToolsStore store(defaults, services, &notch);
    constexpr int grabs = 7;
    std::vector<double> grabMs;
    for (int i = 0; i < grabs; ++i) {
        services.ms = -1;
        store.grabText();
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (services.ms >= 0)
                wait.quit();
        });
        poll.start(5);
        QTimer::singleShot(120'000, &wait, &QEventLoop::quit);
        wait.exec();
        if (services.ms < 0) {
            std::fprintf(stderr, "Grab text %d gave no text (%s)\n", i, qPrintable(notch.last));
            return 1;
        }
        grabMs.push_back(double(services.ms));
    }
    QStringList each;
    for (double ms : grabMs)
        each << QString::number(ms, 'f', 0);
    std::printf("grab text, 1200 x 400 region, capture file to clipboard: %.0f ms (median of %d; goal under 1 s; "
                "each: %s ms), read \"%s\"\n",
                median(grabMs), grabs, qPrintable(each.join(QLatin1Char(' '))),
                qPrintable(services.copied.simplified().left(44)));

    // Reading a QR code in a screenshot, and a screenshot without one.
    const QString payload = QStringLiteral("https://example.com/a/page?with=query");
    const QImage withQr = screenshot(QrCodes::make(payload, 4));
    const QImage withoutQr = screenshot({});
    constexpr int reads = 21;
    for (const auto& [image, label] : {std::pair{withQr, "with a QR code"}, std::pair{withoutQr, "without one"}}) {
        std::vector<double> ms;
        std::optional<QString> found;
        for (int i = 0; i < reads; ++i) {
            QElapsedTimer t;
            t.start();
            found = QrCodes::read(image);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("QR read, 1920 x 1080 screenshot %s: %.1f ms (median of %d; goal under 100 ms), found: %s\n",
                    label, median(ms), reads, found ? qPrintable(*found) : "nothing");
    }
    return 0;
}
