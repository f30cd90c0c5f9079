// lintian finds no error in the Debian package tst_package made (but the ones kept on purpose).

#include "BuiltPackage.h"
#include "InstallRun.h"
#include "TestHome.h"

#include <QTest>

using namespace InstallRun;

class TestPackageLintian : public QObject {
    Q_OBJECT

private slots:
    void findsNoError()
    {
        const QString deb = BuiltPackage::path();
        QVERIFY2(!deb.isEmpty(), "no package: tst_package makes it");
        const Run lintian = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), QStringLiteral("--suppress-tags-from-file"), QStringLiteral(HALVANE_SOURCE_DIR "/src/App/Package/lintian-kept"), deb});
        QVERIFY2(lintian.status == 0, lintian.out.constData());
    }
};

HALVANE_TEST_MAIN(TestPackageLintian)
#include "tst_packagelintian.moc"
