#include "platform/libsecret/LibsecretStore.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr const char* accountAttribute = "account";
constexpr const char* contentType = "application/octet-stream";

const SecretSchema* schema()
{
    static const SecretSchema itemSchema = {
        "com.vuruvizid.Vuruvizid.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {accountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &itemSchema;
}

bool takeError(GError* gerror, QString* error)
{
    if (!gerror)
        return false;
    if (error)
        *error = QString::fromUtf8(gerror->message);
    g_error_free(gerror);
    return true;
}

// How long one call may wait on the Secret Service. Activation of a keyring
// daemon, or a daemon that waits for a person, must never hang the caller.
constexpr std::chrono::seconds callTimeLimit{10};

// A GCancellable that cancels itself when the time limit passes. The sync
// calls spin their own GLib loop on this thread, so the timer lives on another.
class TimeLimitedCancellable {
public:
    TimeLimitedCancellable()
        : m_cancellable(g_cancellable_new())
        , m_timer([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, callTimeLimit, [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable);
        })
    {
    }
    ~TimeLimitedCancellable()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_timer.join();
        g_object_unref(m_cancellable);
    }
    GCancellable* get() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_timer;
};

// The default collection, only when it exists and is unlocked. Anything else
// would make the daemon ask a person to create or unlock a keyring, which a
// background service or a headless session can never answer: then the caller
// falls back as if there were no Secret Service at all.
SecretCollection* unlockedDefaultCollection(GCancellable* cancellable, QString* error)
{
    GError* gerror = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &gerror);
    if (takeError(gerror, error) || !service)
        return nullptr;
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &gerror);
    g_object_unref(service);
    if (takeError(gerror, error))
        return nullptr;
    if (!collection) {
        if (error)
            *error = QStringLiteral("the Secret Service has no default keyring");
        return nullptr;
    }
    if (secret_collection_get_locked(collection)) {
        g_object_unref(collection);
        if (error)
            *error = QStringLiteral("the default keyring is locked");
        return nullptr;
    }
    return collection;
}

// The items of `account` in `collection`, with their secrets loaded.
GList* itemsOfAccount(SecretCollection* collection, const QByteArray& accountName, GCancellable* cancellable,
                      QString* error)
{
    GHashTable* attributes = secret_attributes_build(schema(), accountAttribute, accountName.constData(), nullptr);
    GError* gerror = nullptr;
    GList* items = secret_collection_search_sync(collection, schema(), attributes,
                                                 static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                                 cancellable, &gerror);
    g_hash_table_unref(attributes);
    if (takeError(gerror, error))
        return nullptr;
    return items;
}

} // namespace

bool LibsecretStore::store(const QString& account, const QByteArray& secret, QString* error)
{
    const TimeLimitedCancellable cancellable;
    SecretCollection* collection = unlockedDefaultCollection(cancellable.get(), error);
    if (!collection)
        return false;
    const QByteArray accountName = account.toUtf8();
    const QByteArray label = "Vuruvizid: " + accountName;
    GHashTable* attributes = secret_attributes_build(schema(), accountAttribute, accountName.constData(), nullptr);
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), contentType);
    GError* gerror = nullptr;
    // An item with the same attributes is replaced, so an account holds one item.
    SecretItem* item = secret_item_create_sync(collection, schema(), attributes, label.constData(), value,
                                               SECRET_ITEM_CREATE_REPLACE, cancellable.get(), &gerror);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    g_object_unref(collection);
    if (takeError(gerror, error) || !item) {
        if (error && error->isEmpty())
            *error = QStringLiteral("the Secret Service refused the item");
        return false;
    }
    g_object_unref(item);
    return true;
}

std::optional<QByteArray> LibsecretStore::lookup(const QString& account, QString* error)
{
    const TimeLimitedCancellable cancellable;
    SecretCollection* collection = unlockedDefaultCollection(cancellable.get(), error);
    if (!collection)
        return std::nullopt;
    GList* items = itemsOfAccount(collection, account.toUtf8(), cancellable.get(), error);
    g_object_unref(collection);
    std::optional<QByteArray> result;
    for (GList* entry = items; entry && !result; entry = entry->next) {
        SecretValue* value = secret_item_get_secret(SECRET_ITEM(entry->data));
        if (!value)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        result = QByteArray(bytes, static_cast<qsizetype>(length));
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return result;
}

bool LibsecretStore::remove(const QString& account, QString* error)
{
    const TimeLimitedCancellable cancellable;
    SecretCollection* collection = unlockedDefaultCollection(cancellable.get(), error);
    if (!collection)
        return false;
    GList* items = itemsOfAccount(collection, account.toUtf8(), cancellable.get(), error);
    g_object_unref(collection);
    bool removed = true;
    for (GList* entry = items; entry; entry = entry->next) {
        GError* gerror = nullptr;
        secret_item_delete_sync(SECRET_ITEM(entry->data), cancellable.get(), &gerror);
        removed = !takeError(gerror, error) && removed;
    }
    g_list_free_full(items, g_object_unref);
    return removed;
}

} // namespace platform
