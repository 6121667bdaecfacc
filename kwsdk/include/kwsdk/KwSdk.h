/*
 * The scanning-engine SDK: engine (libkwscan), quarantine (libkwquar) and
 * definitions updater (libkwupdatesdk). Plain C, shared by the three libraries
 * and by every program that binds them at run time with dlopen.
 *
 * Every call returns an int32_t result: 0 is success, anything else a KW_E_*
 * code. The record layouts below are part of the binary interface and are fixed
 * by the static assertions at the end of this file (64-bit Linux, natural
 * alignment).
 */
#ifndef KWSDK_KWSDK_H
#define KWSDK_KWSDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KWSDK_BUILDING)
#define KWSDK_API __attribute__((visibility("default")))
#else
#define KWSDK_API
#endif

/* ---- Results ---------------------------------------------------------- */

#define KW_OK 0
#define KW_E_INVALID_ARG 1          /* a null or malformed argument */
#define KW_E_NOT_INITIALIZED 2      /* the engine has no definitions loaded */
#define KW_E_DEFINITIONS 3          /* the definitions could not be read or are malformed */
#define KW_E_NOT_FOUND 4            /* no such file, item or option */
#define KW_E_NOT_REGULAR 5          /* the object is not a regular file */
#define KW_E_IO 6                   /* reading or writing failed */
#define KW_E_ABORTED 7              /* the callback asked to abort */
#define KW_E_NO_MORE_ITEMS 8        /* an enumeration has ended */
#define KW_E_EXISTS 9               /* the target already exists; nothing is overwritten */
#define KW_E_LINK_REFUSED 10        /* a symbolic link lies on the path; it is never followed */
#define KW_E_INTEGRITY 11           /* content does not match its recorded SHA-256 */
#define KW_E_NETWORK 12             /* the update source could not be reached */
#define KW_E_SERVER 13              /* the update source answered with an error */
#define KW_E_BAD_MANIFEST 14        /* the update manifest is malformed */
#define KW_E_TOO_LARGE 15           /* a size limit was exceeded */
#define KW_E_BUSY 16                /* scanner instances are still alive */
#define KW_E_NOTHING_STAGED 17      /* install called without a downloaded update */
#define KW_E_UNSUPPORTED 18         /* an option or mode this SDK does not know */

#define KW_ERROR_BUFFER_SIZE 1024

/* ---- Engine (libkwscan) ----------------------------------------------- */

/* Object statuses reported to the scan callback. 3 and 4 ask the callback
 * for an action; the others report the outcome of the action it chose. */
#define KW_STATUS_SCAN_FAILED 0
#define KW_STATUS_CLEAN 1            /* also the outcome of a successful disinfection */
#define KW_STATUS_DISINFECTED 2
#define KW_STATUS_INFECTED 3
#define KW_STATUS_SUSPICIOUS 4
#define KW_STATUS_DELETED 5
#define KW_STATUS_MOVED 6            /* the object is now held by the quarantine */
#define KW_STATUS_PASSWORD_PROTECTED 7

/* Actions the callback writes for a status 3 or 4 report. */
#define KW_ACTION_NONE 1
#define KW_ACTION_ABORT 2
#define KW_ACTION_DISINFECT 3
#define KW_ACTION_DELETE 5
#define KW_ACTION_QUARANTINE_COPY 6
#define KW_ACTION_QUARANTINE_MOVE 7
#define KW_ACTION_SKIP 11

/* Threat types of the shipped signature format. */
#define KW_THREAT_TYPE_VIRUS 1
#define KW_THREAT_TYPE_TROJAN 2
#define KW_THREAT_TYPE_TEST 3
#define KW_THREAT_TYPE_POTENTIALLY_UNWANTED 4

/* Scanner options (ThreatScanner_SetIntOption). The engine keeps every value;
 * only those named "in effect" change what it does. */
