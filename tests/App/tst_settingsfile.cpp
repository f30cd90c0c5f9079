// The settings file changed behind the running app's back, as another tool or a hand edit changes
// it (replaced whole, or written in place): every setting the app shows is taken at once by the
// reader that shows it, which tells the views; every other setting is declared read at use, so
// its next use reads the file.

#include "App/AppDelegate.h"
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Editor/ScreenshotsTab.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Settings/SettingsPanes.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/UserSettings.h"
#include "Usage/UsageStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ShelfStore.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQuickWindow>
#include <QSignalSpy>

namespace {

// A setting the running app shows: a value another writer stores, the reader that shows it (a
// name below) and its property, and what that then reads. A setting the settings window shows
// as it is stored has its row made from its declaration (`storedAsShown`).
struct Shown {
    QString key;
    QJsonValue stored;
    QString reader;
    QByteArray property;
    QVariant expected;
};

QString shelved() { return TestHome::path() + QStringLiteral("/on the shelf.txt"); }

// A value other than the declared default that the setting reads as good, as another writer
// stores it, and what its `SettingValue` then shows.
std::pair<QJsonValue, QVariant> otherThanDefault(const Setting<bool>& s) { return {!s.whenAbsent, !s.whenAbsent}; }
std::pair<QJsonValue, QVariant> otherThanDefault(const Setting<int>& s)
{
    const int other = s.whenAbsent < s.max ? s.whenAbsent + 1 : s.whenAbsent - 1;
    return {other, other};
}
std::pair<QJsonValue, QVariant> otherThanDefault(const Setting<double>& s)
{
    const double other = s.whenAbsent < s.max ? (s.whenAbsent + s.max) / 2 : (s.min + s.whenAbsent) / 2;
    return {other, other};
}
std::pair<QJsonValue, QVariant> otherThanDefault(const Setting<QString>& s)
{
    QString other = s.whenAbsent.toString() + QStringLiteral("-other");
    for (QStringView allowed : s.allowed)
        if (allowed != s.whenAbsent) {
            other = allowed.toString();
            break;
        }
    return {other, other};
}
std::pair<QJsonValue, QVariant> otherThanDefault(const Setting<QStringList>&)
{
    return {QJsonArray{"stored elsewhere"}, QStringList{"stored elsewhere"}};
}
std::pair<QJsonValue, QVariant> otherThanDefault(const Setting<QJsonObject>&)
{
    return {QJsonObject{{"stored", "elsewhere"}}, QVariantMap{{"stored", "elsewhere"}}};
}

// The rows of the settings declared with HALVANE_PANE_SETTING: each one's `SettingValue`.
QList<Shown> storedAsShown()
{
    QList<Shown> rows;
    for (const AnySetting& setting : UserSettings::all()) {
        if (!UserSettings::shownAsStored(setting))
            continue;
        const auto [stored, expected] = std::visit([](const auto* s) { return otherThanDefault(*s); }, setting);
        rows.append({UserSettings::keyOf(setting).toString(), stored, "asStored", "value", expected});
    }
    return rows;
}

const QList<Shown>& shownSettings()
{
    using Mode = FocusStore::Mode;
    using Sound = FocusStore::Sound;
    static const QList<Shown> rows{
        {"settingsPage", "agents", "settingsWindow", "page", QStringLiteral("agents")},
        {"notchDisplay", "builtin", "generalPane", "notchDisplay", QStringLiteral("builtin")},
        {"hideInFullScreen", false, "generalPane", "hideInFullScreen", false},
        {"openOnHover", false, "generalPane", "openOnHover", false},
        {"hoverDelay", 0.45, "generalPane", "hoverDelay", 0.45},
        {"showMediaLive", false, "generalPane", "showMediaLive", false},
        {"notchScale", 1.15, "notch", "scale", 1.15},
        {"notchStyle", "plum", "notch", "style", QStringLiteral("plum")},
        {"hiddenTabs", QJsonArray{"shelf", "media"}, "notch", "hiddenTabs", QStringList{"media", "shelf"}},
        {"tabOrder", QJsonArray{"clipboard", "agents"}, "notch", "tabOrder", QStringList{"clipboard", "agents"}},
        {"answerFromNotch", false, "agentsPane", "answerFromNotch", false},
        {"claudeLiveLimits", true, "usage", "liveLimits", true},
        {"clipCycleEnabled", false, "clipboardPane", "clipCycle", false},
        {"screenshotsEnabled", true, "screenshots", "enabled", true},
        {"dismissedLive", QJsonArray{"memory-pressure"}, "widget", "liveDismissed", true},
        {"focusMode", "stopwatch", "focus", "mode", QVariant::fromValue(Mode::Stopwatch)},
        {"focusSound", "Pink noise", "focus", "sound", QVariant::fromValue(Sound::Pink)},
        {"focusVolume", 0.7, "focus", "volume", 0.7},
        {"focusStartShortcut", "begin", "focus", "startShortcut", QStringLiteral("begin")},
        {"focusEndShortcut", "end", "focus", "endShortcut", QStringLiteral("end")},
        {"pickedColors", QJsonArray{"#FF8800"}, "tools", "colors", QStringList{"#FF8800"}},
        {"shelfFiles", QJsonArray{shelved()}, "shelf", "files", QVariant::fromValue(QList<QUrl>{QUrl::fromLocalFile(shelved())})},
    };
    static const QList<Shown> all = rows + storedAsShown();
    return all;
}

QJsonObject fileObject()
{
    return QJsonDocument::fromJson(AtomicFile::read(Defaults::defaultFilePath()).value_or(QByteArray())).object();
}

// Writes the settings file as another program would: replaced by a rename, or rewritten in place.
void writeBehindTheAppsBack(const QJsonObject& settings, bool inPlace)
{
    const QByteArray bytes = QJsonDocument(settings).toJson();
    if (!inPlace) {
        QVERIFY(AtomicFile::write(Defaults::defaultFilePath(), bytes));
        return;
    }
    QFile file(Defaults::defaultFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<QObject> m_window; // the settings window's models, as its views make them
    QHash<QString, QObject*> m_readers;
    SettingValues* m_asStored = nullptr;

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().set(Settings::onboarded, true);
        QFile shelf(shelved());
        QVERIFY(shelf.open(QIODevice::WriteOnly));
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        m_window = std::make_unique<QObject>();
        SettingsPanes& panes = m_app->store<SettingsPanes>();
        SettingsController* controller = panes.controller(m_window.get());
        CustomWidget* widget = m_app->store<CustomWidgetStore>().widget(QStringLiteral("memory-pressure"));
        QVERIFY(widget);
        m_asStored = panes.values(m_window.get());
        m_readers = {
            {"notch", &m_app->store<NotchModel>()},
            {"settingsWindow", controller},
            {"generalPane", panes.general(m_window.get(), controller)},
            {"agentsPane", panes.agents(m_window.get())},
            {"clipboardPane", panes.clipboard(m_window.get())},
            {"laterPane", panes.later(m_window.get())},
            {"usage", &m_app->store<UsageStore>()},
            {"screenshots", &m_app->store<ScreenshotsTab>()},
            {"widget", widget},
            {"focus", &m_app->store<FocusStore>()},
            {"tools", &m_app->store<QuickToolsStore>()},
            {"shelf", &m_app->store<ShelfStore>()},
        };
    }

    void init() { QmlWarnings::failTest(); }

    void cleanupTestCase()
    {
        m_window.reset();
        m_app.reset();
    }

    void readerTakesTheFilesValue_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("inPlace");
        for (int i = 0; i < shownSettings().size(); ++i) {
            const QByteArray key = shownSettings().at(i).key.toUtf8();
            QTest::newRow(key + " replaced") << i << false;
            QTest::newRow(key + " in place") << i << true;
        }
    }
    void readerTakesTheFilesValue()
    {
        QFETCH(int, row);
        QFETCH(bool, inPlace);
        const Shown& shown = shownSettings().at(row);
        QObject* reader = shown.reader == QLatin1String("asStored") ? m_asStored->of(shown.key) : m_readers.value(shown.reader);
        QVERIFY(reader);
        const QMetaProperty property = reader->metaObject()->property(reader->metaObject()->indexOfProperty(shown.property));
        QVERIFY2(property.isValid() && property.hasNotifySignal(), shown.property.constData());
        const QVariant before = property.read(reader);
        QVERIFY2(before != shown.expected, "the row's value must differ from what the reader shows");

        QSignalSpy told(reader, property.notifySignal());
        QJsonObject settings = fileObject();
        settings.insert(shown.key, shown.stored);
        writeBehindTheAppsBack(settings, inPlace);
        // The reader tells the views, with nothing in the app asking it first.
        QTRY_VERIFY(!told.isEmpty());
        QTRY_COMPARE(property.read(reader), shown.expected);

        // And back, when the other writer takes its value away.
        told.clear();
        settings.remove(shown.key);
        writeBehindTheAppsBack(settings, inPlace);
        QTRY_VERIFY(!told.isEmpty());
        QTRY_COMPARE(property.read(reader), before);
    }

