// The clipboard history on a private X server, following it through the desktop's own watch: other
// programs' copies made with xclip while the main thread is busy, copies of our own, and the kinds
// of copy the history leaves out.

#include "Platform/ClipboardService.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"
#include "XvfbTest.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace {

// Puts `bytes` on the CLIPBOARD selection as another program would, offered as `type`.
bool xclip(const QByteArray& bytes, const QString& type = QStringLiteral("UTF8_STRING"))
{
    QProcess tool;
    tool.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), type, QStringLiteral("-i")});
    if (!tool.waitForStarted(5000))
        return false;
    tool.write(bytes);
    tool.closeWriteChannel();
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The texts of clipboard.json, newest first.
QStringList savedTexts(ClipboardStore& store)
{
    store.waitForSaved();
    QFile f(Paths::clipboard());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    for (const QJsonValue& item : QJsonDocument::fromJson(f.readAll()).array())
        texts << item.toObject()[QStringLiteral("text")].toString();
    return texts;
}

} // namespace

class ClipboardOnScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QDir().mkpath(Paths::root());
        QFile::remove(Paths::clipboard());
    }

    // A burst of copies, one every 60 ms, while the main thread is held for 200 ms at a time (a
    // slow redraw, a slow disk): a copy lives only until the next one, so a copy looked at from
    // the main thread once it is free again is gone. Every one reaches the history, in order.
    void everyCopyOfABurstWhileTheMainThreadIsBusyIsKept()
    {
        constexpr int Copies = 200;
        ClipboardStore store{Defaults::shared()};
        store.start();
        QStringList arrived; // each new newest entry, as the history took it
        connect(&store, &ClipboardStore::itemsChanged, this, [&] {
            if (!store.items().isEmpty() && (arrived.isEmpty() || arrived.last() != store.items().first().text))
                arrived << store.items().first().text;
        });

        QStringList sent;
        for (int i = 1; i <= Copies; ++i)
            sent << QStringLiteral("burst copy %1").arg(i, 4, 10, QLatin1Char('0'));
        QProcess copier;
        copier.start(QStringLiteral("bash"),
                     {QStringLiteral("-c"), QStringLiteral("for i in $(seq -f %04g 1 %1); do printf 'burst copy %s' \"$i\" "
                                                           "| xclip -selection clipboard -i || exit 1; sleep 0.06; done")
                                                .arg(Copies)});
        QVERIFY(copier.waitForStarted(5000));
        while (copier.state() != QProcess::NotRunning) {
            QThread::msleep(200); // the main thread is busy
            QCoreApplication::processEvents();
        }
        QCOMPARE(copier.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(arrived.value(arrived.size() - 1), sent.last(), 10000);
        QCOMPARE(arrived.size(), sent.size());
        QCOMPARE(arrived, sent);

        QStringList newest = sent.mid(Copies - ClipboardStore::Limit);
        std::reverse(newest.begin(), newest.end());
        QCOMPARE(savedTexts(store), newest);
    }

    // What the history kept and left out before still holds: a picture, a concealed copy and
    // the history's own copy-back are left out (a concealed copy's text not even read); another
    // copy of this application is kept, and so is one too big to come in one piece, cut to the
    // history's length.
    void keepsAndLeavesOutAsBefore()
    {
        ClipboardStore store{Defaults::shared()};
        store.start();
        QStringList arrived;
        connect(&store, &ClipboardStore::itemsChanged, this, [&] {
            if (!store.items().isEmpty() && (arrived.isEmpty() || arrived.last() != store.items().first().text))
                arrived << store.items().first().text;
        });
        // Every copy handed over, once the history has looked at it (it listens first).
        QList<ClipboardService::Copy> handed;
        connect(&ClipboardService::shared(), &ClipboardService::copied, this,
                [&](const ClipboardService::Copy& copy) { handed << copy; });
        const auto handedWith = [&](const QString& type) {
            return std::any_of(handed.cbegin(), handed.cend(),
                               [&](const ClipboardService::Copy& copy) { return copy.formats.contains(type); });
        };

        QVERIFY(xclip("first"));
        QTRY_COMPARE(arrived, QStringList{QStringLiteral("first")});

        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        QVERIFY(xclip(png, QStringLiteral("image/png")));
        QTRY_VERIFY(handedWith(QStringLiteral("image/png")));

        const QString concealedType = QStringLiteral("org.nspasteboard.ConcealedType");
        auto* concealed = new QMimeData;
        concealed->setText(QStringLiteral("hunter2"));
        concealed->setData(concealedType, {});
        QGuiApplication::clipboard()->setMimeData(concealed, QClipboard::Clipboard);
        QTRY_VERIFY(handedWith(concealedType));
        auto* hinted = new QMimeData;
        hinted->setText(QStringLiteral("hunter3"));
        hinted->setData(ClipboardService::Copy::hintType(), "secret");
        QGuiApplication::clipboard()->setMimeData(hinted, QClipboard::Clipboard);
        QTRY_VERIFY(handedWith(ClipboardService::Copy::hintType()));
        for (const ClipboardService::Copy& copy : std::as_const(handed))
            QVERIFY2(!copy.text.startsWith(QLatin1String("hunter")), qPrintable(copy.text));
        QCOMPARE(arrived, QStringList{QStringLiteral("first")});

        QVERIFY(xclip("second"));
        QTRY_COMPARE(arrived.value(arrived.size() - 1), QStringLiteral("second"));
        QCOMPARE(arrived, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        // The history's own copy-back moves its entry and isn't taken again as a new copy.
        const ClipItem first = store.items().last();
        store.copy(first);
        QTRY_VERIFY(std::any_of(handed.cbegin(), handed.cend(), [](const ClipboardService::Copy& copy) {
            return copy.ours && copy.text == QStringLiteral("first");
        }));
        QCOMPARE(store.items().size(), 2);
        QCOMPARE(store.items().first().id, first.id);
        QGuiApplication::clipboard()->setText(QStringLiteral("copied in the app"));
        QTRY_COMPARE(store.items().first().text, QStringLiteral("copied in the app"));
        QCOMPARE(store.items().size(), 3);
        QCOMPARE(store.items()[1].id, first.id);

        // A copy of megabytes comes in pieces (xclip sends a quarter of the X server's largest
        // request at once).
        QByteArray big(6 * 1024 * 1024, 'b');
        big.prepend("big ");
        QVERIFY(xclip(big));
        // Piece by piece, each one an answer of the other program's: a loaded machine takes seconds.
        QTRY_COMPARE_WITH_TIMEOUT(store.items().first().text.left(4), QStringLiteral("big "), 30000);
        QCOMPARE(store.items().first().text.size(), ClipboardStore::MaxCharacters);
    }
};

HALVANE_XVFB_TEST_MAIN(QGuiApplication, ClipboardOnScreenTest)
#include "tst_clipboardonscreen.moc"
