#pragma once

#include "Actions/FileActions.h"
#include "Widgets/ShelfStore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

// What the Shelf tab asks of C++: its header, the file actions offered for all shelf files and
// for one file (never the shelf action: the files are on the shelf already), and the file
// commands of its tiles.
class ShelfTabModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ShelfStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(FileActions* actions READ actions WRITE setActions NOTIFY changed)
    Q_PROPERTY(QStringList paths READ paths NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QStringList allActions READ allActions NOTIFY changed)

public:
    explicit ShelfTabModel(QObject* parent = nullptr);

    ShelfStore* store() const { return m_store; }
    void setStore(ShelfStore* store);
    FileActions* actions() const { return m_actions; }
    void setActions(FileActions* actions);

    QStringList paths() const;
    QString header() const { return header(int(paths().size())); }
    QStringList allActions() const { return offered(paths()); }

    // "1 file · drag out to use", "3 files · drag out to use".
    static QString header(int count);
    // The raw actions that fit these files together, the shelf action left out.
    static QStringList offered(const QStringList& paths);

    Q_INVOKABLE QStringList actionsFor(const QString& path) const { return offered({path}); }
    // Starts the action on all shelf files, or on the one file given.
    Q_INVOKABLE void run(const QString& action, const QString& path = {});
    Q_INVOKABLE void remove(const QString& path);
    // Empties the shelf and saves it.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void reveal(const QString& path) const;
    // A file's name and its path as the tiles show them, their hidden characters marked
    // (VisibleText): "invoice\u202Efdp.exe" must not read as a PDF.
    Q_INVOKABLE QString fileName(const QString& path) const;
    Q_INVOKABLE QString shownPath(const QString& path) const;

signals:
    void changed();

private:
    QPointer<ShelfStore> m_store;
    QPointer<FileActions> m_actions;
};
