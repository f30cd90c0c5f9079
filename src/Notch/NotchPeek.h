#pragma once

#include "Notch/DelayedJob.h"

#include <QObject>

class NotchModel;
class NotchWindowController;

// The brief opening of the Agents tab when an agent newly needs the user. A second request
// during a peek restarts its time; a notch the user opened is left alone. When the time is up the
// notch stays open only if the user engaged with it and the pointer is inside it.
class NotchPeek final : public QObject {
    Q_OBJECT
public:
    NotchPeek(NotchModel& model, NotchWindowController& notch, QObject* parent = nullptr);

    void peek();
    const DelayedJob& pendingCollapse() const { return m_collapse; }
    void runCollapseNow() { m_collapse.runNow(); }

    static constexpr int kPeekMs = 4000;

private:
    NotchModel& m_model;
    NotchWindowController& m_notch;
    DelayedJob m_collapse{this};
};
