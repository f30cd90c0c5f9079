#pragma once

#include "Support/FolderWatch.h"
#include <QObject>
#include <QTimer>

// The "store changed" notification of the calendar folders: a watch on the root (made when
// missing) and every collection folder, debounced so a sync tool writing a hundred files causes
// one reload.
class CalendarWatcher final : public QObject {
    Q_OBJECT
public:
    explicit CalendarWatcher(QString root, int debounceMs = 300, QObject* parent = nullptr);

    // Watches the root's folders again (after a collection was created).
    void rewatch();

signals:
    void changed();

private:
    void onChange();

    QString m_root;
    PathWatcher m_watcher;
    QTimer m_debounce;
};
