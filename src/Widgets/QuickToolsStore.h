#pragma once

#include "Platform/Screen/RegionCapture.h"
#include "Widgets/Currency.h"
#include "Widgets/QuickToolsHistory.h"
#include "Widgets/Translation.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

class Defaults;
class QuickToolsNotch;
class QuickToolsServices;

// The store behind the Quick Tools tab: the calculator line and its answers, picked colours,
// text grab, QR scan and QR make, and a short-lived status line. Lives on the main thread;
// recognition and QR reading run off it and are applied on it.
class QuickToolsStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY answerChanged) // empty: none
    // Whether committing the answer copies it: a number, not the wait for a rate or a failed one.
    Q_PROPERTY(bool answerCopies READ answerCopies NOTIFY answerChanged)
    Q_PROPERTY(QuickToolsHistory* history READ historyModel CONSTANT)
    Q_PROPERTY(QStringList colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(bool hasQr READ hasQr NOTIFY qrChanged)
    Q_PROPERTY(QString qrText READ qrText NOTIFY qrChanged)
    Q_PROPERTY(QString qrSource READ qrSource NOTIFY qrChanged) // the image provider's address
    Q_PROPERTY(QString scanned READ scanned NOTIFY scannedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(Translation* translation READ translation CONSTANT)

public:
    static constexpr int historyLimit = 8;
    static constexpr int colorLimit = 10;
    static constexpr int statusMs = 2200;
    static constexpr int screenDelayMs = 300; // the notch's closing, before the screen is read
    static constexpr double unavailableSeconds = 6; // how long the notch says what to install

    // `notch` may be null (the command line). The services outlive the store.
    QuickToolsStore(Defaults& defaults, QuickToolsServices& services, QuickToolsNotch* notch,
                    QObject* parent = nullptr);
    ~QuickToolsStore() override;

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString answer() const { return m_answer; }
    bool answerCopies() const;
    const QList<QuickToolsResult>& history() const { return m_history.items(); }
    QuickToolsHistory* historyModel() { return &m_history; }
    QStringList colors() const { return m_colors; }
    bool hasQr() const { return !m_qr.isNull(); }
    QImage qrImage() const { return m_qr; }
    QString qrText() const { return m_qrText; }
    QString qrSource() const;
    QString scanned() const { return m_scanned; }
    QString status() const { return m_status; }
    Translation* translation() { return &m_translation; }

    Q_INVOKABLE void evaluate();
    Q_INVOKABLE void commit();
    Q_INVOKABLE void copy(const QString& text);
    Q_INVOKABLE void flash(const QString& message);
    Q_INVOKABLE void pickColor();
    Q_INVOKABLE void grabText();
    Q_INVOKABLE void scanQR();
    Q_INVOKABLE void makeQR();
    // The QR image as "QR code.png" in our private scratch folder; empty when there is none or it
    // couldn't be written.
    Q_INVOKABLE QString qrFile();
    // Copies the QR file into `folder` (Downloads by default) under the first free name
    // ("QR code.png", "QR code (2).png", …), never replacing a file; its path. Empty without a QR
    // file, or after showing "Couldn't save the QR code." when the copy failed.
    Q_INVOKABLE QString saveQr(const QString& folder = {});
    // The tab's "Copy image": the QR file's image on the clipboard, then "QR copied".
    Q_INVOKABLE void copyQrImage();
    // The tab's "Save": saveQr() into Downloads, then the saved file shown in Files.
    Q_INVOKABLE void save();
    // The tab's Clear: the QR card and the scanned card go; history, colours and status stay.
    Q_INVOKABLE void clearCards();
    // The clipboard's text trimmed at both ends; empty when it has none.
    Q_INVOKABLE QString clipboardText() const;
    // The number a history row copies ("1234.5" for "1,234.5 mi").
    Q_INVOKABLE static QString bareNumber(const QString& answer);
    // Whether the scanned text opens as a link: a URL whose scheme is exactly http or https.
    Q_INVOKABLE static bool isWebLink(const QString& text);

    // The colour as "#RRGGBB", each component rounded half away from zero.
    static QString hex(const QColor& color);
    // The number of words, pieces between runs of white space.
    static int wordCount(const QString& text);

    // The pending conversion, for tests: null when none is in flight.
    CurrencyConversion* pendingConversion() const { return m_rateTask; }

signals:
    void queryChanged();
    void answerChanged();
    void colorsChanged();
    void qrChanged();
    void scannedChanged();
    void statusChanged();

private:
    void setAnswer(const QString& answer);
    void setStatus(const QString& status);
    void addColor(const QString& hex);
    void captureRegion(std::function<void(const QImage&)> done);
    // The notch says that nothing here can read the screen, and what to install.
    void tellUnavailable(const RegionCapture::Unavailable& why);
    void applyText(const QString& text);
    void applyQr(const std::optional<QString>& payload);

    Defaults& m_defaults;
    QuickToolsServices& m_services;
    QuickToolsNotch* m_notch;
    QString m_query;
    QString m_answer;
    QuickToolsHistory m_history;
    QStringList m_colors;
    QImage m_qr;
    QString m_qrText;
    int m_qrSerial = 0;
    QString m_scanned;
    QString m_status;
    quint64 m_statusSerial = 0;
    QPointer<CurrencyConversion> m_rateTask;
    Translation m_translation;
};
