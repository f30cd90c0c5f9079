// The incremental JSON-lines reader: every complete line once, in order, whatever the reads.
#include "TestHome.h"
#include "Usage/IncrementalJSONL.h"

#include <QFile>

// Log bytes go into a single file, an IncrementalJSONL reads it, and the tests compare both the
// lines handed out and the offset kept for that path. A reader is kept through several reads
// within a test, so the later reads show what it remembers from the earlier ones. init() removes
// the file first, so no test starts on another's bytes. Expected offsets are byte counts up to and
// including the last newline read.
class TestIncrementalJSONL : public QObject {
    Q_OBJECT

    QString m_path;

    // A failed check returns from this helper only: the test is marked as failed, but its body
    // runs on.
    void append(const QByteArray& bytes)
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    void replace(const QByteArray& bytes)
    {
        // Truncates in place, so the reader meets the same path with other contents and often
        // another length.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QList<QByteArray> read(IncrementalJSONL& reader, const QString& path)
    {
        QList<QByteArray> lines;
        reader.readNewLines(path, [&](QByteArrayView line) { lines.append(line.toByteArray()); });
        return lines;
    }

    QList<QByteArray> read(IncrementalJSONL& reader) { return read(reader, m_path); }

private slots:
    void init()
    {
        m_path = TestHome::path() + "/log.jsonl";
        QFile::remove(m_path);
    }

    void deliversCompleteLinesOnce()
    {
        IncrementalJSONL reader;
        append("{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n");
        QCOMPARE(read(reader), (QList<QByteArray>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}));
        QCOMPARE(reader.offset(m_path), quint64(QFile(m_path).size()));
        QVERIFY(read(reader).isEmpty());
    }

    void unfinishedLineWaitsForItsNewline()
    {
        IncrementalJSONL reader;
        append("one\ntw");
        QCOMPARE(read(reader), QList<QByteArray>{"one"});
        // "one\n" is 4 bytes. The "tw" after it isn't counted, so the next read starts on it again
        // and can deliver it whole.
        QCOMPARE(reader.offset(m_path), quint64(4));
        append("o\r\n\n\nthree\n");
        QCOMPARE(read(reader), (QList<QByteArray>{"two\r", "three"})); // CR stays, blank lines skipped
        QCOMPARE(reader.offset(m_path), quint64(QFile(m_path).size()));
    }

    void hugeLineArrivesOnceWhole()
    {
        IncrementalJSONL reader;
        const QByteArray big(3 * 1024 * 1024, 'x');
        append("first\n" + big.left(2 * 1024 * 1024));
        QCOMPARE(read(reader), QList<QByteArray>{"first"});
        append(big.mid(2 * 1024 * 1024) + "\nlast");
        const QList<QByteArray> lines = read(reader);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().size(), big.size());
        // 6 bytes for "first\n", then the big line and its newline; the unfinished "last" stays
        // beyond the offset.
        QCOMPARE(reader.offset(m_path), quint64(6 + big.size() + 1));
    }

    // Many lines across several 1 MiB reads: none split, none lost, none doubled.
    void linesAcrossReadBoundaries()
    {
        IncrementalJSONL reader;
        QByteArray bytes;
        int count = 0;
        // A line takes 113 bytes plus the digits of its number, so line ends drift against the
        // read boundaries instead of meeting them at a fixed place.
        while (bytes.size() < 3 * IncrementalJSONL::readSize + 1000) {
            bytes += "{\"n\":" + QByteArray::number(count++) + ",\"pad\":\"" + QByteArray(97, 'p') + "\"}\n";
        }
        append(bytes);
        const QList<QByteArray> lines = read(reader);
        QCOMPARE(lines.size(), count);
        for (int i = 0; i < count; ++i)
            QVERIFY(lines.at(i).startsWith("{\"n\":" + QByteArray::number(i) + ","));
    }

    void truncatedAndReplacedFiles()
    {
        IncrementalJSONL reader;
        append("aaaa\nbbbb\ncccc\n");
        read(reader);

        replace("dd\n"); // shorter than the offset: read again from the start
        QCOMPARE(read(reader), QList<QByteArray>{"dd"});

        append("eeeeeeee\nffff\n"); // now 17 bytes past offset 3
        QCOMPARE(read(reader), (QList<QByteArray>{"eeeeeeee", "ffff"}));
        // 17 by now: 3 bytes for "dd\n", 9 for the e line and 5 for the f line.
        const quint64 offset = reader.offset(m_path);

        replace({}); // emptied: nothing read, the offset stays
        QVERIFY(read(reader).isEmpty());
        QCOMPARE(reader.offset(m_path), offset);

        // Sixteen z's and a newline fill exactly the 17 bytes already passed, so only "next",
        // which starts at byte 17, is delivered.
        replace(QByteArray(quint64(offset), 'z').replace(offset - 1, 1, "\n") + "next\n");
        QCOMPARE(read(reader), QList<QByteArray>{"next"}); // at least as long: resumes at the offset
    }

    void missingFileChangesNothing()
    {
        IncrementalJSONL reader;
        QVERIFY(read(reader, TestHome::path() + "/nope.jsonl").isEmpty());
        QVERIFY(!reader.hasOffset(TestHome::path() + "/nope.jsonl"));
    }
};

HALVANE_TEST_MAIN(TestIncrementalJSONL)
#include "tst_incrementaljsonl.moc"