#define KW_OPT_REPORT_SUSPICIOUS 4081 /* in effect: 0 hides status 4 reports */
#define KW_OPT_SCAN_ARCHIVES 106
#define KW_OPT_HEURISTICS 5002
#define KW_OPT_SCAN_EMAIL 88
#define KW_OPT_CHECK_HASHES 25        /* in effect: 0 skips whole-file SHA-256 signatures */
#define KW_OPT_SCAN_PACKED 26
#define KW_OPT_SCAN_MACROS 27
#define KW_OPT_CLOUD_LOOKUP 87
#define KW_OPT_ACTION_CALLBACKS 4080  /* in effect: 0 skips the outcome report after an action */
#define KW_OPT_MAX_FILE_SIZE_MB 9001  /* in effect: files above it are neither read nor acted on; 0 = no limit */

typedef struct KwInitializeParams {
    int32_t nStructSize;                /* 0: sizeof(KwInitializeParams) */
    void* pQuarHandle;                  /* 8: an open quarantine, or NULL */
    const char* szQuarantinePath;       /* 16: folder of the SDK libraries */
    const char* szQuarantineFolder;     /* 24: quarantine folder */
    const char* szTempPath;             /* 32 */
    uint32_t nInternalCacheKB;          /* 40 */
    uint32_t nMaxAllocatedBlock;        /* 44 */
    int32_t reserved1;                  /* 48 */
    void* pSmartDBInitParams;           /* 56 */
    const char* reserved3;              /* 64 */
    void* pInitCbkContext;              /* 72 */
    void* fnInitCallback;               /* 80 */
    void* reserved4;                    /* 88 */
    void* reserved5;                    /* 96 */
    const char* szMorvexPath;           /* 104 */
    int32_t quarMaxFileSize;            /* 112: bytes; -1 = no limit */
    uint32_t nDisableCloudUpload;       /* 116 */
    const char* szKwvcClientId;         /* 120 */
    uint32_t nDisableCloud;             /* 128 */
    uint32_t nEnableCloudUploadExtra;   /* 132 */
    uint32_t nInitFlags;                /* 136 */
    const char* szCacheControl;         /* 144 */
    const char* reserved6;              /* 152 */
} KwInitializeParams;

/* What the engine tells the scan callback about one object. Valid only
 * during the callback. */
typedef struct KwScanObjectRecord {
    uint32_t nStructSize;               /* 0 */
    uint32_t reserved0;                 /* 4 */
    const char* szObjectPath;           /* 8: path as given to the scan */
    const char* szArchivePath;          /* 16: the outer file of an inner object, else NULL */
    const char* szInnerObject;          /* 24: name inside the file, NULL for the file itself */
    uint32_t nObjectFlags;              /* 32 */
    uint32_t reserved1;                 /* 36 */
    int32_t nStatus;                    /* 40: KW_STATUS_* */
    int32_t reserved2;                  /* 44 */
    int32_t nThreatType;                /* 48: KW_THREAT_TYPE_* */
    int32_t reserved3;                  /* 52 */
    uint64_t nObjectSize;               /* 56 */
    const char* szThreatName;           /* 64: NULL when clean */
    /* Which file the verdict is about (nStructSize >= 88): what a later
     * action must find at the path again. Both 0 for an object in memory. */
    uint64_t nObjectDevice;             /* 72 */
    uint64_t nObjectInode;              /* 80 */
} KwScanObjectRecord;

typedef struct KwScannerInstance KwScannerInstance;

/* Called once for every detection (status 3 or 4) with *action preset to
 * KW_ACTION_NONE, and once more with the outcome status after any action
 * other than none, skip or abort. Never called concurrently for one
 * instance, and always before the scan call returns. */
typedef void (*KwScanCallback2)(const KwScanObjectRecord* record, int32_t* action, void* context);

typedef int32_t (*ThreatScanner_InitializeEx_t)(const char* definitionsDir, char* errorBuffer,
                                                KwInitializeParams* params);