    // The open notch takes the size the file asks for: its window grows without a restart.
    void openNotchTakesTheFilesSize()
    {
        QQuickWindow* window = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("notch"))
                window = qobject_cast<QQuickWindow*>(w);
        QVERIFY(window);
        m_app->notch()->expand(std::nullopt, false);
        const int before = window->width();
        QCOMPARE(before, qRound(NotchGeometry::windowSize(1.0).width()));
        QJsonObject settings = fileObject();
        settings.insert(QStringLiteral("notchScale"), 1.15);
        writeBehindTheAppsBack(settings, true);
        QTRY_COMPARE(window->width(), qRound(NotchGeometry::windowSize(1.15).width()));
        settings.remove(QStringLiteral("notchScale"));
        writeBehindTheAppsBack(settings, false);
        QTRY_COMPARE(window->width(), before);
        m_app->notch()->collapse();
    }

    // Every declared setting is either in the table above, its reader shown to follow the file,
    // shown as it is stored (its row made from its declaration), or declared read at use: a new
    // setting the app shows with a reader of its own needs its row.
    void everySettingIsFollowedOrReadAtUse()
    {
        QStringList rows;
        for (const Shown& shown : shownSettings())
            rows << shown.key;
        for (const AnySetting& setting : UserSettings::all()) {
            const QString key = UserSettings::keyOf(setting).toString();
            if (UserSettings::readAtUse(setting))
                QVERIFY2(!rows.contains(key), qPrintable(key + " is declared read at use and has a row"));
            else if (UserSettings::shownAsStored(setting))
                QVERIFY2(rows.count(key) == 1, qPrintable(key + " is shown as it is stored: its row is its declaration's"));
            else
                QVERIFY2(rows.contains(key), qPrintable(key + " is shown by the app: add its reader's row here, or "
                                                              "declare it HALVANE_READ_AT_USE"));
        }
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestSettingsFile, QApplication::setQuitOnLastWindowClosed(false))
#include "tst_settingsfile.moc"
