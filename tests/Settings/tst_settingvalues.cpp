// The generic value a pane's control binds for a setting shown as it is stored: it writes
// through the declaration, refusing what the declaration doesn't take, and serves only the
// settings declared for it.

#include "OwnDefaults.h"
#include "Settings/SettingValues.h"
#include "Support/Settings/AgentSettings.h"
#include "Support/Settings/LaterSettings.h"
#include "TestHome.h"

#include <QSignalSpy>

class TestSettingValues : public QObject {
    Q_OBJECT
    OwnDefaults m_defaults;

private slots:
    void init() { m_defaults.reset(); }

    void writesWhatTheDeclarationTakes_data()
    {
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<bool>("stored"); // what the setting then reads
        QTest::addColumn<bool>("written");
        QTest::newRow("a flag") << QVariant(false) << false << true;
        QTest::newRow("text for a flag") << QVariant(QStringLiteral("no")) << true << false;
        QTest::newRow("a number for a flag") << QVariant(0) << true << false;
        QTest::newRow("nothing") << QVariant() << true << false;
    }
    void writesWhatTheDeclarationTakes()
    {
        QFETCH(QVariant, given);
        QFETCH(bool, stored);
        QFETCH(bool, written);
        SettingValues values(*m_defaults);
        SettingValue* value = values.of(QStringLiteral("laterCloseTabs"));
        QVERIFY(value);
        QCOMPARE(value->value(), QVariant(true));
        QSignalSpy changed(value, &SettingValue::valueChanged);
        value->setValue(given);
        QCOMPARE(m_defaults->get(Settings::laterCloseTabs), stored);
        QCOMPARE(m_defaults->isSet(Settings::laterCloseTabs), written);
        QCOMPARE(value->value(), QVariant(stored));
        // A refused value is announced too, so the control shows the stored one again.
        QCOMPARE(changed.size(), 1);
    }

    // The value follows writes made elsewhere, and each key has one value per owner.
    void followsOtherWriters()
    {
        SettingValues values(*m_defaults);
        SettingValue* sound = values.of(QStringLiteral("approvalSound"));
        QVERIFY(sound);
        QCOMPARE(values.of(QStringLiteral("approvalSound")), sound);
        QSignalSpy changed(sound, &SettingValue::valueChanged);
        m_defaults->set(Settings::approvalSound, false);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(sound->value(), QVariant(false));
    }

    // A setting with a reader of its own, or none at all, isn't served: its reader follows it.
    void servesOnlyThePanesSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("shown by its own reader") << QStringLiteral("answerFromNotch");
        QTest::newRow("not declared") << QStringLiteral("noSuchSetting");
    }
    void servesOnlyThePanesSettings()
    {
        QFETCH(QString, key);
        SettingValues values(*m_defaults);
        QCOMPARE(values.of(key), nullptr);
    }
};

HALVANE_TEST_MAIN(TestSettingValues)
#include "tst_settingvalues.moc"
