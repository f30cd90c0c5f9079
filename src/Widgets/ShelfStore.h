#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class Defaults;

// Files parked on the notch: only their paths, kept in the `shelfFiles` setting. The shelf never
// copies, moves or watches what it lists.
class ShelfStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> files READ files WRITE setFiles NOTIFY filesChanged)

public:
    explicit ShelfStore(Defaults& defaults, QObject* parent = nullptr);

    const QList<QUrl>& files() const { return m_files; }
    // Setting the list doesn't save it (the Shelf tab's Clear sets it, then calls save()).
    void setFiles(QList<QUrl> files);

    // Loads the stored paths that still exist, and again whenever another writer changes them;
    // the setting keeps the others until the next save.
    void start();
    // Appends the file URLs not yet held, in order; anything else is skipped. Always saves.
    Q_INVOKABLE void add(const QList<QUrl>& urls);
    Q_INVOKABLE void remove(const QUrl& url);
    Q_INVOKABLE void save();

signals:
    void filesChanged();

private:
    void load();
    QStringList paths() const;

    Defaults& m_defaults;
    QList<QUrl> m_files;
};
