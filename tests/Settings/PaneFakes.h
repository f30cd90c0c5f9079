#pragma once

// Stand-ins for the keyring and the running application, shared by the pane tests.

#include "Settings/PaneHost.h"
#include "Settings/PaneSecrets.h"
#include "Support/WorkPool.h"

#include <atomic>

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

// A keyring in memory that can refuse writes and notes whether it was ever called on the main
// thread (which it must not be: a real call may block on D-Bus).
class FakeSecrets final : public PaneSecrets {
public:
    // A pane's keyring work may outlive the pane; none may outlive its keyring.
    ~FakeSecrets() override { WorkPool::shared()->waitForDone(); }

    bool widgetKeySet(const QString& name) override
    {
        bool isSet = false;
        {
            QMutexLocker lock(&mutex);
            noteThread();
            isSet = values.contains(name);
        }
        // A slow keyring: the answer read above comes back only once the test lets it.
        if (holdChecks)
            checksGate.acquire();
        return isSet;
    }
    bool saveWidgetKey(const QString& name, const QString& value) override
    {
        QMutexLocker lock(&mutex);
        noteThread();
        if (refuse)
            return false;
        values.insert(name, value);
        return true;
    }
    bool removeWidgetKey(const QString& name) override
    {
        QMutexLocker lock(&mutex);
        noteThread();
        if (refuse)
            return false;
        values.remove(name);
        return true;
    }
    std::optional<QString> cmuxPassword() override
    {
        QMutexLocker lock(&mutex);
        noteThread();
        return cmux;
    }
    bool setCmuxPassword(const QString& value) override
    {
        QMutexLocker lock(&mutex);
        noteThread();
        if (refuse)
            return false;
        cmux = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        return true;
    }

    QMutex mutex;
    QMap<QString, QString> values;
    std::optional<QString> cmux;
    bool refuse = false;
    bool calledOnMainThread = false;
    std::atomic<bool> holdChecks = false;
    QSemaphore checksGate;

private:
    void noteThread()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            calledOnMainThread = true;
    }
};

class FakeHost final : public PaneHost {
public:
    void openGallery() override { calls << "gallery"; }
    void newWidget() override { calls << "new"; }
    void editWidget(const CustomWidget&) override { calls << "edit"; }
    void removeWidget(const CustomWidget&) override { calls << "remove"; }
    ClipCycler* clipCycler() override { return cycler; }
    void requestRemindersAccess() override { calls << "reminders"; }

    QStringList calls;
    ClipCycler* cycler = nullptr;
};