typedef int32_t (*ThreatScanner_Uninitialize_t)(void);
typedef int32_t (*ThreatScanner_CreateInstance_t)(KwScannerInstance** instance);
typedef int32_t (*ThreatScanner_DestroyInstance_t)(KwScannerInstance* instance);
typedef int32_t (*ThreatScanner_SetScanCallback2_t)(KwScannerInstance* instance, KwScanCallback2 callback,
                                                    void* context);
typedef int32_t (*ThreatScanner_SetIntOption_t)(KwScannerInstance* instance, int32_t option, int32_t value);
typedef int32_t (*ThreatScanner_ScanPath_t)(KwScannerInstance* instance, int32_t flags, const char* path,
                                            void* reserved);
typedef int32_t (*ThreatScanner_ScanObject_t)(KwScannerInstance* instance, int32_t flags, const void* data,
                                              uint64_t size, const char* name, void* reserved);

KWSDK_API int32_t ThreatScanner_InitializeEx(const char* definitionsDir, char* errorBuffer,
                                             KwInitializeParams* params);
KWSDK_API int32_t ThreatScanner_Uninitialize(void);
KWSDK_API int32_t ThreatScanner_CreateInstance(KwScannerInstance** instance);
KWSDK_API int32_t ThreatScanner_DestroyInstance(KwScannerInstance* instance);
KWSDK_API int32_t ThreatScanner_SetScanCallback2(KwScannerInstance* instance, KwScanCallback2 callback,
                                                 void* context);
KWSDK_API int32_t ThreatScanner_SetIntOption(KwScannerInstance* instance, int32_t option, int32_t value);
KWSDK_API int32_t ThreatScanner_ScanPath(KwScannerInstance* instance, int32_t flags, const char* path,
                                         void* reserved);
/* Scans a buffer in memory; detections are reported with `name` as path and
 * no action can change anything (there is no file). */
KWSDK_API int32_t ThreatScanner_ScanObject(KwScannerInstance* instance, int32_t flags, const void* data,
                                           uint64_t size, const char* name, void* reserved);

/* ---- Quarantine (libkwquar) ------------------------------------------- */

typedef struct KwQuarantine KwQuarantine;
typedef struct KwQuarEnum KwQuarEnum;

#define KW_QUAR_OPT_FOLDER 1          /* string: the quarantine folder (created 0700 when missing) */
#define KW_QUAR_OPT_MAX_FILE_SIZE 2   /* int: bytes; -1 = no limit */

#define KW_QUAR_MODE_DELETE 2
#define KW_QUAR_MODE_RESTORE 4

typedef struct KwQuarCreateParams {
    uint32_t nStructSize;               /* 12 */
    uint32_t reserved1;
    uint32_t reserved2;
} KwQuarCreateParams;

/* One quarantined item, owned by the library: give it back with
 * QuarReleaseData. */
typedef struct QuarEnumItem {
    uint32_t nStructSize;               /* 0 */
    uint32_t reserved0;                 /* 4 */
    const char* szQuarId;               /* 8: 32 lower-case hexadecimal digits */
    const char* szOriginalPath;         /* 16: where the file was; the restore target */
    const char* szThreatName;           /* 24: may be NULL */
    int32_t nScanStatus;                /* 32 */
    uint32_t nFileMode;                 /* 36: permission bits the file had */
    int64_t tQuarantineTime;            /* 40: seconds since 1970-01-01 UTC */
    uint8_t sha256[32];                 /* 48: of the original content */
    uint64_t nFileSize;                 /* 80 */
} QuarEnumItem;

typedef int32_t (*QuarCreate_t)(KwQuarantine** handle);
typedef int32_t (*QuarCreateEx_t)(KwQuarantine** handle, const KwQuarCreateParams* params);
typedef int32_t (*QuarDelete_t)(KwQuarantine* handle);
typedef int32_t (*QuarRestoreFile_t)(KwQuarantine* handle, const char* quarId, const char* path, int32_t mode,
                                     uint32_t flags);
