// The Debian package, as a user's machine gets it: lintian finds no error in it, everything it
// holds lies under /usr, and the tool unpacked into a throwaway root runs with the checkout (and
// so the build tree) hidden behind an empty folder.

#include "InstallRun.h"
#include "TestHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace InstallRun;

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void packageInstallsAndRuns()
    {
        QTemporaryDir out(QDir::tempPath() + QStringLiteral("/halvane-package-XXXXXX"));
        const Run pack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), QStringLiteral(HALVANE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()});
        QVERIFY2(pack.status == 0, pack.out.constData());
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("halvane_*.deb")});
        QCOMPARE(debs.size(), 1);
        const QString deb = out.path() + QLatin1Char('/') + debs.first();

        const Run lintian = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), QStringLiteral("--suppress-tags-from-file"), QStringLiteral(HALVANE_SOURCE_DIR "/src/App/Package/lintian-kept"), deb});
        QVERIFY2(lintian.status == 0, lintian.out.constData());

        const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Package"), QStringLiteral("Depends"), QStringLiteral("Suggests"), QStringLiteral("Description")});
        QVERIFY(fields.out.contains("Package: halvane"));
        // The long description keeps its lines as written, each continued with one space.
        QVERIFY2(fields.out.contains("notch panel.\n At rest it shows one live activity"), fields.out.constData());
        QVERIFY2(fields.out.contains("libqt6core6") && fields.out.contains("zsh") && fields.out.contains("qml6-module-qtquick"), fields.out.constData());
        QVERIFY(fields.out.contains("Suggests: apertium"));

        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
        for (const QByteArray& line : contents.out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> words = line.simplified().split(' ');
            QVERIFY2(words.size() >= 6, line.constData());
            QVERIFY2(words.at(5) == "./" || words.at(5).startsWith("./usr/"), line.constData());
        }

        const QString root = out.path() + QStringLiteral("/root");
        QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).status == 0);
        const Run version = canHideCheckout() ? runWithoutCheckout(root + QStringLiteral("/usr/bin/brask"), {QStringLiteral("version")})
                                              : run(root + QStringLiteral("/usr/bin/brask"), {QStringLiteral("version")});
        QVERIFY2(version.status == 0, version.err.constData());
        QVERIFY(version.out.startsWith("brask (Halvane "));
    }
};

HALVANE_TEST_MAIN(TestPackage)
#include "tst_package.moc"
