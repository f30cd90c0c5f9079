#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The views the app names but this build doesn't have yet, by their path in the Halvane module
// ("Media/MediaView.qml", "WelcomeWindow.qml"). Where one is asked for, the app shows the tab's
// placeholder or leaves the window closed; every other path must be a view of the module, so a
// mistyped path is an error and never passes for a view still to come. A row leaves the table
// when its view lands (tst_viewpaths fails while a built view is still listed here).
class PendingViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static const QStringList& paths();
    static bool isPending(const QString& path) { return paths().contains(path); }

    Q_INVOKABLE bool pending(const QString& path) const { return isPending(path); }
};