typedef int32_t (*QuarGetData_t)(KwQuarantine* handle, const char* quarId, QuarEnumItem** item);
typedef int32_t (*QuarReleaseData_t)(KwQuarantine* handle, QuarEnumItem* item);
typedef int32_t (*QuarSetStringOption_t)(KwQuarantine* handle, int32_t option, const char* value);
typedef int32_t (*QuarSetIntOption_t)(KwQuarantine* handle, int32_t option, int64_t value);
typedef int32_t (*QuarEnumCreate_t)(KwQuarantine* handle, KwQuarEnum** enumeration);
typedef int32_t (*QuarEnumNext_t)(KwQuarEnum* enumeration, QuarEnumItem** item);
typedef int32_t (*QuarEnumDelete_t)(KwQuarantine* handle, KwQuarEnum* enumeration);
typedef int32_t (*QuarDeleteAllItems_t)(KwQuarantine* handle);

KWSDK_API int32_t QuarCreate(KwQuarantine** handle);
KWSDK_API int32_t QuarCreateEx(KwQuarantine** handle, const KwQuarCreateParams* params);
/* Closes the handle; the stored items stay. */
KWSDK_API int32_t QuarDelete(KwQuarantine* handle);
/* KW_QUAR_MODE_DELETE removes the item; KW_QUAR_MODE_RESTORE writes it back
 * to `path` (NULL or empty: its original path) without overwriting anything
 * and without following a symbolic link, then removes it from the store. */
KWSDK_API int32_t QuarRestoreFile(KwQuarantine* handle, const char* quarId, const char* path, int32_t mode,
                                  uint32_t flags);
KWSDK_API int32_t QuarGetData(KwQuarantine* handle, const char* quarId, QuarEnumItem** item);
KWSDK_API int32_t QuarReleaseData(KwQuarantine* handle, QuarEnumItem* item);
KWSDK_API int32_t QuarSetStringOption(KwQuarantine* handle, int32_t option, const char* value);
KWSDK_API int32_t QuarSetIntOption(KwQuarantine* handle, int32_t option, int64_t value);
/* Items come oldest first. */
KWSDK_API int32_t QuarEnumCreate(KwQuarantine* handle, KwQuarEnum** enumeration);
KWSDK_API int32_t QuarEnumNext(KwQuarEnum* enumeration, QuarEnumItem** item);
KWSDK_API int32_t QuarEnumDelete(KwQuarantine* handle, KwQuarEnum* enumeration);
KWSDK_API int32_t QuarDeleteAllItems(KwQuarantine* handle);

/* ---- Definitions updater (libkwupdatesdk) ----------------------------- */

typedef struct KWUpdSdk KWUpdSdk;

#define KW_UPD_SERVER 600            /* const char*: https:// or file:// address of the feed */
#define KW_UPD_CALLBACK 602          /* KWUpdEventCallback */
#define KW_UPD_CALLBACK_CTX 603      /* void* */
#define KW_UPD_CA_INFO 604           /* const char*: extra CA bundle trusted for https feeds */
#define KW_UPD_TIMEOUT_SECONDS 605   /* intptr_t: whole-transfer limit per file */
#define KW_UPD_LOCAL_PATH 699        /* const char*: the definitions folder */

/* Events (event number, data) sent during KWUpdSdkPerformUpdate/Install. */
#define KW_UPD_EVT_STARTED 0
#define KW_UPD_EVT_DONE 10
#define KW_UPD_EVT_FAILED 20
#define KW_UPD_EVT_HTTP_403 21
#define KW_UPD_EVT_HTTP_404 22
#define KW_UPD_EVT_CANNOT_CONNECT 24
#define KW_UPD_EVT_HTTP_202 29
#define KW_UPD_EVT_NO_UPDATE 30
#define KW_UPD_EVT_FILE_BEGIN 40      /* const char*: file name */
#define KW_UPD_EVT_FILE_DONE 50       /* int64_t*: bytes of that file */
#define KW_UPD_EVT_TOTAL_SIZE 60      /* int64_t*: bytes to download */
#define KW_UPD_EVT_PROGRESS 70        /* int64_t*: bytes downloaded so far */
#define KW_UPD_EVT_SYNCHRONIZING 80
#define KW_UPD_EVT_IO_TIMEOUT 81
#define KW_UPD_EVT_BAD_RESPONSE 82
#define KW_UPD_EVT_INVALID_FILE 83    /* const char*: file name */
#define KW_UPD_EVT_FILES_TO_INSTALL 90 /* int32_t*: files waiting for KWUpdSdkPerformInstall */
#define KW_UPD_EVT_VERSION 91         /* int32_t*: version of the feed */

