// Agent logos and icons: the cut-out of a mark from an icon, the asar reader with its limits,
// the SVG rebuild, and the lookup in installed desktop applications (made up in the test HOME).
#include "Agents/AgentLogos.h"
#include "TestHome.h"

#include <QPainter>
#include <QtEndian>

namespace {

// Feeds AgentLogos and AgentIcons with images, archives and desktop files made on the spot, and
// compares what comes back pixel by pixel or byte by byte. entry describes one file in an archive
// index, asar packs that index and the data behind length fields from u32, and install lays out a
// program, its desktop file and the resources folder where a test then puts icons or an archive.
// The same favicon text serves the archive, rebuild and lookup tests. Lookup answers are
// remembered, so an application has to be installed before the first question about its kind.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// An asar archive: the pickled JSON header, then the files' bytes.
QByteArray asar(const QJsonObject& header, const QByteArray& data, std::optional<quint32> jsonLength = {})
{
    const QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    // This field counts everything after the first eight bytes: two more length fields and the
    // JSON. File data therefore starts at 16 + json.size(), so with 100 bytes of JSON, offset 0
    // means byte 116. A given jsonLength replaces the last length field alone, which lets a row
    // lie about the JSON while the other fields stay right.
    const quint32 headerSize = quint32(json.size()) + 8;
    return u32(4) + u32(headerSize) + u32(headerSize - 4) + u32(jsonLength.value_or(quint32(json.size()))) + json + data;
}

// Both values are QJsonValue so that a row can pass a wrong sign or type. A well-formed entry has
// a number for the size and a string for the offset, as asar stores them. The nesting spells the
// path out, renderer, favicon.svg that asarReader asks for.
QJsonObject entry(const QJsonValue& size, const QJsonValue& offset)
{
    const QJsonObject file{{"size", size}, {"offset", offset}};
    return {{"files", QJsonObject{{"out", QJsonObject{{"files", QJsonObject{{"renderer", QJsonObject{{"files", QJsonObject{{"favicon.svg", file}}}}}}}}}}}};
}

void writeFile(const QString& path, const QByteArray& data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// An installed application: a desktop file whose program sits beside a resources folder.
QString install(const QString& desktopId, const QString& program)
{
    const QString dir = TestHome::path() + "/apps/" + desktopId;
    writeFile(dir + "/" + program, "#!/bin/sh\n", true);
    // The text has one group and ends with a newline, so a key appended later still belongs to the
    // entry; the Cursor check adds its Icon line that way.
    writeFile(TestHome::path() + "/.local/share/applications/" + desktopId + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + desktopId.toUtf8() + "\nExec=" + dir.toUtf8() + "/" + program.toUtf8() + " %U\n");
    QDir().mkpath(dir + "/resources");
    return dir + "/resources";
}

// One path has a closing tag, the other closes itself inside a group, so svgRebuild covers both
// spellings and the flattening of groups.
const QString favicon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 300"><path d="M0 0h300v300H0z" fill="#211E1E"></path><g><path fill="#CFCECD" d="M50 50h200v200H50z"/></g></svg>)";

} // namespace

class TestAgentLogos : public QObject {
    Q_OBJECT

    QString m_dir;

private slots:
    void initTestCase()
    {
        m_dir = TestHome::path() + "/logos";
        QDir().mkpath(m_dir);
    }

