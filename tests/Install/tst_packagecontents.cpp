// What the Debian package tst_package made holds: its fields as written, everything under /usr,
// and the tool unpacked into a throwaway root runs with the checkout (and so the build tree)
// hidden behind an empty folder.

#include "BuiltPackage.h"
#include "InstallRun.h"
#include "TestHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace InstallRun;

class TestPackageContents : public QObject {
    Q_OBJECT

    QString m_deb;

private slots:
    void initTestCase()
    {
        m_deb = BuiltPackage::path();
        QVERIFY2(!m_deb.isEmpty(), "no package: tst_package makes it");
    }

    void fields()
    {
        const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, QStringLiteral("Package"), QStringLiteral("Depends"), QStringLiteral("Suggests"), QStringLiteral("Description")});
        QVERIFY(fields.out.contains("Package: halvane"));
        // The long description keeps its lines as written, each continued with one space.
        QVERIFY2(fields.out.contains("notch panel.\n At rest it shows one live activity"), fields.out.constData());
        QVERIFY2(fields.out.contains("libqt6core6") && fields.out.contains("zsh") && fields.out.contains("qml6-module-qtquick"), fields.out.constData());
        QVERIFY(fields.out.contains("Suggests: apertium"));
    }

    void everythingUnderUsr()
    {
        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
        QVERIFY2(contents.status == 0, contents.err.constData());
        for (const QByteArray& line : contents.out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> words = line.simplified().split(' ');
            QVERIFY2(words.size() >= 6, line.constData());
            QVERIFY2(words.at(5) == "./" || words.at(5).startsWith("./usr/"), line.constData());
        }
    }

    void unpackedToolRuns()
    {
        QTemporaryDir out(QDir::tempPath() + QStringLiteral("/halvane-package-XXXXXX"));
        const QString root = out.path() + QStringLiteral("/root");
        QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, root}).status == 0);
        const Run version = canHideCheckout() ? runWithoutCheckout(root + QStringLiteral("/usr/bin/brask"), {QStringLiteral("version")})
                                              : run(root + QStringLiteral("/usr/bin/brask"), {QStringLiteral("version")});
        QVERIFY2(version.status == 0, version.err.constData());
        QVERIFY(version.out.startsWith("brask (Halvane "));
    }
};

HALVANE_TEST_MAIN(TestPackageContents)
#include "tst_packagecontents.moc"
