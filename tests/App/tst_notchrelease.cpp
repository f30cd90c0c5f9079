// The open panel's content on a real X server (a private Xvfb): built when the notch opens, gone
// once it closes, and built again on the next opening with the same tab and what the stores hold.

#include "Agents/AgentStore.h"
#include "Agents/SpoolFixture.h"
#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QQuickWindow* notchWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("notch"))
            return qobject_cast<QQuickWindow*>(w);
    return nullptr;
}

void collect(QQuickItem* item, const QByteArray& prefix, QList<QQuickItem*>& out)
{
    if (QByteArray(item->metaObject()->className()).startsWith(prefix))
        out << item;
    for (QQuickItem* child : item->childItems())
        collect(child, prefix, out);
}

// The items of the notch window made from the module's view `type` ("AgentRow"), by the item
// tree: a list's rows have no object parent.
QList<QQuickItem*> viewsOf(const char* type)
{
    QList<QQuickItem*> out;
    collect(notchWindow()->contentItem(), QByteArray(type) + "_QMLTYPE_", out);
    return out;
}

// A session of an agent that starts working now.
void working(const char* id, int micros)
{
    QVERIFY(!SpoolFixture::write(SpoolFixture::claude({{"session_id", id}, {"hook_event_name", "UserPromptSubmit"}, {"cwd", QStringLiteral("/work/") + id}}),
                                 QDateTime::currentDateTimeUtc(), 4242, micros)
                 .isEmpty());
}

// The sessions the Agents tab shows a row for.
QSet<QString> rows()
{
    QSet<QString> ids;
    for (QQuickItem* row : viewsOf("AgentRow"))
        if (row->isVisible())
            ids << row->property("session").value<AgentSession>().id;
    return ids;
}

} // namespace

class TestNotchRelease : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Defaults::shared().setValue(QStringLiteral("peekOnApproval"), false);
        working("one", 1);
        working("two", 2);
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QTRY_VERIFY(notchWindow()->isExposed());
        QTRY_COMPARE(m_app->store<AgentStore>().sessions().size(), 2);
    }

    void cleanupTestCase() { m_app.reset(); }
    void init() { QmlWarnings::failTest(); }

    void closedPanelIsReleasedAndRebuilt()
    {
        NotchWindowController& notch = *m_app->notch();
        notch.expand(NotchTab(NotchTab::Kind::Agents), false);
        QTRY_COMPARE(rows(), (QSet<QString>{"claude:one", "claude:two"}));
        const QPointer<QQuickItem> tab = viewsOf("AgentsView").value(0);
        QVERIFY(tab);

        notch.collapse();
        QTRY_VERIFY(!tab);
        QVERIFY(viewsOf("ExpandedView").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!notch.releaseWork().isPending(), NotchWindowController::kReleaseDelayMs * 3);

        // A session arrives while the notch is closed: the rebuilt tab shows what the store holds.
        working("three", 3);
        QTRY_COMPARE(m_app->store<AgentStore>().sessions().size(), 3);
        notch.expand(std::nullopt, false);
        QCOMPARE(m_app->store<NotchModel>().tab(), NotchTab(NotchTab::Kind::Agents));
        QTRY_COMPARE(viewsOf("AgentsView").size(), 1);
        QTRY_COMPARE(rows(), (QSet<QString>{"claude:one", "claude:two", "claude:three"}));
        notch.collapse();
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestNotchRelease)
#include "tst_notchrelease.moc"
