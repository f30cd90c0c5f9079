// The page-title fetch of LaterStore: links saved without a title get their page's title. Only
// the started store (the app) reaches this file, so the command-line tool doesn't link Qt Network.
#include "Widgets/LaterStore.h"

#include "Support/AtomicFile.h"
#include "Support/FolderWatch.h"
#include "Widgets/LaterTitle.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

void LaterStore::start()
{
    // Saves cut short (a kill, a power cut) leave their temporaries beside the file.
    AtomicFile::removeStaleTemporaries(file());
    m_fetchesTitles = true;
    load();
    fetchMissingTitles();
    watchFile();
    m_check.start();
}

void LaterStore::watchFile()
{
    if (!m_watch) {
        m_watch = new PathWatcher(this);
        const auto changed = [this] {
            checkFile();
            watchFile(); // a file replaced or made anew is another file to watch
        };
        connect(m_watch, &PathWatcher::directoryChanged, this, changed);
        connect(m_watch, &PathWatcher::fileChanged, this, changed);
    }
    // The folder tells of the file replaced, made or removed; the file of a write in place.
    const QString folder = QFileInfo(file()).absolutePath();
    if (m_watch->directories().isEmpty())
        m_watch->addPath(folder);
    if (m_watch->files().isEmpty() && QFileInfo::exists(file()))
        m_watch->addPath(file());
}

void LaterStore::fetchTitleNow(const LaterItem& item)
{
    if (!item.url || m_fetching.contains(item.id))
        return;
    const QUrl url(*item.url, QUrl::StrictMode);
    // Only web pages: a url from the shared file may name any scheme.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    m_fetching.insert(item.id);
    // Queued, so an edit that starts a fetch has finished (and saved) before it begins.
    QMetaObject::invokeMethod(
        this, [this, id = item.id, url, before = item.title] { startFetch(id, url, before); }, Qt::QueuedConnection);
}

void LaterStore::startFetch(const QUuid& id, const QUrl& url, const QString& titleBefore)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(LaterTitle::TimeoutMs);
    QNetworkReply* reply = m_network->get(request);

    auto body = std::make_shared<QByteArray>();
    auto enough = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, enough] {
        body->append(reply->read(LaterTitle::MaxBytes - body->size()));
        if (body->size() >= LaterTitle::MaxBytes && !*enough) {
            *enough = true; // the rest of the page is never looked at
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, enough, id, titleBefore] {
        reply->deleteLater();
        m_fetching.remove(id);
        // Only a failed transfer ends it: a page sent with an error status still has a title.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (reply->error() != QNetworkReply::NoError && !*enough && !answered)
            return;
        if (!*enough)
            body->append(reply->read(LaterTitle::MaxBytes - body->size()));
        if (const auto title = LaterTitle::extract(*body))
            applyTitle(id, titleBefore, *title);
    });
}

void LaterStore::applyTitle(const QUuid& id, const QString& titleBefore, const QString& title)
{
    LaterFile::Lock lock;
    refreshIfChanged();
    QList<LaterItem> items = m_items;
    const auto it = std::find_if(items.begin(), items.end(), [&](const LaterItem& i) { return i.id == id; });
    // A title that changed meanwhile, or a removed item, is left alone.
    if (it == items.end() || it->title != titleBefore)
        return;
    it->title = title;
    setItems(std::move(items));
    save();
}
