#pragma once

#include "Agents/PendingPermission.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// One line of a diff on the approval card: its sign (" ", "-" or "+") and text.
struct DiffLineItem {
    Q_GADGET
    Q_PROPERTY(QString sign MEMBER sign CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)

public:
    QString sign;
    QString text;
    bool operator==(const DiffLineItem&) const = default;
};

// What the approval card shows of a request, its hidden characters marked (VisibleText): a
// command ("command": text), a diff ("diff": file, lines and the number of change lines left
// out) or one line ("text": text).
struct PermissionDetail {
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString file MEMBER file CONSTANT)
    Q_PROPERTY(QList<DiffLineItem> lines MEMBER lines CONSTANT)
    Q_PROPERTY(int more MEMBER more CONSTANT)

public:
    QString kind;
    QString text;
    QString file;
    QList<DiffLineItem> lines;
    int more = 0;
    bool operator==(const PermissionDetail&) const = default;

    static PermissionDetail of(const PendingPermission::Detail& detail);
};

// A pending permission request as the approval card reads it: the short detail, the whole
// command or diff for its "Show all", the label of the Always choice and the agent's reason for
// asking (each empty without one).
struct PendingRequest {
    Q_GADGET
    Q_PROPERTY(QString requestId MEMBER requestId CONSTANT)
    Q_PROPERTY(QString tool MEMBER tool CONSTANT)
    Q_PROPERTY(PermissionDetail detail MEMBER detail CONSTANT)
    Q_PROPERTY(PermissionDetail fullDetail MEMBER fullDetail CONSTANT)
    Q_PROPERTY(QString alwaysLabel MEMBER alwaysLabel CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QDateTime at MEMBER at CONSTANT)

public:
    QString requestId;
    QString tool;
    PermissionDetail detail;
    PermissionDetail fullDetail;
    QString alwaysLabel;
    QString description;
    QDateTime at;
    bool operator==(const PendingRequest&) const = default;

    // `cwd` shortens the paths of the whole diff as the short one is.
    static PendingRequest of(const PendingPermission& pending, const QString& cwd);
};
