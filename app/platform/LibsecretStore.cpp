/*
 * Keeps binary secrets in the Secret Service through libsecret's blocking calls, one item per
 * account, matched by a single string attribute. Every method passes the item schema from
 * schema(). takeError() turns a GError into the caller's message and frees it.
 */
#include "platform/LibsecretStore.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace platform {

namespace {

constexpr const char* accountAttribute = "account";
constexpr const char* contentType = "application/octet-stream";

const SecretSchema* schema()
{
    // Static, so the pointer handed to libsecret stays valid for the whole process. The attribute
    // list ends with a null name, and the trailing nulls fill the reserved fields.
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

// True when there was a GError. A null error pointer drops the message, but the GError is freed
// either way.
bool takeError(GError* gerror, QString* error)
{
    if (!gerror)
        return false;
    if (error)
        *error = QString::fromUtf8(gerror->message);
    g_error_free(gerror);
    return true;
}

} // namespace

bool LibsecretStore::store(const QString& account, const QByteArray& secret, QString* error)
{
    const QByteArray accountName = account.toUtf8();
    const QByteArray label = "Vuruvizid: " + accountName;
    // Wrapped as binary with a generic content type; this reference is released right after the
    // store call.
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), contentType);
    GError* gerror = nullptr;
    // An item with the same attributes is replaced, so an account holds one item.
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                              label.constData(), value, nullptr, &gerror,
                                                              accountAttribute, accountName.constData(), nullptr);
    secret_value_unref(value);
    // Failure can come as a false result without a GError, or as a GError with an empty message.
    // Either way a caller that asked for a reason gets the fallback text.
    if (takeError(gerror, error) || !stored) {
        if (error && error->isEmpty())
            *error = QStringLiteral("the Secret Service refused the item");
        return false;
    }
    return true;
}

std::optional<QByteArray> LibsecretStore::lookup(const QString& account, QString* error)
{
    const QByteArray accountName = account.toUtf8();
    GError* gerror = nullptr;
    // A null value without a GError means that no item matched. Both that case and a failure
    // return none, and only the error text tells them apart.
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &gerror, accountAttribute,
                                                            accountName.constData(), nullptr);
    if (takeError(gerror, error) || !value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The bytes are copied out before the unref below releases the value.
    QByteArray result(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return result;
}

bool LibsecretStore::remove(const QString& account, QString* error)
{
    const QByteArray accountName = account.toUtf8();
    GError* gerror = nullptr;
    // The gboolean result, which says whether anything was removed, is ignored: clearing an
    // account that has no item succeeds, and only a GError fails.
    secret_password_clear_sync(schema(), nullptr, &gerror, accountAttribute, accountName.constData(), nullptr);
    return !takeError(gerror, error);
}

} // namespace platform
