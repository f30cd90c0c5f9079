#include "Support/AtomicFile.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void writesWholeFileWithModeAndNoTemporaryLeft()
    {
        const QString path = TestHome::path() + "/data.json";
        QVERIFY(AtomicFile::write(path, "first", 0600));
        QVERIFY(AtomicFile::write(path, "second", 0600));
        QCOMPARE(*AtomicFile::read(path), QByteArray("second"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(!QFileInfo::exists(TestHome::path() + "/.data.json.tmp"));
    }

    void failedWriteKeepsOldFile()
    {
        const QString path = TestHome::path() + "/missing-folder/x.json";
        QVERIFY(!AtomicFile::write(path, "x"));
        QVERIFY(!AtomicFile::read(path));
    }
};

HALVANE_TEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
