// The Debian package, as a user's machine gets it, packed once into a folder of the build tree;
// what it must hold is checked from there by tst_packagelintian and tst_packagecontents, which
// CTest runs after this one.

#include "BuiltPackage.h"
#include "InstallRun.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

using namespace InstallRun;

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void packsOnePackage()
    {
        // A package left by an earlier run must not pass for this one.
        QDir(BuiltPackage::folder()).removeRecursively();
        QVERIFY(QDir().mkpath(BuiltPackage::folder()));
        const Run pack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), QStringLiteral(HALVANE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), BuiltPackage::folder()});
        QVERIFY2(pack.status == 0, pack.out.constData());
        QDir(BuiltPackage::folder() + QStringLiteral("/_CPack_Packages")).removeRecursively();
        QVERIFY2(!BuiltPackage::path().isEmpty(), qPrintable(QDir(BuiltPackage::folder()).entryList().join(QLatin1Char(' '))));
    }
};

HALVANE_TEST_MAIN(TestPackage)
#include "tst_package.moc"
