// The feedback window inside the launched application: the launch marks the app's start for
// the report, and the tray's two entries open the one window on their kind, switching an open
// form without losing what was typed.

#include "App/AppDelegate.h"
#include "App/TrayMenu.h"
#include "Command/CommandStore.h"
#include "Onboarding/Diagnostics.h"
#include "Onboarding/FeedbackState.h"
#include "QmlWarnings.h"
#include "QuietSpan.h"
#include "Support/Defaults.h"
#include "Support/Settings/OnboardingSettings.h"
#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QList<QQuickWindow*> feedbackWindows()
{
    QList<QQuickWindow*> out;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("feedback") && w->isVisible())
            if (auto* quick = qobject_cast<QQuickWindow*>(w))
                out << quick;
    return out;
}

QObject* formItem(const char* name)
{
    const auto windows = feedbackWindows();
    return windows.isEmpty() ? nullptr : windows.first()->findChild<QObject*>(QLatin1String(name));
}

void triggerTrayEntry(TrayMenu& tray, const QString& text)
{
    for (QAction* entry : tray.menu()->actions())
        if (entry->text() == text)
            entry->trigger();
}

} // namespace

class TestAppFeedback : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

private slots:
    void init() { QmlWarnings::failTest(); }
    void cleanupTestCase() { m_app.reset(); }

    void launchMarksTheStartOfTheReport()
    {
        Defaults::shared().set(Settings::onboarded, true);
        m_app = std::make_unique<AppDelegate>();
        const QDateTime before = QDateTime::currentDateTime();
        m_app->launch();
        const QDateTime after = QDateTime::currentDateTime();
        // Read once the clock has moved past the launch: a first read now would read later.
        QTRY_VERIFY(QDateTime::currentDateTime() > after);
        const QDateTime launched = Diagnostics::launchedAt();
        QVERIFY2(before <= launched && launched <= after, qPrintable(launched.toString(Qt::ISODateWithMs)));
    }

    void trayEntriesOpenTheFormOnTheirKind()
    {
        QVERIFY(m_app);
        TrayMenu tray(m_app->store<AppActions>(), true);
        const QString more = QStringLiteral("\u2026");
        triggerTrayEntry(tray, QStringLiteral("Send Feedback") + more);
        QTRY_COMPARE(feedbackWindows().size(), 1);
        QCOMPARE(m_app->store<FeedbackState>().kind(), FeedbackState::Kind::Feedback);
        QCOMPARE(feedbackWindows().first()->title(), QStringLiteral("Send Feedback"));
        QObject* title = formItem("formTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Send feedback"));
        formItem("message")->setProperty("text", QStringLiteral("typed before"));

        triggerTrayEntry(tray, QStringLiteral("Report a Bug") + more);
        QCOMPARE(m_app->store<FeedbackState>().kind(), FeedbackState::Kind::Bug);
        QCOMPARE(feedbackWindows().size(), 1);
        QCOMPARE(formItem("formTitle")->property("text").toString(), QStringLiteral("Report a bug"));
        QCOMPARE(formItem("send")->property("text").toString(), QStringLiteral("Send Report"));
        QCOMPARE(formItem("message")->property("text").toString(), QStringLiteral("typed before"));

        // The report the form previews carries the running app's lines.
        QCOMPARE(m_app->store<FeedbackState>().handOff().report().split(QLatin1Char('\n')).size(), 12);
        feedbackWindows().first()->close();
        QTRY_COMPARE(feedbackWindows().size(), 0);
    }

    // The command bar's two entries reach the same window through the app's actions, and the
    // form follows the one kind they set.
    void commandBarEntriesOpenTheFormOnTheirKind_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("id");
        QTest::addColumn<FeedbackState::Kind>("kind");
        QTest::addColumn<QString>("formTitle");
        QTest::newRow("bug") << "report a bug"
                             << "action:bug" << FeedbackState::Kind::Bug << "Report a bug";
        QTest::newRow("feedback") << "send feedback"
                                  << "action:feedback" << FeedbackState::Kind::Feedback
                                  << "Send feedback";
    }

    void commandBarEntriesOpenTheFormOnTheirKind()
    {
        QFETCH(QString, query);
        QFETCH(QString, id);
        QFETCH(FeedbackState::Kind, kind);
        QFETCH(QString, formTitle);
        QVERIFY(m_app);
        m_app->store<FeedbackState>().setKind(kind == FeedbackState::Kind::Bug ? FeedbackState::Kind::Idea
                                                                               : FeedbackState::Kind::Bug);
        CommandStore& bar = m_app->store<CommandStore>();
        bar.open(query);
        int row = -1;
        for (int i = 0; i < bar.count() && row < 0; ++i)
            if (bar.results().at(i).id == id)
                row = i;
        QVERIFY(row >= 0);
        bar.runAt(row);
        QTRY_COMPARE(feedbackWindows().size(), 1);
        QCOMPARE(m_app->store<FeedbackState>().kind(), kind);
        QCOMPARE(formItem("formTitle")->property("text").toString(), formTitle);
        feedbackWindows().first()->close();
        QTRY_COMPARE(feedbackWindows().size(), 0);
    }

    // The settings' About page asks through the one feedback state; a delegate that isn't the
    // running app's opens nothing.
    void aboutPageEntriesOpenTheFormOnlyInTheRunningApp()
    {
        AppDelegate other;
        other.store<FeedbackState>().requestOpen(true);
        QCOMPARE(feedbackWindows().size(), 0);

        // What must not come: a window from the other delegate. It was asked first, so the
        // running app's window showing tells that its request has had the time one takes to open;
        // then the short span, in which a second would show.
        m_app->store<FeedbackState>().requestOpen(true);
        QTRY_VERIFY(!feedbackWindows().isEmpty());
        QuietSpan::hold();
        QCOMPARE(feedbackWindows().size(), 1);
        QCOMPARE(m_app->store<FeedbackState>().kind(), FeedbackState::Kind::Bug);
        feedbackWindows().first()->close();
        QTRY_COMPARE(feedbackWindows().size(), 0);
    }
};

HALVANE_TEST_MAIN_IMPL(TestAppFeedback, QApplication)
#include "tst_appfeedback.moc"
