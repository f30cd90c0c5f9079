#pragma once

#include "Platform/GlobalKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QSet>

// Global keys through XGrabKey on the root window, on Qt's own X connection so the presses
// arrive in Qt's event stream. Each combination is grabbed with and without Caps Lock and Num
// Lock, which X counts as modifiers. Super is whichever modifier bit the server's map gives
// Super_L or Super_R. A held key fires once: X repeats it either as further presses or as
// release-and-press pairs sharing one server time, and both are recognised as repeats.
class X11GlobalKeys final : public GlobalKeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11GlobalKeys(QObject* parent = nullptr);
    ~X11GlobalKeys() override;

    bool grab(quint32 keysym, Qt::KeyboardModifiers modifiers) override;
    void ungrab(quint32 keysym, Qt::KeyboardModifiers modifiers) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        quint32 keysym;
        Qt::KeyboardModifiers modifiers;
    };
    static quint64 slot(quint8 keycode, quint16 xmods) { return (quint64(keycode) << 16) | xmods; }

    QHash<quint64, Grab> m_grabs;
    QSet<quint8> m_down; // grabbed key codes pressed and not released yet
    QHash<quint8, quint32> m_releasedAt; // server time of each grabbed key code's last release
    bool m_filtering = false;
};
