/*
 * Supplies the About page with texts and file rows computed afresh at each call, and passes its
 * two actions on: revealing a path goes to the Revealer, quitting to the application. The Revealer
 * is held by reference, so one passed in must outlive the model.
 */
#include "Settings/AboutPaneModel.h"

#include "Onboarding/Diagnostics.h"
#include "Platform/Files/FileManager.h"
#include "Platform/System/SystemInfo.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"
#include "Support/VisibleText.h"

#include <QCoreApplication>

namespace {

class FileManagerRevealer final : public AboutPaneModel::Revealer {
public:
    void reveal(const QString& path) override { FileManager::reveal(path); }
};

AboutPaneModel::Revealer& fileManager()
{
    // Static, as the models built by the default constructor keep a reference to it.
    static FileManagerRevealer revealer;
    return revealer;
}

} // namespace

// With home /home/u, the path /home/u/x is shown as ~/x, while the row's third field keeps the
// full path, which reveal needs.
AboutFileRow AboutFileRow::make(const QString& title, const QString& path, const QString& home)
{
    // The path as it is shown: the home folder may hold any letters (VisibleText::literal).
    return {title, VisibleText::literal(Fmt::tildeHome(path, home)), path};
}

AboutPaneModel::AboutPaneModel(QObject* parent)
    : AboutPaneModel(fileManager(), parent)
{
}

AboutPaneModel::AboutPaneModel(Revealer& revealer, QObject* parent)
    : QObject(parent)
    , m_revealer(revealer)
{
}

QString AboutPaneModel::version() const
{
    return QStringLiteral("Version %1 (%2)").arg(Diagnostics::version(), Diagnostics::build());
}

QString AboutPaneModel::updatesSubtitle() const { return SystemInfo::updatesSentence(); }

QList<AboutFileRow> AboutPaneModel::files() const
{
    const QString& home = Paths::home();
    return {
        AboutFileRow::make(QStringLiteral("Widgets"), Paths::widgets(), home),
        AboutFileRow::make(QStringLiteral("Agent skill"), Paths::skillFile(), home),
        AboutFileRow::make(QStringLiteral("brask command"), Paths::braskShim(), home),
        AboutFileRow::make(QStringLiteral("All Halvane data"), Paths::root(), home),
    };
}

void AboutPaneModel::reveal(const QString& path) { m_revealer.reveal(path); }

void AboutPaneModel::quit() { QCoreApplication::quit(); }
