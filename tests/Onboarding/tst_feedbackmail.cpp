// The mail hand-off on a desktop without a compose service: the clipboard gets the message and
// the details, and xdg-open (a stub first on PATH, which writes down its arguments) gets one
// mailto: link that decodes back to what was sent and adds no field of its own. On a private X
// server: the off-screen platform opens no links at all.

#include "Onboarding/Feedback.h"
#include "Onboarding/MailComposer.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Xvfb.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

namespace {

QString stubLog() { return TestHome::path() + QStringLiteral("/xdg-open.log"); }

// Each call of the stub: "argc N", then its arguments one a line.
QStringList stubCalls()
{
    QFile file(stubLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

void putStubFirstOnPath()
{
    const QString bin = TestHome::path() + QStringLiteral("/stub-bin");
    QDir().mkpath(bin);
    const QByteArray script = "#!/bin/sh\n{ echo \"argc $#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '"
        + QFile::encodeName(stubLog()) + "'\n";
    AtomicFile::write(bin + QStringLiteral("/xdg-open"), script, 0755);
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
}

// The link's two fields, decoded.
struct Fields {
    QStringList names;
    QString subject;
    QString body;
};

Fields decode(const QString& link)
{
    Fields f;
    const QString query = link.mid(link.indexOf(QLatin1Char('?')) + 1);
    for (const QString& item : query.split(QLatin1Char('&'))) {
        const QString name = item.section(QLatin1Char('='), 0, 0);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(item.section(QLatin1Char('='), 1).toLatin1()));
        f.names << name;
        if (name == QLatin1String("subject"))
            f.subject = value;
        else if (name == QLatin1String("body"))
            f.body = value;
    }
    return f;
}

QString crlf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

class AcceptingComposer final : public MailComposer {
public:
    bool available() const override { return true; }
    bool compose(const QString& to, const QString& subject, const QString& body,
                 const std::optional<QString>& file) override
    {
        recipient = to;
        attachment = file;
        Q_UNUSED(subject)
        Q_UNUSED(body)
        return true;
    }
    QString recipient;
    std::optional<QString> attachment;
};

// Every "Halvane details.txt" under a folder.
QStringList detailsFiles(const QString& root)
{
    QStringList out;
    QDirIterator it(root, {QString(Feedback::detailsFileName)}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class TestFeedbackMail : public QObject {
    Q_OBJECT

private slots:
    void init() { QFile::remove(stubLog()); }

    void oneLinkThatDecodesBack_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("a field of its own") << "Halvane Bug: x&cc=x@y"
                                            << "hi&bcc=z@w&attach=/etc/passwd";
        QTest::newRow("query characters") << "a=b #1 100% 1+1?"
                                          << "= # % + ? / : ; , ' \" < > [ ] { } | \\ ^ `";
        QTest::newRow("line breaks") << "Halvane Idea: one"
                                     << "one\r\ntwo\nthree\n\nReply to: a@b.c";
        QTest::newRow("non-ASCII and emoji") << "Halvane Feedback: Grüße 👋🏽"
                                             << "naïve café — e\u0301 🇫🇷";
        QTest::newRow("spaces only") << "Halvane Bug:  "
                                     << "   ";
    }

    void oneLinkThatDecodesBack()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QVERIFY(!Feedback::send(subject, body, std::nullopt, MailComposer::desktop()));
        // The stub writes its count and its argument one after the other: wait for both.
        QTRY_COMPARE(stubCalls().size(), 2);
        const QStringList calls = stubCalls();
        QCOMPARE(calls.at(0), QStringLiteral("argc 1"));
        const QString link = calls.at(1);
        QCOMPARE(link, QString::fromLatin1(Feedback::mailLink(subject, body)));
        QVERIFY(link.startsWith(QStringLiteral("mailto:support@halvane.io?subject=")));
        const Fields fields = decode(link);
        QCOMPARE(fields.names, QStringList({"subject", "body"}));
        QCOMPARE(fields.subject, crlf(subject));
        QCOMPARE(fields.body, crlf(body));
        QCOMPARE(QGuiApplication::clipboard()->text(), body);
    }

    void longBodyWholeOnTheClipboardCutInTheLink()
    {
        QString body;
        for (int i = 0; i < 300; ++i)
            body += QStringLiteral("line %1 é\n").arg(i % 10);
        body = body.left(2000);
        QCOMPARE(body.size(), 2000);
        const QString details = QStringLiteral("Halvane dev (0)\nLinux 6.1");
        QVERIFY(!Feedback::send(QStringLiteral("Halvane Bug: long"), body, details, MailComposer::desktop()));
        QCOMPARE(QGuiApplication::clipboard()->text(), body + QStringLiteral("\n\n---\n") + details);
        QTRY_COMPARE(stubCalls().size(), 2);
        const Fields fields = decode(stubCalls().at(1));
        QCOMPARE(fields.body, crlf(body.left(1500)));
        QVERIFY(!fields.body.contains(QStringLiteral("Halvane dev")));
        // Without a compose service nothing is written for one to attach.
        QVERIFY(detailsFiles(QDir::tempPath()).isEmpty());
        QVERIFY(detailsFiles(Paths::root()).isEmpty());
    }

    void detailsOffLeaveNoSeparator()
    {
        QVERIFY(!Feedback::send(QStringLiteral("s"), QStringLiteral("just this"), std::nullopt, MailComposer::desktop()));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("just this"));
        QTRY_COMPARE(stubCalls().size(), 2);
    }

    // A compose service gets the report as a private file in the app's own scratch folder.
    void aComposeServiceGetsAPrivateAttachment()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        AcceptingComposer composer;
        QVERIFY(Feedback::send(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("the report"), composer));
        QCOMPARE(composer.recipient, QStringLiteral("support@halvane.io"));
        QVERIFY(composer.attachment);
        QCOMPARE(QFileInfo(*composer.attachment).dir().absolutePath(), QDir(Paths::tmp()).absolutePath());
        QFile file(*composer.attachment);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the report"));
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        (void)QTest::qWaitFor([] { return !stubCalls().isEmpty(); }, 100);
        QVERIFY(stubCalls().isEmpty());
        QFile::remove(*composer.attachment);
    }
};

HALVANE_TEST_ENTRY
{
    TestHome::setUp();
    Xvfb xvfb;
    if (!xvfb.start()) {
        fprintf(stderr, "couldn't start Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The desktop services look xdg-open up on PATH when they first open something.
    putStubFirstOnPath();
    QGuiApplication app(argc, argv);
    TestFeedbackMail test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_feedbackmail.moc"
