#pragma once

#include "Notch/LiveActivity.h"

#include <QObject>

#include <functional>

class AgentStore;
class CustomWidgetStore;
class Defaults;
class FocusStore;
class LiveActivitySource;
class MediaStore;
class NotchModel;
class PushStore;
class QQuickWindow;
class RemindersStore;
class ScreenshotStore;
class WidgetBuilder;

// Hands the stores' published state to the live activity choice whenever one of them changes.
class LiveFeed final : public QObject {
    Q_OBJECT
public:
    struct Stores {
        NotchModel& model;
        AgentStore& agents;
        PushStore& pushes;
        RemindersStore& reminders;
        CustomWidgetStore& custom;
        WidgetBuilder& builder;
        MediaStore& media;
        ScreenshotStore& screenshots;
        FocusStore& focus;
    };

    // `defaults` says whether a playing track is a live activity.
    LiveFeed(Defaults& defaults, const Stores& stores, LiveActivitySource& live, QObject* parent = nullptr);

    // The stores' state as it is now.
    LiveInputs inputs() const;

    // Watches drags entering the notch window; the answer says whether the last one carried files.
    static std::function<bool()> dragFilesWatcher(QQuickWindow* window);

public slots:
    void refresh();

private:
    void watchWidgets();

    Defaults& m_defaults;
    Stores m_stores;
    LiveActivitySource& m_live;
};
