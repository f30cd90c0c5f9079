#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One of the About page's file rows: what it is, where (home written as "~") and the path that
// "Show" reveals.
struct AboutFileRow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString path MEMBER path CONSTANT)
public:
    QString title;
    QString subtitle;
    QString path;
    bool operator==(const AboutFileRow&) const = default;

    static AboutFileRow make(const QString& title, const QString& path, const QString& home);
};

// The settings' About page: which Halvane runs, how its updates arrive, and where it keeps its
// files. It keeps no state and writes no setting.
class AboutPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString updatesTitle READ updatesTitle CONSTANT)
    Q_PROPERTY(QString updatesSubtitle READ updatesSubtitle CONSTANT)
    Q_PROPERTY(QList<AboutFileRow> files READ files CONSTANT)

public:
    // The file manager that "Show" asks.
    class Revealer {
    public:
        virtual ~Revealer() = default;
        virtual void reveal(const QString& path) = 0;
    };

    explicit AboutPaneModel(QObject* parent = nullptr);
    explicit AboutPaneModel(Revealer& revealer, QObject* parent = nullptr);

    QString version() const; // "Version dev (0)"
    QString updatesTitle() const { return QStringLiteral("Updates come from your package manager"); }
    QString updatesSubtitle() const;
    // Widgets, the agent skill, the brask command and all data, listed whether or not they exist.
    QList<AboutFileRow> files() const;

    Q_INVOKABLE void reveal(const QString& path);
    // The app's own quit, which clears its pid file on the way out.
    Q_INVOKABLE void quit();

private:
    Revealer& m_revealer;
};
