#include "Platform/SecretEngine.h"

// libsecret's headers use "signals" as an identifier; Qt defines it as a macro.
#undef signals
#include <libsecret/secret.h>

#include <QStringDecoder>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr char genericSchema[] = "org.freedesktop.Secret.Generic";

template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectDeleter<T>>;

struct ListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ListDeleter>;

struct HashDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashDeleter>;

// The keyring asks its user through a prompt to unlock or create a collection. Where nobody can
// answer one (a session without a desktop, a display nobody looks at) the request would wait
// for ever, so it is cancelled after this long: time enough to type a password twice.
constexpr std::chrono::seconds PromptTimeout{30};

const QString noDefaultCollection = QStringLiteral(
    "The keyring has no default collection to store into; unlock or create one (for example with your desktop's keyring tool).");

// A cancellable that cancels itself once the prompt timeout has passed, unless it ends first.
class PromptDeadline {
public:
    PromptDeadline()
        : m_cancellable(g_cancellable_new())
        , m_watch([this] { watch(); })
    {
    }
    ~PromptDeadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_one();
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    PromptDeadline(const PromptDeadline&) = delete;
    PromptDeadline& operator=(const PromptDeadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, PromptTimeout, [this] { return m_ended; }))
            g_cancellable_cancel(m_cancellable);
    }

    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::thread m_watch; // last: it starts once the rest exists
};

// Every lookup's D-Bus calls end once this is cancelled, which lasts: a process that abandons its
// lookups is ending. Writes never use it.
GCancellable* lookupsCancellable()
{
    static GCancellable* const cancellable = g_cancellable_new();
    return cancellable;
}

QString takeError(GError* error, const QString& what)
{
    QString text = what;
    if (error) {
        text += QStringLiteral(": ") + QString::fromUtf8(error->message);
        g_error_free(error);
    }
    return text;
}

Attributes attributes(const QString& service, const QString& account, bool withSchema)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    if (withSchema)
        g_hash_table_insert(table, g_strdup("xdg:schema"), g_strdup(genericSchema));
    return Attributes(table);
}

Result<Owned<SecretService>> connect(GCancellable* cancellable = nullptr)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error);
    if (!service)
        return fail(takeError(error, QStringLiteral("The keyring isn't reachable")));
    return Owned<SecretService>(service);
}

// Searching without the unlock flag never shows a prompt: locked items come back without
// their secrets, and are then treated as absent.
Result<ItemList> search(SecretService* service, const QString& name, const QString& account, bool loadSecrets,
                        GCancellable* cancellable = nullptr)
{
    GError* error = nullptr;
    const Attributes query = attributes(name, account, false);
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    GList* items = secret_service_search_sync(service, nullptr, query.get(), flags, cancellable, &error);
    if (error)
        return fail(takeError(error, QStringLiteral("The keyring couldn't be searched")));
    return ItemList(items);
}

Result<Owned<SecretCollection>> defaultCollection(SecretService* service)
{
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (!collection) {
        if (error)
            return fail(takeError(error, QStringLiteral("The keyring has no default collection")));
        // No default collection yet: the first write through the simple interface creates it.
        return Owned<SecretCollection>();
    }
    if (secret_collection_get_locked(collection)) {
        GList* objects = g_list_append(nullptr, collection);
        GList* unlocked = nullptr;
        const PromptDeadline deadline;
        secret_service_unlock_sync(service, objects, deadline.cancellable(), &unlocked, &error);
        const bool ok = unlocked != nullptr;
        g_list_free(objects);
        g_list_free_full(unlocked, g_object_unref);
        if (!ok) {
            g_object_unref(collection);
            return fail(takeError(error, QStringLiteral("The keyring is locked")));
        }
        if (error)
            g_error_free(error);
    }
    return Owned<SecretCollection>(collection);
}

