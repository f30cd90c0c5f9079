#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

// One request to the desktop portal (org.freedesktop.portal.Desktop): the method call, then its
// Response signal. `answer` runs once on the context's thread with the response code (0 for
// success) and the results; a call the portal refuses, or doesn't take within a few seconds,
// answers code 2 with no results.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(uint code, const QVariantMap& results)>;

    // The portal's name on the session bus and the object its interfaces are on.
    static const QString& service();
    static const QString& objectPath();
    // Whether a portal answers on the session bus.
    static bool present();
    // The properties of one of the portal's interfaces (its version, what it offers); none when
    // the portal hasn't that interface or doesn't answer within a short wait, which blocks.
    static QVariantMap properties(const QString& interface);
    // The session a CreateSession's results name: a string in most interfaces, an object path in
    // some portals; empty when none.
    static QString sessionHandle(const QVariantMap& results);
    static void call(const QString& interface, const QString& method, QVariantMap options, QObject* context,
                     Answer answer);
    // A method whose arguments before the options aren't just the parent window's ("").
    static void call(const QString& interface, const QString& method, const QVariantList& arguments,
                     QVariantMap options, QObject* context, Answer answer);

private slots:
    void response(uint code, const QVariantMap& results);

private:
    PortalRequest(QObject* context, Answer answer);
    void finish(uint code, const QVariantMap& results);

    Answer m_answer;
};