    void cutOutKeepsInnerDetails()
    {
        // A red disc with a white bar inside, on white: the bar stays, the corners go.
        QImage icon(256, 256, QImage::Format_ARGB32);
        icon.fill(Qt::white);
        QPainter p(&icon);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        // Covers x 78 to 177 and y 68 to 187. Extents are last minus first pixel, 99 and 119, and
        // the larger one sets the side of the square result.
        p.drawRect(QRect(78, 68, 100, 120)); // 100 × 120 mark
        p.fillRect(QRect(118, 118, 20, 20), Qt::white);
        p.end();
        const auto mark = AgentLogos::cutOutMark(icon, 256);
        QVERIFY(mark);
        QCOMPARE(mark->width(), 123); // larger extent (119) + 4
        QCOMPARE(mark->height(), 123);
        // Both centres are 255 / 2 = 127 in whole numbers and half of 123 is 61, so the mark's (0,
        // 0) is the icon's (66, 66). Icon pixel (128, 128) is then mark pixel (62, 62).
        const QPoint origin((78 + 177) / 2 - 123 / 2, (68 + 187) / 2 - 123 / 2);
        QCOMPARE(qAlpha(mark->pixel(QPoint(128, 128) - origin)), 255); // the white detail inside
        QCOMPARE(qAlpha(mark->pixel(0, 0)), 0);
        QCOMPARE(qRed(mark->pixel(QPoint(80, 70) - origin)), 220);
    }

    void cutOutEdges()
    {
        // Here 64 pixels come back as 256. Measured at that size the square would need 255 + 4 =
        // 259, more than there is, so the side stops at 256.
        QImage full(64, 64, QImage::Format_ARGB32);
        full.fill(QColor(0, 120, 255));
        const auto whole = AgentLogos::cutOutMark(full, 256);
        QVERIFY(whole);
        QCOMPARE(whole->size(), QSize(256, 256)); // the square, kept inside the bitmap

        QImage grey(64, 64, QImage::Format_ARGB32);
        // One even grey has no mark that stands out, and the result is empty rather than a grey
        // square.
        grey.fill(QColor(128, 128, 128));
        QCOMPARE(AgentLogos::cutOutMark(grey, 256), std::nullopt);

        QImage corner(256, 256, QImage::Format_ARGB32);
        corner.fill(Qt::transparent);
        QPainter p(&corner);
        p.fillRect(QRect(0, 0, 40, 60), QColor(0, 200, 0));
        p.end();
        const auto cut = AgentLogos::cutOutMark(corner, 256);
        QVERIFY(cut);
        QCOMPARE(cut->size(), QSize(63, 63)); // 59 + 4, its corner raised from (-12, -2) to (0, 0)
        QCOMPARE(AgentLogos::cutOutMark(QImage(), 256), std::nullopt);
    }

    void asarReader_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("expected"); // "-" for none
        const QByteArray svg = favicon.toUtf8();
        // Four bytes of padding come first, so the reader has to add the offset of 4 to the start
        // of the data to find the SVG.
        QTest::newRow("found") << asar(entry(double(svg.size()), "4"), "pad!" + svg) << favicon;
        QTest::newRow("header length 0") << asar(entry(double(svg.size()), "0"), svg, 0u) << "-";
        QTest::newRow("header length 50,000,000") << asar(entry(double(svg.size()), "0"), svg, 50'000'000u) << "-";
        QTest::newRow("negative size") << asar(entry(-5.0, "0"), svg) << "-";
        // Twelve bytes before the data lies the header's JSON, which would be readable text; the
        // sign itself has to be refused.
        QTest::newRow("negative offset") << asar(entry(4.0, "-12"), svg) << "-";
        QTest::newRow("size over the limit") << asar(entry(1'000'000.0, "0"), svg) << "-";
        QTest::newRow("offset as number") << asar(entry(4.0, 0), svg) << "-";
        QTest::newRow("past the end") << asar(entry(double(svg.size() + 10), "0"), svg) << "-";
        QTest::newRow("not UTF-8") << asar(entry(2.0, "0"), "\xff\xfe") << "-";
        QTest::newRow("missing entry") << asar(QJsonObject{{"files", QJsonObject{}}}, svg) << "-";
        QTest::newRow("short") << QByteArray("\x04\x00\x00", 3) << "-";
    }

