#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Defaults;
class ScreenshotStore;

// What the notch's Screenshots tab asks beyond the store: whether the user opted in (read
// afresh whenever the store or the flag changes), the tiles' age texts, and opening the
// editor, which the application carries out.
class ScreenshotsTab final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    using Clock = std::function<QDateTime()>;

    ScreenshotsTab(ScreenshotStore& store, Defaults& defaults, Clock now = {}, QObject* parent = nullptr);

    bool enabled() const;

    // "Just now" for the fresh shot and for anything under a minute old, else "5m ago".
    Q_INVOKABLE QString age(const QDateTime& date, bool fresh) const;
    // Reloads without announcing, when the tab shows with the feature on.
    Q_INVOKABLE void shown();
    // An empty path opens the editor on what it has.
    Q_INVOKABLE void openEditor(const QString& path = {});
    Q_INVOKABLE void reveal(const QString& path);

signals:
    void enabledChanged();
    void editorRequested(const QString& path);

private:
    ScreenshotStore& m_store;
    Defaults& m_defaults;
    Clock m_now;
};