// Older copies of the same service and account (another collection, an item written without
// the schema attribute) would shadow the new value: they go once the new item exists.
void removeOthers(SecretService* service, const QString& name, const QString& account, const char* keepPath)
{
    auto items = search(service, name, account, false);
    if (!items)
        return;
    for (GList* node = items->get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (keepPath && qstrcmp(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)), keepPath) == 0)
            continue;
        secret_item_delete_sync(item, nullptr, nullptr);
    }
}

std::optional<QString> lookupItem(const QString& name, const QString& account)
{
    GCancellable* cancellable = lookupsCancellable();
    if (g_cancellable_is_cancelled(cancellable))
        return std::nullopt;
    auto service = connect(cancellable);
    if (!service)
        return std::nullopt;
    auto items = search(service->get(), name, account, true, cancellable);
    if (!items)
        return std::nullopt;
    for (GList* node = items->get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            continue;
        SecretValue* value = secret_item_get_secret(item);
        if (!value)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        const QByteArray data(bytes, qsizetype(length));
        secret_value_unref(value);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(data);
        return decoder.hasError() ? std::nullopt : std::optional(text);
    }
    return std::nullopt;
}

Result<void> storeItem(const QString& name, const QString& account, const QString& value, const QString& label)
{
    auto service = connect();
    if (!service)
        return fail(service.error().message);
    auto collection = defaultCollection(service->get());
    if (!collection)
        return fail(collection.error().message);

    const QByteArray utf8 = value.toUtf8();
    const QByteArray itemLabel = (label.isEmpty() ? name + u' ' + account : label).toUtf8();
    SecretValue* secret = secret_value_new(utf8.constData(), utf8.size(), "text/plain");
    GError* error = nullptr;
    const Attributes itemAttributes = attributes(name, account, true);

    if (!collection->get()) {
        // Storing into the default collection creates it, behind a prompt.
        const PromptDeadline deadline;
        const bool ok = secret_service_store_sync(service->get(), nullptr, itemAttributes.get(),
                                                  SECRET_COLLECTION_DEFAULT, itemLabel.constData(),
                                                  secret, deadline.cancellable(), &error);
        secret_value_unref(secret);
        if (!ok) {
            if (error)
                g_error_free(error);
            return fail(noDefaultCollection);
        }
        return {};
    }

    Owned<SecretItem> item(secret_item_create_sync(collection->get(), nullptr, itemAttributes.get(),
                                                   itemLabel.constData(), secret,
                                                   SECRET_ITEM_CREATE_REPLACE, nullptr, &error));
    secret_value_unref(secret);
    if (!item)
        return fail(takeError(error, QStringLiteral("The keyring didn't store the value")));
    if (error)
        g_error_free(error);
    removeOthers(service->get(), name, account, g_dbus_proxy_get_object_path(G_DBUS_PROXY(item.get())));
    return {};
}

Result<bool> removeItems(const QString& name, const QString& account)
{
    auto service = connect();
    if (!service)
        return fail(service.error().message);
    auto items = search(service->get(), name, account, false);
    if (!items)
        return fail(items.error().message);
    bool allGone = true;
    for (GList* node = items->get(); node; node = node->next) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &error))
            allGone = false;
        if (error)
            g_error_free(error);
    }
    if (!allGone)
        return fail(QStringLiteral("The keyring didn't remove the value."));
    return items->get() != nullptr;
}

// libsecret and the GLib stack it pulls in cost a few milliseconds to map, so they live in this
// module, loaded on the first secret a process needs rather than at every start of `brask`.
class LibsecretEngine final : public SecretEngine {
public:
    std::optional<QString> lookup(const QString& service, const QString& account) override
    {
        return lookupItem(service, account);
    }
    Result<void> store(const QString& service, const QString& account, const QString& value,
                       const QString& label) override
    {
        return storeItem(service, account, value, label);
    }
    Result<bool> remove(const QString& service, const QString& account) override
    {
        return removeItems(service, account);
    }
    void abandonLookups() override { g_cancellable_cancel(lookupsCancellable()); }
};

} // namespace

extern "C" Q_DECL_EXPORT void* halvane_secrets_engine()
{
    static LibsecretEngine engine;
    return static_cast<SecretEngine*>(&engine);
}