    void asarReader()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, expected);
        const QString path = m_dir + "/app.asar";
        // Rows share one path, and the truncating write keeps a longer archive from leaving its
        // tail behind a shorter one.
        writeFile(path, archive);
        const auto text = AgentLogos::asarFile(path, {"out", "renderer", "favicon.svg"});
        QCOMPARE(text.value_or("-"), expected);
    }

    void svgRebuild()
    {
        // The group is gone, the paths keep their order and attributes, and the root gets a fixed
        // size of 512 with no default fill.
        QCOMPARE(AgentLogos::rebuildSvg(favicon),
                 QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 300" width="512" height="512" fill="none">)"
                            R"(<path d="M0 0h300v300H0z" fill="#211E1E"/><path fill="#CFCECD" d="M50 50h200v200H50z"/></svg>)"));
        QVERIFY(AgentLogos::rebuildSvg(R"(<svg><path d="M1 1"/></svg>)")->contains(R"(viewBox="0 0 512 512")"));
        // Without a path there is nothing to draw, so the answer is empty and not a blank SVG.
        QCOMPARE(AgentLogos::rebuildSvg("<svg><circle r=\"3\"/></svg>"), std::nullopt);
    }

    void logosFromInstalledApplications()
    {
        // Claude: the first tray template that loads, highest resolution first.
        const QString claude = install("claude-desktop", "claude-desktop");
        QImage two(32, 32, QImage::Format_ARGB32);
        two.fill(Qt::black);
        two.save(claude + "/TrayIconTemplate@2x.png");
        QImage one(16, 16, QImage::Format_ARGB32);
        one.fill(Qt::black);
        one.save(claude + "/TrayIconTemplate.png");
        // The 3x file exists but can't be decoded, so the lookup has to go on to the 2x image; a
        // 32 pixel result shows that it neither gave up nor fell through to the 16 pixel one.
        writeFile(claude + "/TrayIconTemplate@3x.png", "not a png");
        const auto claudeLogo = AgentLogos::logo(AgentKind::claude);
        QVERIFY(claudeLogo);
        QVERIFY(claudeLogo->templateImage);
        QCOMPARE(claudeLogo->image.size(), QSize(32, 32));

        // OpenCode: the favicon inside app.asar, drawn in 512 × 512.
        const QString opencode = install("ai.opencode.desktop", "OpenCode");
        const QByteArray svg = favicon.toUtf8();
        writeFile(opencode + "/app.asar", asar(entry(double(svg.size()), "0"), svg));
        const auto openLogo = AgentLogos::logo(AgentKind::opencode);
        QVERIFY(openLogo);
        QVERIFY(!openLogo->templateImage);
        QCOMPARE(openLogo->image.size(), QSize(512, 512));

        // Not installed, or no logo for the kind: nothing, remembered.
        QCOMPARE(AgentLogos::logo(AgentKind::codex).has_value(), false);
        QCOMPARE(AgentLogos::logo(AgentKind::cursor).has_value(), false);
        QCOMPARE(AgentLogos::logo(AgentKind::other).has_value(), false);
        QCOMPARE(AgentIcons::icon(AgentKind::other).has_value(), false);
        QCOMPARE(AgentIcons::icon(AgentKind::codex).has_value(), false);
        // This comes after codex was first asked for, and the earlier empty answer still has to
        // hold.
        install("chatgpt", "ChatGPT");
        QCOMPARE(AgentLogos::logo(AgentKind::codex).has_value(), false); // remembered miss

        // Cursor's icon: its desktop file's own icon, here an absolute path.
        const QString cursor = install("cursor", "cursor");
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        icon.save(cursor + "/cursor.png");
        QFile desktop(TestHome::path() + "/.local/share/applications/cursor.desktop");
        QVERIFY(desktop.open(QIODevice::Append));
        desktop.write("Icon=" + cursor.toUtf8() + "/cursor.png\n");
        desktop.close();
        const auto cursorIcon = AgentIcons::icon(AgentKind::cursor);
        QVERIFY(cursorIcon);
        QCOMPARE(cursorIcon->pixelColor(10, 10), QColor(Qt::blue));
    }
};

HALVANE_TEST_GUI_MAIN(TestAgentLogos)
#include "tst_agentlogos.moc"
