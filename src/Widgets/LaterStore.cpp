/*
 * Holds the notes and links in memory as m_items and mirrors them to a JSON file shared with other
 * processes. Changes made through edit() take the file lock, read the file again if its stamp
 * moved, alter a copy of the list, then pass it to setItems() and save(). What load() couldn't
 * read waits in m_unreadable and m_unreadElements until save() has put it aside. Searches go
 * through an index that setItems() drops when the list changes. captureFromBrowser() reads tabs on
 * a worker pool and comes back to the store's thread to add them as links.
 */
#include "Widgets/LaterStore.h"

#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/HeapTrim.h"
#include "Support/StoredList.h"
#include "Support/Settings/LaterSettings.h"
#include "Support/WorkPool.h"

#include <QFileInfo>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// The "#" must open the text or follow white space, so a url fragment such as "a.com/#top" isn't
// taken for a tag. In "#Work foo#bar #x" only "Work" is captured: "foo#bar" has no space before
// the "#", and "x" is below the two-character minimum. stripTags() repeats this pattern without
// the group, and the two must stay alike or a tag would be recorded yet left in the title.
const QRegularExpression& tagPattern()
{
    static const QRegularExpression re(QStringLiteral("(?:^|\\s)#([\\p{L}\\p{N}_-]{2,30})"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QStringList sortedUnique(QStringList words)
{
    words.removeDuplicates();
    std::sort(words.begin(), words.end());
    return words;
}

QString firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return end < 0 ? text : text.left(end);
}

} // namespace

LaterStore::LaterStore(Defaults& defaults, Clock clock, QObject* parent)
    : LaterStore(defaults, std::move(clock), BrowserTabs::system(), parent)
{
}

LaterStore::~LaterStore()
{
    // The time-out in captureFromBrowser() settles only the answer, not the read itself, so a
    // browser that is slow to reply holds the destructor here until the read returns.
    for (QFuture<void>& work : m_browserWork)
        work.waitForFinished();
}

// The settings and the browser layer are held by reference and must outlive the store.
LaterStore::LaterStore(Defaults& defaults, Clock clock, BrowserTabs& browsers, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_browsers(browsers)
    , m_defaults(defaults)
{
}

QDateTime LaterStore::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QStringList LaterStore::tags() const
{
    QStringList all;
    for (const LaterItem& item : m_items)
        all += item.tags;
    return sortedUnique(all);
}

void LaterStore::load()
{
    const auto snapshot = LaterFile::read();
    m_unreadElements.clear(); // those of the file read last, which another writer may have kept
    if (!snapshot) {
        // The inner optional is empty when the file couldn't be opened or read, so there was only
        // the file itself to move aside. When it holds bytes they are kept, since a copy can still
        // be written from them.
        if (m_unreadable && !*m_unreadable)
            m_unreadable.reset(); // gone meanwhile: nothing is left to keep aside
        return;
    }
    if (snapshot->error) {
        StoredList::logUnreadable(file(), snapshot->error);
        m_unreadable.emplace(); // the file itself is moved aside before the next save
    } else if (auto decoded = decodeLaterItems(snapshot->bytes, file(), &m_unreadElements)) {
        // A readable file has taken the place of the broken one, so the next save has no whole
        // file to put aside, only the elements gathered in m_unreadElements.
        m_unreadable.reset();
        setItems(std::move(*decoded));
        // The list read before is freed in the middle of the heap: a burst of notes added from
        // outside, each read whole, would leave its pages there.
        HeapTrim::soon();
    } else {
        m_unreadable.emplace(snapshot->bytes); // a copy is kept before the next save replaces it
    }
    // Also after a failed decode: the broken file isn't read again until it changes.
    m_fileModified = snapshot->stamp;
}

bool LaterStore::save()
{
    // Both steps that put unread data aside come before the write, and a failure in either returns
    // early. The file on disk is then untouched and still holds what couldn't be read.
    if (m_unreadable) {
        const auto aside = StoredList::keepAside(file(), *m_unreadable);
        if (!aside) {
            m_saved = false;
            m_saveError = QStringLiteral("the file can't be read, and a copy of it couldn't be kept");
            tellFailure(QStringLiteral("Couldn't save %1: %2.").arg(QFileInfo(file()).fileName(), m_saveError));
            return false;
        }
        m_keptAside = *aside;
        // Cleared only once the copy exists, so a failed attempt tries again on the next save and
        // a successful one isn't repeated.
        m_unreadable.reset();
        emit notice(StoredList::keptAsideNotice(file(), m_keptAside) + QLatin1Char('.'));
    }
    if (!m_unreadElements.isEmpty()) {
        if (!StoredList::keepElementsAside(file(), m_unreadElements)) {
            m_saved = false;
            m_saveError = QStringLiteral("some of its items can't be read, and a copy of them couldn't be kept");
            tellFailure(QStringLiteral("Couldn't save %1: %2.").arg(QFileInfo(file()).fileName(), m_saveError));
            return false;
        }
        m_unreadElements.clear();
    }
    m_saved = AtomicFile::replace(file(), encodeLaterItems(m_items), 0600);
    if (m_saved) {
        m_saveError.clear();
        m_retry.landed();
    } else {
        // A file the user made read-only stays as it is; the caller tells the user why.
        const int reason = errno;
        // The error number was copied first because these file queries may change errno.
        const QFileInfo info(file());
        // EACCES alone could also come from the folder. Only an existing file without its owner's
        // write bit, such as one with mode 0444, is reported as read-only.
        const bool readOnly = reason == EACCES && info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
        m_saveError = readOnly  ? QStringLiteral("the file is read-only")
            : reason == ENOTDIR ? AtomicFile::reason(reason, file()) // names the file in a folder's place
                                : qt_error_string(reason);
        tellFailure(readOnly ? QStringLiteral("Couldn't save %1: the file is read-only.").arg(QFileInfo(file()).fileName())
                             : AtomicFile::saveFailure(file(), reason));
    }
    // Remembers the stamp left by this store's own write, so that checkFile() doesn't take it for
    // another process's change and load the list again.
    m_fileModified = LaterFile::stamp();
    return m_saved;
}

void LaterStore::tellFailure(const QString& sentence)
{
    m_saved = false;
    // The change stays in memory and is tried again until it lands.
    m_retry.failed();
    // saveAgain() sets m_retrying around its save, which keeps repeated attempts quiet. A new edit
    // that fails is announced again.
    if (!m_retrying)
        emit notice(sentence);
}

void LaterStore::saveAgain()
{
    // What memory holds is written as it is: each edit took in what other writers had saved
    // before it, and the file is read again only when one writes after this lands.
    LaterFile::Lock lock;
    m_retrying = true;
    save();
    m_retrying = false;
}

void LaterStore::fetchMissingTitles()
{
    // A title equal to the url marks a link that has no title yet, because addLink() stores the
    // url there when it gets none. The loop can hold references into m_items, as fetchTitleNow()
    // only queues the work and doesn't change the list.
    for (const LaterItem& item : m_items)
        if (item.kind == LaterItem::Kind::Link && item.url && item.title == *item.url)
            fetchTitle(item);
}

void LaterStore::fetchTitle(const LaterItem& item)
{
    if (m_fetchesTitles)
        fetchTitleNow(item);
}

void LaterStore::checkFile()
{
    if (LaterFile::stamp() == m_fileModified)
        return;
    load();
    fetchMissingTitles();
}

// Meant to be called with the file lock held, just before a change is applied. Unlike checkFile(),
// it starts no title fetches.
void LaterStore::refreshIfChanged()
{
    if (LaterFile::stamp() != m_fileModified)
        load();
}

template <typename Change>
void LaterStore::edit(Change change)
{
    // The lock comes before the refresh and lasts until after the save. Taken later, it would let
    // another process write in between, and this save would overwrite that process's items.
    LaterFile::Lock lock;
    refreshIfChanged();
    QList<LaterItem> items = m_items;
    change(items);
    setItems(std::move(items));
    save();
}

void LaterStore::setItems(QList<LaterItem> items)
{
    // An equal list leaves the index in place and sends no signal, so a file rewritten with the
    // same items doesn't disturb the views.
    if (items == m_items)
        return;
    m_items = std::move(items);
    // Dropped before the signal, because a slot that calls filtered() would otherwise search with
    // positions that belong to the old list.
    m_searchIndex.reset();
    emit itemsChanged();
}

QStringList LaterStore::tags(const QString& text)
{
    QStringList words;
    auto it = tagPattern().globalMatch(text);
    while (it.hasNext())
        words << it.next().captured(1).toLower();
    return sortedUnique(words);
}

// The white space before a tag goes with it, so "see #work now" becomes "see now". A tag at the
// start leaves a space behind, which the final trim removes.
QString LaterStore::stripTags(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("(?:^|\\s)#[\\p{L}\\p{N}_-]{2,30}"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(re);
    return out.trimmed();
}

std::optional<QString> LaterStore::asURL(const QString& text)
{
    static const QRegularExpression blank(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    if (text.isEmpty() || text.contains(blank))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && text.contains(u':') && isWebScheme(text.section(u':', 0, 0)) && !url.host().isEmpty())
        return text;
    static const QRegularExpression domain(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+(/\\S*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (domain.match(text).hasMatch())
        return QStringLiteral("https://") + text;
    return std::nullopt;
}

std::optional<LaterItem> LaterStore::add(const QString& text, const QString& source)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Tags are read before they are stripped, so that "example.com #read" leaves a body asURL()
    // accepts and becomes a link tagged "read". A note keeps the whole trimmed text, tags
    // included, and only its title comes from the stripped body: "Buy milk #home" is titled "Buy
    // milk".
    const QStringList itemTags = tags(trimmed);
    const QString body = stripTags(trimmed);
    if (const auto link = asURL(body))
        return addLink(*link, std::nullopt, itemTags, source);

    LaterItem note;
    note.id = QUuid::createUuid();
    note.kind = LaterItem::Kind::Note;
    note.title = Fmt::prefix(firstLine(body), TitleCharacters);
    note.text = trimmed;
    note.tags = itemTags;
    note.created = now();
    note.source = source;
    edit([&](QList<LaterItem>& items) { items.prepend(note); });
    return note;
}

// A url already in the list is moved to the top instead of being added twice. It keeps its id, pin
// and source, gets a new date and the union of both tag lists, and changes its title only when a
// non-empty one is given. Urls are compared exactly, so a trailing slash makes another item.
LaterItem LaterStore::addLink(const QString& url, const std::optional<QString>& title, const QStringList& tags,
                              const QString& source)
{
    bool fetch = false;
    LaterItem result;
    edit([&](QList<LaterItem>& items) {
        const bool titled = title && !title->isEmpty();
        const auto existing = std::find_if(items.begin(), items.end(),
                                           [&](const LaterItem& item) { return item.url == url; });
        if (existing != items.end()) {
            result = *existing;
            items.erase(existing);
            result.created = now();
            result.tags = sortedUnique(result.tags + tags);
            if (titled)
                result.title = *title;
        } else {
            result.id = QUuid::createUuid();
            result.created = now();
            result.kind = LaterItem::Kind::Link;
            result.title = titled ? *title : url;
            result.url = url;
            result.tags = tags;
            result.source = source;
            fetch = !titled;
        }
        items.prepend(result);
    });
    // Runs after edit() has saved the link and released the lock. `fetch` is set only for a new
    // link without a title.
    if (fetch)
        fetchTitle(result);
    return result;
}

const LaterStore::SearchIndex& LaterStore::searchIndex() const
{
    if (m_searchIndex)
        return *m_searchIndex;
    SearchIndex index;
    index.order.reserve(m_items.size());
    index.haystacks.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const LaterItem& item = m_items[i];
        index.order << i;
        index.haystacks << (item.title + u' ' + item.url.value_or(QString()) + u' ' + item.text.value_or(QString()))
                               .toLower();
    }
    // Pinned items come first, then newer before older. The stable sort leaves items with the same
    // date in list order, where the latest added stands first.
    std::stable_sort(index.order.begin(), index.order.end(), [this](qsizetype a, qsizetype b) {
        const LaterItem& x = m_items[a];
        const LaterItem& y = m_items[b];
        if (x.pinned != y.pinned)
            return x.pinned;
        return x.created > y.created;
    });
    return m_searchIndex.emplace(std::move(index));
}

QList<LaterItem> LaterStore::filtered(const std::optional<QString>& tag, std::optional<LaterItem::Kind> kind,
                                      const QString& query) const
{
    // Only spaces and tabs are trimmed from the ends. What remains is matched as one substring,
    // not word by word, and is lower-cased to suit the haystacks.
    QString q = query;
    while (!q.isEmpty() && (q.front() == u' ' || q.front() == u'\t'))
        q.remove(0, 1);
    while (!q.isEmpty() && (q.back() == u' ' || q.back() == u'\t'))
        q.chop(1);
    q = q.toLower();

    // Display order is the items' order sorted once; the shown items keep it, as sorting only
    // them, stably, would.
    const SearchIndex& index = searchIndex();
    QList<LaterItem> out;
    for (const qsizetype i : index.order) {
        const LaterItem& item = m_items[i];
        if (tag && !item.tags.contains(*tag))
            continue;
        if (kind && item.kind != *kind)
            continue;
        // The haystacks follow the positions in m_items, not the display order, so they are
        // indexed with `i` as the order list gives it.
        if (!q.isEmpty() && !index.haystacks[i].contains(q))
            continue;
        out << item;
    }
    return out;
}

void LaterStore::togglePin(const LaterItem& item)
{
    // Doesn't use edit(), which would save in any case: an item that another process has removed
    // ends the call without a write.
    LaterFile::Lock lock;
    refreshIfChanged();
    QList<LaterItem> items = m_items;
    const auto it = std::find_if(items.begin(), items.end(), [&](const LaterItem& i) { return i.id == item.id; });
    if (it == items.end())
        return;
    it->pinned = !it->pinned;
    setItems(std::move(items));
    save();
}

void LaterStore::remove(const LaterItem& item)
{
    edit([&](QList<LaterItem>& items) { items.removeIf([&](const LaterItem& i) { return i.id == item.id; }); });
}

QFuture<LaterStore::Capture> LaterStore::captureFromBrowser(bool allTabs)
{
    // QPromise can only be moved, so it is shared to let `finish` be copied into both the timer
    // and the continuation.
    auto promise = std::make_shared<QPromise<Capture>>();
    QFuture<Capture> future = promise->future();
    promise->start();
    auto finish = [promise](Capture capture) {
        promise->addResult(std::move(capture));
        promise->finish();
    };
    if (!m_browsers.canReadTabs()) {
        finish({0, QString(), QStringLiteral("Browser tabs can't be read on this system.")});
        return future;
    }
    const std::optional<QString> browser = m_browsers.target();
    if (!browser) {
        finish({0, QString(), QStringLiteral("No supported browser is running.")});
        return future;
    }
    // Read once at the start, so switching the setting while the browser is answering doesn't
    // affect this capture.
    const bool close = m_defaults.get(Settings::laterCloseTabs);

    // The answer and the time-out race on this thread; whichever comes first settles the capture.
    auto settled = std::make_shared<bool>(false);
    QTimer::singleShot(CaptureTimeoutMs, this, [settled, finish, name = *browser] {
        if (!std::exchange(*settled, true))
            finish({0, name, name + QStringLiteral(" didn't answer.")});
    });
    BrowserTabs* layer = &m_browsers;
    const auto keep = [this](QFuture<void> work) {
        // Finished work is dropped here, or the list would grow with each capture.
        m_browserWork.removeIf([](const QFuture<void>& w) { return w.isFinished(); });
        m_browserWork << work;
    };
    auto reading = QtConcurrent::run(WorkPool::shared(), [layer, name = *browser, allTabs] { return layer->readTabs(name, allTabs); });
    keep(QFuture<void>(reading));
    // Passing `this` as the context runs the continuation on the store's thread, where the list
    // may be changed and where `settled` needs no lock.
    reading.then(this, [this, keep, settled, finish, layer, close, name = *browser](std::expected<QList<BrowserTabs::Tab>, QString> read) {
        if (std::exchange(*settled, true))
            return; // answered too late: the user was told it didn't answer, nothing is saved
        if (!read) {
            finish({0, name, read.error()});
            return;
        }
        QList<BrowserTabs::Tab> saved;
        // Goes backwards because addLink() puts each link on top: tabs A, B, C are added as C, B,
        // A and end up listed as A, B, C. Prepending to `saved` restores the browser's order in
        // the same way.
        for (auto it = read->crbegin(); it != read->crend(); ++it) {
            const QString& url = it->url;
            if (url.isEmpty() || url.startsWith(QLatin1String("chrome://")) || url.startsWith(QLatin1String("about:")))
                continue;
            // An empty title is passed as none, so a new link starts with its url as title and a
            // known link keeps the title it has.
            addLink(url, it->title.isEmpty() ? std::nullopt : std::optional(it->title), {}, name);
            // addLink() has just gone through save(), so m_saved tells whether this very link
            // reached the file.
            if (!m_saved) {
                finish({0, name, QStringLiteral("Later couldn't be saved: %1").arg(m_saveError)});
                return; // nothing is closed that isn't safely written
            }
            saved.prepend(*it);
        }
        // Closing runs on the pool and the capture doesn't wait for it. It is handed to `keep` so
        // that the destructor does.
        if (close && !saved.isEmpty())
            keep(QtConcurrent::run(WorkPool::shared(), [layer, name, saved] { layer->closeTabs(name, saved); }));
        finish({int(saved.size()), name, QString()});
    });
    return future;
}

#include "moc_LaterStore.cpp"

void LaterStore::setKeyHeld(bool held)
{
    if (m_keyHeld == held)
        return;
    m_keyHeld = held;
    emit keyHeldChanged();
}