typedef int32_t (*KWUpdEventCallback)(int32_t event, void* data, void* context);

typedef KWUpdSdk* (*KWUpdSdkCreate_t)(void);
typedef void (*KWUpdSdkDestroy_t)(KWUpdSdk* updater);
typedef int32_t (*KWUpdSdkSetOption_t)(KWUpdSdk* updater, int32_t option, const void* value);
typedef int32_t (*KWUpdSdkPerformUpdate_t)(KWUpdSdk* updater);
typedef int32_t (*KWUpdSdkPerformInstall_t)(KWUpdSdk* updater);

KWSDK_API KWUpdSdk* KWUpdSdkCreate(void);
KWSDK_API void KWUpdSdkDestroy(KWUpdSdk* updater);
KWSDK_API int32_t KWUpdSdkSetOption(KWUpdSdk* updater, int32_t option, const void* value);
/* Downloads into a staging folder beside the definitions folder. */
KWSDK_API int32_t KWUpdSdkPerformUpdate(KWUpdSdk* updater);
/* Moves what was downloaded into the definitions folder, file by file, by rename. */
KWSDK_API int32_t KWUpdSdkPerformInstall(KWUpdSdk* updater);

#ifdef __cplusplus
} /* extern "C" */
#define KWSDK_STATIC_ASSERT static_assert
#else
#define KWSDK_STATIC_ASSERT _Static_assert
#endif

KWSDK_STATIC_ASSERT(sizeof(void*) == 8, "the SDK's records are laid out for 64-bit platforms");
KWSDK_STATIC_ASSERT(sizeof(KwInitializeParams) == 160, "KwInitializeParams is 160 bytes");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, pQuarHandle) == 8, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, szTempPath) == 32, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, pSmartDBInitParams) == 56, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, szMorvexPath) == 104, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, quarMaxFileSize) == 112, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, szKwvcClientId) == 120, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, nDisableCloud) == 128, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, nInitFlags) == 136, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, szCacheControl) == 144, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwInitializeParams, reserved6) == 152, "layout");
KWSDK_STATIC_ASSERT(sizeof(KwScanObjectRecord) == 88, "KwScanObjectRecord is 88 bytes");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, szObjectPath) == 8, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, szInnerObject) == 24, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, nObjectFlags) == 32, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, nStatus) == 40, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, nThreatType) == 48, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, szThreatName) == 64, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, nObjectDevice) == 72, "layout");
KWSDK_STATIC_ASSERT(offsetof(KwScanObjectRecord, nObjectInode) == 80, "layout");
KWSDK_STATIC_ASSERT(sizeof(KwQuarCreateParams) == 12, "KwQuarCreateParams is 12 bytes");
KWSDK_STATIC_ASSERT(sizeof(QuarEnumItem) == 88, "QuarEnumItem is 88 bytes");
KWSDK_STATIC_ASSERT(offsetof(QuarEnumItem, szQuarId) == 8, "layout");
KWSDK_STATIC_ASSERT(offsetof(QuarEnumItem, szOriginalPath) == 16, "layout");
KWSDK_STATIC_ASSERT(offsetof(QuarEnumItem, szThreatName) == 24, "layout");
KWSDK_STATIC_ASSERT(offsetof(QuarEnumItem, nScanStatus) == 32, "layout");
KWSDK_STATIC_ASSERT(offsetof(QuarEnumItem, tQuarantineTime) == 40, "layout");
KWSDK_STATIC_ASSERT(offsetof(QuarEnumItem, nFileSize) == 80, "layout");

#endif /* KWSDK_KWSDK_H */
