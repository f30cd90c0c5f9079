#pragma once

#include "Command/CommandHost.h"
#include "Command/CommandStore.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/CommandSettings.h"

#include <QDateTime>
#include <QJsonObject>

// A fixed "now" for the usage memory: 1 March 2026, 12:00 UTC.
inline QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC); }
inline double fixedNowSeconds() { return double(fixedNow().toSecsSinceEpoch()); }

// The application as the command bar sees it with only the notch model and the app actions: the
// tabs, the file commands, the fixed actions and the gallery. Records what the window was asked.
class ModelHost : public CommandHost {
public:
    NotchModel notch{Defaults::shared()};
    AppActions appActions;
    int collapses = 0;
    QList<std::optional<bool>> expansions;
    QStringList selection;
    QStringList chosen;
    QList<QPair<QString, QStringList>> dialogs;

    NotchModel* model() override { return &notch; }
    AppActions* actions() override { return &appActions; }
    void collapse() override { ++collapses; }
    void expand(std::optional<bool> takeFocus) override { expansions << takeFocus; }
    QStringList selectedFiles() override { return selection; }
    QStringList chooseFiles(const QString& title, const QStringList& filters) override
    {
        dialogs << qMakePair(title, filters);
        return chosen;
    }
};

inline void storeUsage(const QJsonValue& value)
{
    if (value.isUndefined())
        Defaults::shared().reset(Settings::commandUsage);
    else
        Defaults::shared().setValue(QStringLiteral("commandUsage"), value.toVariant());
}

inline QStringList titles(const QList<CommandItem>& items)
{
    QStringList out;
    for (const CommandItem& item : items)
        out << item.title;
    return out;
}
