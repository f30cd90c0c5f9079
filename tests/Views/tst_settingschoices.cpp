// The settings window's choices of a closed set (the notch's size, background, hover delay and
// display) after a hand edit of settings.json: a stored value the setting can't read counts as
// its default there as everywhere, so the control shows the default chosen, whatever was picked
// in the window before; a measure written between the choices shows the nearest one chosen.
// Never is nothing chosen.
#include "TestHome.h"
#include "Usage/ViewHarness.h"

#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"
#include "Usage/UsageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using namespace ViewHarness;

namespace {

// Written in place, as an editor saves it.
void writeByHand(const QString& key, const QJsonValue& value)
{
    QFile file(Defaults::shared().filePath());
    QDir().mkpath(QFileInfo(file).path());
    QJsonObject settings;
    if (file.open(QIODevice::ReadOnly))
        settings = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (value.isUndefined())
        settings.remove(key);
    else
        settings.insert(key, value);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(settings).toJson());
}

// What the row's control shows chosen: the checked button's text, the combo box's text, or the
// choice of the ringed swatch; "" for none.
QString chosen(QQuickItem* pane, const QString& rowTitle)
{
    QQuickItem* row = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* i) {
        if (QByteArray(i->metaObject()->className()).startsWith("SettingsRow") && i->property("title").toString() == rowTitle)
            row = i;
        for (QQuickItem* c : i->childItems())
            find(c);
    };
    find(pane);
    if (!row)
        return QStringLiteral("(no row)");
    QList<QQuickItem*> all;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        all << i;
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(row);
    QStringList found;
    for (QQuickItem* i : std::as_const(all)) {
        if (i->inherits("QQuickComboBox"))
            found << (i->property("currentIndex").toInt() < 0 ? QString() : i->property("currentText").toString());
        else if (i->inherits("QQuickButton") && i->property("checkable").toBool() && i->property("checked").toBool())
            found << i->property("text").toString();
        else if (i->objectName() == QLatin1String("styleSwatch") && i->property("chosen").toBool())
            found << i->property("modelData").toString();
    }
    return found.join(QLatin1Char('|'));
}

} // namespace

class TestSettingsChoices : public QObject {
    Q_OBJECT

    CustomWidgetStore m_custom{Defaults::shared()};
    NotchModel m_model{Defaults::shared()};
    UsageStore m_usage{Defaults::shared()};
    SettingsHost m_host;
    std::unique_ptr<SettingsPanes> m_panes;

private slots:
    void initTestCase()
    {
        m_panes.reset(SettingsPanes::withoutApp(Defaults::shared(), &m_model, &m_custom, &m_usage, nullptr));
        stores() = {&m_custom, &m_model, &m_usage, &m_host, m_panes.get()};
    }

    // Each row: the value picked in the window before, the choice it shows, the hand-written
    // value, and the choice shown after it.
    void aHandEditLeavesAChoiceShown_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QJsonValue>("picked");
        QTest::addColumn<QString>("pickedShown");
        QTest::addColumn<QJsonValue>("written");
        QTest::addColumn<QString>("writtenShown");
        QTest::newRow("size") << "notchScale"
                              << "Size" << QJsonValue(1.15) << "Large" << QJsonValue("big") << "Standard";
        QTest::newRow("size out of range") << "notchScale"
                                           << "Size" << QJsonValue(0.9) << "Compact" << QJsonValue(7) << "Standard";
        QTest::newRow("background") << "notchStyle"
                                    << "Background" << QJsonValue("plum") << "plum" << QJsonValue("neon") << "black";
        QTest::newRow("hover delay") << "hoverDelay"
                                     << "Open on hover" << QJsonValue(0.45) << "After a pause" << QJsonValue("slow") << "Quickly";
        QTest::newRow("size between the choices") << "notchScale"
                                                  << "Size" << QJsonValue(0.9) << "Compact" << QJsonValue(1.3) << "Large";
        QTest::newRow("hover delay between the choices")
            << "hoverDelay"
            << "Open on hover" << QJsonValue(0.05) << "Instantly" << QJsonValue(0.4) << "After a pause";
        QTest::newRow("display") << "notchDisplay"
                                 << "Show the notch on" << QJsonValue("builtin") << "Built-in display only" << QJsonValue(3)
                                 << "Screen with the pointer";
    }
    void aHandEditLeavesAChoiceShown()
    {
        QFETCH(QString, key);
        QFETCH(QString, row);
        QFETCH(QJsonValue, picked);
        QFETCH(QString, pickedShown);
        QFETCH(QJsonValue, written);
        QFETCH(QString, writtenShown);
        writeByHand(QStringLiteral("settingsPage"), QStringLiteral("general"));
        writeByHand(key, picked);
        const auto window = show("Settings/SettingsView", QSize(942, 1400));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QTRY_COMPARE(chosen(root, row), pickedShown);
        writeByHand(key, written);
        QTRY_COMPARE(chosen(root, row), writtenShown);
        // As the window opens on it, too.
        const auto again = show("Settings/SettingsView", QSize(942, 1400));
        QVERIFY(again);
        QTRY_COMPARE(chosen(again->rootObject(), row), writtenShown);
        writeByHand(key, QJsonValue(QJsonValue::Undefined));
    }
};

HALVANE_TEST_GUI_MAIN(TestSettingsChoices)
#include "tst_settingschoices.moc"
