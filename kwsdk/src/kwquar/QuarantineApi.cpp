// The C interface of the quarantine library over QuarantineStore.

#include "QuarantineStore.h"

#include "kwsdk/KwSdk.h"

#include <cstring>
#include <memory>
#include <new>

using kwsdk::QuarantineItem;
using kwsdk::QuarantineStore;

struct KwQuarantine {
    QuarantineStore store; // first member: the handle's address is the store's
};

// A snapshot of the store's items taken at creation; next counts the items already handed out, so
// later changes to the store do not show.
struct KwQuarEnum {
    std::vector<QuarantineItem> items;
    size_t next = 0;
};

namespace {

// A QuarEnumItem with the strings it points at in one allocation.
struct OwnedEnumItem {
    // item must stay first: the pointer handed out is &item, and QuarReleaseData casts it back to
    // the whole struct.
    QuarEnumItem item;
    std::string id;
    std::string path;
    std::string threatName;
};

// The item's char pointers point into the owned strings, so they stay valid until QuarReleaseData
// frees the allocation; a missing threat name gives a null pointer, not an empty string. Null when
// allocation fails.
QuarEnumItem* makeEnumItem(const QuarantineItem& source)
{
    auto* owned = new (std::nothrow) OwnedEnumItem{};
    if (!owned)
        return nullptr;
    owned->id = source.id;
    owned->path = source.originalPath;
    owned->threatName = source.threatName.value_or("");
    QuarEnumItem& item = owned->item;
    item.nStructSize = sizeof item;
    item.szQuarId = owned->id.c_str();
    item.szOriginalPath = owned->path.c_str();
    item.szThreatName = source.threatName ? owned->threatName.c_str() : nullptr;
    item.nScanStatus = source.scanStatus;
    item.nFileMode = source.mode;
    item.tQuarantineTime = source.quarantineTime;
    std::memcpy(item.sha256, source.sha256.data(), sizeof item.sha256);
    item.nFileSize = source.fileSize;
    return &owned->item;
}

// Checked at compile time because the cast in QuarReleaseData depends on it.
static_assert(offsetof(OwnedEnumItem, item) == 0);

} // namespace

extern "C" {

int32_t QuarCreate(KwQuarantine** handle)
{
    // The plain create is the extended one with a zeroed parameter block of the current size.
    const KwQuarCreateParams params{sizeof(KwQuarCreateParams), 0, 0};
    return QuarCreateEx(handle, &params);
}

int32_t QuarCreateEx(KwQuarantine** handle, const KwQuarCreateParams* params)
{
    if (!handle)
        return KW_E_INVALID_ARG;
    *handle = nullptr;
    // *handle is cleared before the size check, so the caller sees null on every failure after the
    // first check.
    if (!params || params->nStructSize != sizeof(KwQuarCreateParams))
        return KW_E_INVALID_ARG;
    *handle = new (std::nothrow) KwQuarantine;
    return *handle ? KW_OK : KW_E_IO;
}

int32_t QuarDelete(KwQuarantine* handle)
{
    if (!handle)
        return KW_E_INVALID_ARG;
    delete handle;
    return KW_OK;
}

int32_t QuarRestoreFile(KwQuarantine* handle, const char* quarId, const char* path, int32_t mode, uint32_t /*flags*/)
{
    if (!handle || !quarId)
        return KW_E_INVALID_ARG;
    // No exception may cross the C boundary, so any one becomes KW_E_IO.
    try {
        switch (mode) {
        case KW_QUAR_MODE_DELETE:
            return handle->store.remove(quarId);
        case KW_QUAR_MODE_RESTORE:
            // A null path is passed on as an empty string.
            return handle->store.restore(quarId, path ? path : "");
        default:
            // flags is not read for either mode.
            return KW_E_UNSUPPORTED;
        }
    } catch (...) {
        return KW_E_IO;
    }
}

int32_t QuarGetData(KwQuarantine* handle, const char* quarId, QuarEnumItem** item)
{
    if (!handle || !quarId || !item)
        return KW_E_INVALID_ARG;
    *item = nullptr;
    try {
        QuarantineItem found;
        // A store result other than KW_OK is returned as it is, with *item left null.
        if (const int32_t result = handle->store.get(quarId, found); result != KW_OK)
            return result;
        *item = makeEnumItem(found);
        return *item ? KW_OK : KW_E_IO;
    } catch (...) {
        return KW_E_IO;
    }
}

int32_t QuarReleaseData(KwQuarantine* /*handle*/, QuarEnumItem* item)
{
    if (!item)
        return KW_E_INVALID_ARG;
    // Valid only for items made by makeEnumItem, whose OwnedEnumItem starts at the item's address.
    delete reinterpret_cast<OwnedEnumItem*>(item);
    return KW_OK;
}

int32_t QuarSetStringOption(KwQuarantine* handle, int32_t option, const char* value)
{
    if (!handle || !value)
        return KW_E_INVALID_ARG;
    if (option != KW_QUAR_OPT_FOLDER)
        return KW_E_UNSUPPORTED;
    // KW_QUAR_OPT_FOLDER is the one string option; the store's result is returned.
    return handle->store.setFolder(value);
}

int32_t QuarSetIntOption(KwQuarantine* handle, int32_t option, int64_t value)
{
    if (!handle)
        return KW_E_INVALID_ARG;
    if (option != KW_QUAR_OPT_MAX_FILE_SIZE)
        return KW_E_UNSUPPORTED;
    // setMaxFileSize returns nothing, so KW_OK follows it.
    handle->store.setMaxFileSize(value);
    return KW_OK;
}

int32_t QuarEnumCreate(KwQuarantine* handle, KwQuarEnum** enumeration)
{
    if (!handle || !enumeration)
        return KW_E_INVALID_ARG;
    *enumeration = nullptr;
    try {
        // The unique_ptr frees the enumeration if list fails or throws; the caller owns it only on
        // success.
        auto created = std::make_unique<KwQuarEnum>();
        if (const int32_t result = handle->store.list(created->items); result != KW_OK)
            return result;
        *enumeration = created.release();
        return KW_OK;
    } catch (...) {
        return KW_E_IO;
    }
}

int32_t QuarEnumNext(KwQuarEnum* enumeration, QuarEnumItem** item)
{
    if (!enumeration || !item)
        return KW_E_INVALID_ARG;
    *item = nullptr;
    // Items come out once each, in list order; after the last, KW_E_NO_MORE_ITEMS.
    if (enumeration->next >= enumeration->items.size())
        return KW_E_NO_MORE_ITEMS;
    *item = makeEnumItem(enumeration->items[enumeration->next++]);
    return *item ? KW_OK : KW_E_IO;
}

int32_t QuarEnumDelete(KwQuarantine* /*handle*/, KwQuarEnum* enumeration)
{
    if (!enumeration)
        return KW_E_INVALID_ARG;
    delete enumeration;
    return KW_OK;
}

int32_t QuarDeleteAllItems(KwQuarantine* handle)
{
    if (!handle)
        return KW_E_INVALID_ARG;
    try {
        // Store errors come back as they are; an exception becomes KW_E_IO.
        return handle->store.removeAll();
    } catch (...) {
        return KW_E_IO;
    }
}

} // extern "C"
