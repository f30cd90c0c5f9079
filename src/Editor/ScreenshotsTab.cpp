#include "Editor/ScreenshotsTab.h"

#include "Editor/ScreenshotStore.h"
#include "Platform/Files/FileManager.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/Settings/ScreenshotSettings.h"

#include <QUrl>

ScreenshotsTab::ScreenshotsTab(ScreenshotStore& store, Defaults& defaults, Clock now, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    // Every change of the store redraws the tab, which reads the flag afresh. Opting in on an
    // empty folder changes no list, so the flag's own change redraws it too.
    connect(&store, &ScreenshotStore::shotsChanged, this, &ScreenshotsTab::enabledChanged);
    connect(&store, &ScreenshotStore::freshChanged, this, &ScreenshotsTab::enabledChanged);
    defaults.follow(Settings::screenshotsEnabled, this, [this] { emit enabledChanged(); });
}

bool ScreenshotsTab::enabled() const { return m_defaults.get(Settings::screenshotsEnabled); }

QString ScreenshotsTab::age(const QDateTime& date, bool fresh) const
{
    const QString ago = Fmt::ago(date, m_now());
    if (fresh || ago == QLatin1String("now"))
        return QStringLiteral("Just now");
    return ago + QStringLiteral(" ago");
}

void ScreenshotsTab::shown()
{
    if (enabled())
        m_store.reload(false);
}

void ScreenshotsTab::openEditor(const QString& path) { emit editorRequested(path); }

void ScreenshotsTab::reveal(const QString& path) { FileManager::reveal(path); }
