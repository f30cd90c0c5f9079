/*
 * Makes one test row per gallery widget, then for each row installs that widget into an emptied
 * folder, runs the binary on it as a child process and checks the JSON report.
 */
#include "Custom/Gallery.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// Every ready-made widget, installed with its defaults, passes `brask validate` without an
// error, online or not.
class GalleryValidateTest : public QObject {
    Q_OBJECT

private slots:
    void validates_data();
    void validates();
};

void GalleryValidateTest::validates_data()
{
    QTest::addColumn<QString>("id");
    for (const GalleryWidget& w : Gallery::all())
        QTest::newRow(qPrintable(w.id)) << w.id;
}

void GalleryValidateTest::validates()
{
    QFETCH(QString, id);
    QDir(Paths::widgets()).removeRecursively();
    const auto name = Gallery::find(id)->install({});
    // A failed check returns from the test here, so the dereference of name below is never reached
    // without a value.
    QVERIFY(name.has_value());

    QProcess process;
    process.start(TestPaths::binary(), {"brask", "validate", *name, "--json"});
    QVERIFY(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    const QJsonObject report = QJsonDocument::fromJson(out).object();
    // Output that isn't a JSON object parses to an empty one, so "ok" reads false and the raw
    // output is shown.
    QVERIFY2(process.exitCode() == 0 && report.value("ok").toBool(), out.constData());
    // Issues of other severities, such as a warning, don't fail the row.
    for (const QJsonValue& issue : report.value("issues").toArray())
        QVERIFY2(issue.toObject().value("severity").toString() != QLatin1String("error"), out.constData());
}

HALVANE_TEST_MAIN(GalleryValidateTest)
#include "tst_gallery_validate.moc"
