/*
 * kwvapora.h - the exported interface of libkwvc, the cloud-lookup client.
 *
 * Plain C: it compiles as C and as C++. Every function returns 0 for success
 * or one of the KWVAPORA_E* codes below; kwvapora_text() gives the text of a
 * code. Records are passed by pointer; the library copies what it keeps.
 */
#ifndef KWVAPORA_H
#define KWVAPORA_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KWVAPORA_API __attribute__((visibility("default")))
#else
#define KWVAPORA_API
#endif

#define KWVAPORA_VERSION "2.5.22.11240 d55a55c"

/* The client handle; opaque to callers. */
typedef struct user_context user_context_t;

/* One request. The name is the service's path on the server; it may not hold
 * a space or a control character. With count 1, data points at the part and the low 32 bits of
 * length hold its size; with count 2 or more, data points at an array of
 * count part pointers and length holds a pointer to an array of count
 * uint32_t sizes (see KWVAPORA_LENGTHS). */
typedef struct kwvapora_request {
    const char *name;
    /* The time limit of the whole exchange, in milliseconds: the name
     * lookup, connecting, reconnects, sending and the reply together. When it
     * is up the ask ends with KWVAPORA_ETIMEDOUT, however steadily bytes were
     * still moving. 0 and KWVAPORA_NO_TIMEOUT mean no limit. */
    uint32_t timeout_ms;
    uint32_t count;
    const void *data;
    uint64_t length;
} kwvapora_request_t;

#define KWVAPORA_NO_TIMEOUT 0xFFFFFFFFu
#define KWVAPORA_LENGTHS(array) ((uint64_t)(uintptr_t)(const uint32_t *)(array))

/* A response, owned by its receiver until kwvapora_free_response(). With
 * count 1, data points at the part (null when empty) and length is its size;
 * with count 2 or more, data is an array of part pointers and length holds a
 * pointer to an array of uint32_t sizes. */
typedef struct kwvapora_response {
    int32_t rc;
    uint32_t count;
    void *data;
    uint64_t length;
    /* private to the library */
    void *priv_body;
    uint32_t priv_body_length;
    uint32_t priv_content_kind; /* 2 JSON, 1 plain text, 0 other */
    int32_t priv_header_value;  /* X-Processing-Time of a 200, Retry-After of a 429 */
} kwvapora_response_t;

#define KWVAPORA_RESPONSE_PART(resp, i) \
    ((resp)->count == 1 ? (const void *)(resp)->data : (const void *)((void **)(resp)->data)[i])
#define KWVAPORA_RESPONSE_PART_LENGTH(resp, i) \
    ((resp)->count == 1 ? (uint32_t)(resp)->length : ((const uint32_t *)(uintptr_t)(resp)->length)[i])

typedef void (*kwvapora_callback_t)(kwvapora_response_t *response, void *user_data);

/* Handles, asks and pushes.
 *
 * A synchronous ask runs on its caller's thread, on a small event loop of
 * that thread's own with one kept connection: a thread that ever made one
 * holds about five descriptors (the loop's and the connection's) until the
 * thread ends or the last handle is closed. Hosts that ask synchronously
 * from many short-lived threads hold them only while those threads live;
 * hosts with many long-lived asking threads may prefer the asynchronous
 * asks, which share the library's connections. */
KWVAPORA_API int kwvapora_init(user_context_t **out);
KWVAPORA_API int kwvapora_uninit(user_context_t *handle);
KWVAPORA_API int kwvapora_ask(user_context_t *handle, const kwvapora_request_t *request, kwvapora_response_t **out);
KWVAPORA_API int kwvapora_ask_json(user_context_t *handle, const kwvapora_request_t *request, kwvapora_response_t **out);
KWVAPORA_API int kwvapora_ask_bin(user_context_t *handle, const kwvapora_request_t *request, kwvapora_response_t **out);
KWVAPORA_API int kwvapora_ask_async(user_context_t *handle, const kwvapora_request_t *request,
                                    kwvapora_callback_t callback, void *user_data);
KWVAPORA_API int kwvapora_ask_json_async(user_context_t *handle, const kwvapora_request_t *request,
                                         kwvapora_callback_t callback, void *user_data);
KWVAPORA_API int kwvapora_ask_bin_async(user_context_t *handle, const kwvapora_request_t *request,
                                        kwvapora_callback_t callback, void *user_data);
KWVAPORA_API int kwvapora_push_info(user_context_t *handle, const kwvapora_request_t *request);
KWVAPORA_API int kwvapora_push_json(user_context_t *handle, const kwvapora_request_t *request);
KWVAPORA_API int kwvapora_push_bin(user_context_t *handle, const kwvapora_request_t *request);
KWVAPORA_API void kwvapora_free_response(kwvapora_response_t *response);
KWVAPORA_API const char *kwvapora_text(int32_t code);

/* Options. */
enum {
    KWVAPORA_OPT_USE_SSL = 1,
    KWVAPORA_OPT_PROXY_NAME = 2,
    KWVAPORA_OPT_PROXY_USER = 3,
    KWVAPORA_OPT_PROXY_PASS = 4,
    KWVAPORA_OPT_SERVER_NAME = 6,
    KWVAPORA_OPT_LOAD_TOKEN = 7,
    KWVAPORA_OPT_TOKEN_CB = 8,
    KWVAPORA_OPT_ADD_CLOUD_UP_CB = 9,
    KWVAPORA_OPT_DEL_CLOUD_UP_CB = 10,
    KWVAPORA_OPT_INI_PATH = 11,
    KWVAPORA_OPT_PROXY = 12,
    KWVAPORA_OPT_CLIENT_ID = 13,
    /* A handle's file uploads delete their file when the upload ends,
     * whatever its result (failed and cancelled uploads too): the host opts in
     * to giving the file away. A memory block is handed to the
     * KWVAPORA_OPT_DELETE_UPLOAD_CB callback instead. */
    KWVAPORA_OPT_DELETE_UPLOAD = 14,
    /* Fork support: with it on, the library goes on in both processes after
     * fork(). Without it, a child's copies of the handles are not usable:
     * asks, pushes, uploads and push registrations there return
     * KWVAPORA_EBADFD, and kwvapora_uninit returns 0 and leaves them alone. */
    KWVAPORA_OPT_FORK_SUPPORT = 15,
    KWVAPORA_OPT_UPLOAD_RW_TIMEOUT = 16,
    /* Trust: with a CA file and/or directory set, exactly those are trusted;
     * with neither, the system's anchors. A path that does not load gives 22
     * and the previous value stays. A server certificate must name the host
     * in a subjectAltName DNS entry (the Common Name only without any
     * subjectAltName); a name without "*" also matches every host below it
     * ("b.c" matches "a.b.c"), a rule kept because the cloud's certificates
     * rely on it. Verification failures end a request with 30000 plus the
     * failure's number (30010 expired, 30018 self-signed, 30020 unknown
     * issuer, 30050 wrong host name). */
    KWVAPORA_OPT_SSL_CAFILE = 17,
    KWVAPORA_OPT_SSL_CADIR = 18,
    KWVAPORA_OPT_SSL_VERIFY_CERTS = 19,
    KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD = 20,
    KWVAPORA_OPT_CTX_UPLOADS = 22,
    KWVAPORA_OPT_CTX_WAIT_4_UPLOADS = 23,
    KWVAPORA_OPT_ADD_CLOUD_DOWN_CB = 24,
    KWVAPORA_OPT_DEL_CLOUD_DOWN_CB = 25,
    KWVAPORA_OPT_FORCE_BOOTSTRAP = 26,
    KWVAPORA_OPT_FORCE_APPLY_SETTINGS = 27,
    KWVAPORA_OPT_LOCAL_CLOUD = 28,
    KWVAPORA_OPT_USE_CB_THREAD = 29,
    KWVAPORA_OPT_DELETE_UPLOAD_CB = 30,
    KWVAPORA_OPT_CLOUD_STATUS = 31,
    KWVAPORA_OPT_SSL_STRONG_CIPHERS = 32,
    KWVAPORA_OPT_SSL_SESSION_CACHE = 33,
    KWVAPORA_OPT_LOCAL_CLOUD_SSL = 34,
    KWVAPORA_OPT_SSL_SHARED_INIT = 35,
    KWVAPORA_OPT_SSL_STATIC_LINK = 36,
    KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE = 37,
    KWVAPORA_OPT_INI_PATH_W = 38,
    KWVAPORA_OPT_LOCAL_CLOUD_PROXY = 39,
    KWVAPORA_OPT_SUSPEND_ALL = 40,
    KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP = 41,
    KWVAPORA_OPT_RPC_INIT = 42,
    /* Stopping the RPC server closes every handle it gave its clients. */
    KWVAPORA_OPT_RPC_UNINIT = 43,
    /* The transport tells that one client's connection ended (the value is
     * that client, as its receive gave it): the handles the client still
     * held are closed and its cloud callbacks removed, so that a client that
     * went away without closing its handles does not keep them for ever.
     * Call it from the request channel's receive, where the end of the
     * client's connection shows, so that no request of that client is being
     * carried out meanwhile. 22 when the server does not run. */
    KWVAPORA_OPT_RPC_CLIENT_GONE = 44
};
#define KWVAPORA_OPT_VERSION_STRING 0x80000000u

typedef void (*kwvapora_cloud_cb_t)(void *user_data);

KWVAPORA_API int kwvapora_set_option(user_context_t *handle, uint32_t option, ...);
KWVAPORA_API int kwvapora_set_optionv(user_context_t *handle, uint32_t option, va_list args);
/* Writes an int32_t to out (a const char * for KWVAPORA_OPT_VERSION_STRING). */
KWVAPORA_API int kwvapora_get_option(user_context_t *handle, uint32_t option, void *out);
KWVAPORA_API int kwvapora_dup_option(user_context_t *handle, uint32_t option, char **out);
KWVAPORA_API void kwvapora_free_option(user_context_t *handle, uint32_t option, char *value);

/* JSON helpers over the answers the cloud gives. */
typedef struct kwvapora_json kwvapora_json_t;
enum { KWVAPORA_JSON_OBJECT = 0, KWVAPORA_JSON_ARRAY = 1, KWVAPORA_JSON_STRING = 2, KWVAPORA_JSON_NUMBER = 3 };
typedef void (*kwvapora_json_foreach_cb_t)(const char *key, kwvapora_json_t *value, void *user_data);

KWVAPORA_API kwvapora_json_t *kwvapora_json_alloc(const void *buffer, size_t length);
KWVAPORA_API void kwvapora_json_free(kwvapora_json_t *value);
KWVAPORA_API kwvapora_json_t *kwvapora_json_object(kwvapora_json_t *value, const char *key);
KWVAPORA_API kwvapora_json_t *kwvapora_json_path(kwvapora_json_t *value, const char *path);
KWVAPORA_API int kwvapora_json_foreach(kwvapora_json_t *object, kwvapora_json_foreach_cb_t callback, void *user_data);
KWVAPORA_API int kwvapora_json_array_size(kwvapora_json_t *value, uint32_t *out);
KWVAPORA_API kwvapora_json_t *kwvapora_json_array_at(kwvapora_json_t *value, uint32_t index);
KWVAPORA_API int kwvapora_json_string(kwvapora_json_t *value, const char **out);
KWVAPORA_API int kwvapora_json_long(kwvapora_json_t *value, int64_t *out);
KWVAPORA_API int kwvapora_json_real(kwvapora_json_t *value, double *out);
KWVAPORA_API int kwvapora_json_type_of(kwvapora_json_t *value);

/* Uploads. */
typedef struct kwvapora_upload_event {
    uint32_t phase; /* 0 location, 1 about to send, 2 progress, 3 finished, 4 file id */
    int32_t code;
    uint64_t bytes;
    const char *text;
} kwvapora_upload_event_t;

typedef int (*kwvapora_upload_cb_t)(const kwvapora_upload_event_t *event, void *user_data);
typedef uint32_t (*kwvapora_upload_read_cb_t)(void *buffer, uint64_t offset, uint32_t max_length, void *user_data);
typedef void (*kwvapora_delete_upload_cb_t)(const void *data, void *context);

typedef struct kwvapora_file_upload {
    const char *service;
    const char *path;
    const char *signature;
    const char *metadata;
} kwvapora_file_upload_t;

typedef struct kwvapora_mem_upload {
    const char *service;
    const char *signature;
    const char *metadata;
    const void *data;
    uint64_t size;
} kwvapora_mem_upload_t;

typedef struct kwvapora_gen_upload {
    const char *service;
    const char *signature;
    const char *metadata;
    uint64_t size;
    kwvapora_upload_read_cb_t read;
} kwvapora_gen_upload_t;

KWVAPORA_API int kwvapora_file_upload(user_context_t *handle, const kwvapora_file_upload_t *upload,
                                      kwvapora_upload_cb_t callback, void *user_data);
KWVAPORA_API int kwvapora_mem_upload(user_context_t *handle, const kwvapora_mem_upload_t *upload,
                                     kwvapora_upload_cb_t callback, void *user_data);
KWVAPORA_API int kwvapora_gen_upload(user_context_t *handle, const kwvapora_gen_upload_t *upload,
                                     kwvapora_upload_cb_t callback, void *user_data);
KWVAPORA_API int kwvapora_file_upload_async(user_context_t *handle, const kwvapora_file_upload_t *upload,
                                            kwvapora_upload_cb_t callback, void *user_data);
KWVAPORA_API int kwvapora_mem_upload_async(user_context_t *handle, const kwvapora_mem_upload_t *upload,
                                           kwvapora_upload_cb_t callback, void *user_data);
KWVAPORA_API int kwvapora_gen_upload_async(user_context_t *handle, const kwvapora_gen_upload_t *upload,
                                           kwvapora_upload_cb_t callback, void *user_data);

/* Push registration. */
typedef struct kwvapora_push_source {
    const char *user_token;
    const char *app_id;
    const char *device_id;
} kwvapora_push_source_t;

typedef struct kwvapora_push_destination {
    const char *app_id;
    const char *device_id;
} kwvapora_push_destination_t;

typedef struct kwvapora_push_message {
    const char *push_id;
    const char *body;
    uint32_t body_length;
} kwvapora_push_message_t;

typedef struct kwvapora_push_callbacks {
    void (*push_id)(const char *push_id, void *user_data);
    void (*message)(const kwvapora_push_message_t *message, void *user_data);
    void *user_data;
} kwvapora_push_callbacks_t;

KWVAPORA_API int connect_register(user_context_t *handle, const kwvapora_push_source_t *source,
                                  const kwvapora_push_destination_t *destination, const char *topic,
                                  const char *platform, const kwvapora_push_callbacks_t *callbacks);

/* The message transport a host hands over with KWVAPORA_OPT_RPC_INIT.
 *
 * The RPC server lets other processes (its clients) drive this library
 * inside the host. Each client gets handles of its own, at most 8 per
 * client and 32 in all (an init past that fails with KWVAPORA_EHANDLES),
 * and cannot use another client's handles. A client's handles close with
 * the client's uninit, when the transport tells that the client is gone
 * (KWVAPORA_OPT_RPC_CLIENT_GONE), or when the server stops. The proxy and
 * the certificate authorities are process-wide options, though, whichever
 * handle sets them: any client may change the proxy (KWVAPORA_OPT_PROXY,
 * _PROXY_NAME, _PROXY_USER, _PROXY_PASS) and the trusted authorities
 * (KWVAPORA_OPT_SSL_CAFILE, _SSL_CADIR) for the host and for every other
 * client. Give the transport only to clients trusted as much as the host. */
typedef struct rpc_transport {
    uint8_t flags;
    uint32_t max_message_size;
    void *request_context;
    void *callback_context;
    int (*receive)(void *context, void **client, void **message, uint32_t *size);
    void (*send)(void *context, void *client, const void *message, uint32_t size);
    void (*wait_for_client)(void *request_context);
    void (*request_loop_ended)(void *request_context);
    void (*callback_channel_started)(void *callback_context);
    void (*callback_channel_ended)(void *callback_context);
} rpc_transport;

/* Result codes (texts: kwvapora_text). */
#define KWVAPORA_OK 0
#define KWVAPORA_EPERM 1
#define KWVAPORA_ENOENT 2
#define KWVAPORA_ESRCH 3
#define KWVAPORA_EINTR 4
#define KWVAPORA_EIO 5
#define KWVAPORA_E2BIG 7
#define KWVAPORA_EBADF 9
#define KWVAPORA_EAGAIN 11
#define KWVAPORA_ENOMEM 12
#define KWVAPORA_EACCES 13
#define KWVAPORA_EFAULT 14
#define KWVAPORA_EBUSY 16
#define KWVAPORA_EEXIST 17
#define KWVAPORA_EINVAL 22
#define KWVAPORA_EMFILE 24
#define KWVAPORA_ENOSPC 28
#define KWVAPORA_ENAMETOOLONG 36
#define KWVAPORA_ENOSYS 38
#define KWVAPORA_ENOTEMPTY 39
#define KWVAPORA_ENODATA 61
#define KWVAPORA_ENONET 64
#define KWVAPORA_ECOMM 70
#define KWVAPORA_EPROTO 71
#define KWVAPORA_EOVERFLOW 75
#define KWVAPORA_EBADFD 77
#define KWVAPORA_ELIBACC 79
#define KWVAPORA_ELIBBAD 80
#define KWVAPORA_ERESTART 85
#define KWVAPORA_ENOTSOCK 88
#define KWVAPORA_EDESTADDRREQ 89
#define KWVAPORA_EMSGSIZE 90
#define KWVAPORA_EOPNOTSUPP 95
#define KWVAPORA_EADDRINUSE 98
#define KWVAPORA_ENETDOWN 100
#define KWVAPORA_ENETUNREACH 101
#define KWVAPORA_ENETRESET 102
#define KWVAPORA_ECONNABORTED 103
#define KWVAPORA_ECONNRESET 104
#define KWVAPORA_ENOBUFS 105
#define KWVAPORA_EISCONN 106
#define KWVAPORA_ENOTCONN 107
#define KWVAPORA_ESHUTDOWN 108
#define KWVAPORA_ETIMEDOUT 110
#define KWVAPORA_ECONNREFUSED 111
#define KWVAPORA_EHOSTDOWN 112
#define KWVAPORA_EHOSTUNREACH 113
#define KWVAPORA_EALREADY 114
#define KWVAPORA_EINPROGRESS 115
#define KWVAPORA_ECANCELED 125
#define KWVAPORA_ENOKEY 126
#define KWVAPORA_EKEYEXPIRED 127
#define KWVAPORA_EKEYREVOKED 128
#define KWVAPORA_EKEYREJECTED 129
#define KWVAPORA_EVALIDCERT 130
#define KWVAPORA_ESUSPENDED 701
#define KWVAPORA_ENOUPLOAD 1001
#define KWVAPORA_ENOSSLUPLOAD 1002
#define KWVAPORA_EOPEN 10001
#define KWVAPORA_EMAP 10002
#define KWVAPORA_EADAPTERS 10003
#define KWVAPORA_EWSASTARTUP 10004
#define KWVAPORA_ENODSN 10005
#define KWVAPORA_ESOCKET 10006
#define KWVAPORA_ECREATEEVENT 10007
#define KWVAPORA_ESENDTO 10008
#define KWVAPORA_EMUTEX 10009
#define KWVAPORA_EOPENKEY 10010
#define KWVAPORA_EREAD 10011
#define KWVAPORA_EWRITE 10012
#define KWVAPORA_EIOCTL 10013
#define KWVAPORA_E404 20011
#define KWVAPORA_E4XX 20012
#define KWVAPORA_E5XX 20013
#define KWVAPORA_EHTTPSTATUS 20014
#define KWVAPORA_ERESPDECODE 20017
#define KWVAPORA_ECOND 20018
#define KWVAPORA_EHANDLES 20019
#define KWVAPORA_ENONAME 20020
#define KWVAPORA_EPROXY 20021
#define KWVAPORA_ESSL 20022
#define KWVAPORA_ESSLCERT 20023
#define KWVAPORA_ETHREAD 20024
#define KWVAPORA_ETIMERQ 20025
#define KWVAPORA_ETIMERQTIMER 20026
#define KWVAPORA_EPROXYCRED 20028
#define KWVAPORA_E403 20029
#define KWVAPORA_ECLIENTID 20030
#define KWVAPORA_E407 20031
#define KWVAPORA_E429 20032
#define KWVAPORA_E501 20034
#define KWVAPORA_EDISCLIENTID 20035
#define KWVAPORA_EMISCLIENTID 20036
/* Certificate verification: 30000 + the verification error number of the
 * OpenSSL 1.1.1 series (2 to 54), named after it. */
#define KWVAPORA_EX509_V_BASE 30000
#define KWVAPORA_EX509_V_UNABLE_TO_GET_ISSUER_CERT          30002
#define KWVAPORA_EX509_V_UNABLE_TO_GET_CRL                  30003
#define KWVAPORA_EX509_V_UNABLE_TO_DECRYPT_CERT_SIGNATURE   30004
#define KWVAPORA_EX509_V_UNABLE_TO_DECRYPT_CRL_SIGNATURE    30005
#define KWVAPORA_EX509_V_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY 30006
#define KWVAPORA_EX509_V_CERT_SIGNATURE_FAILURE             30007
#define KWVAPORA_EX509_V_CRL_SIGNATURE_FAILURE              30008
#define KWVAPORA_EX509_V_CERT_NOT_YET_VALID                 30009
#define KWVAPORA_EX509_V_CERT_HAS_EXPIRED                   30010
#define KWVAPORA_EX509_V_CRL_NOT_YET_VALID                  30011
#define KWVAPORA_EX509_V_CRL_HAS_EXPIRED                    30012
#define KWVAPORA_EX509_V_ERROR_IN_CERT_NOT_BEFORE_FIELD     30013
#define KWVAPORA_EX509_V_ERROR_IN_CERT_NOT_AFTER_FIELD      30014
#define KWVAPORA_EX509_V_ERROR_IN_CRL_LAST_UPDATE_FIELD     30015
#define KWVAPORA_EX509_V_ERROR_IN_CRL_NEXT_UPDATE_FIELD     30016
#define KWVAPORA_EX509_V_OUT_OF_MEM                         30017
#define KWVAPORA_EX509_V_DEPTH_ZERO_SELF_SIGNED_CERT        30018
#define KWVAPORA_EX509_V_SELF_SIGNED_CERT_IN_CHAIN          30019
#define KWVAPORA_EX509_V_UNABLE_TO_GET_ISSUER_CERT_LOCALLY  30020
#define KWVAPORA_EX509_V_UNABLE_TO_VERIFY_LEAF_SIGNATURE    30021
#define KWVAPORA_EX509_V_CERT_CHAIN_TOO_LONG                30022
#define KWVAPORA_EX509_V_CERT_REVOKED                       30023
#define KWVAPORA_EX509_V_INVALID_CA                         30024
#define KWVAPORA_EX509_V_PATH_LENGTH_EXCEEDED               30025
#define KWVAPORA_EX509_V_INVALID_PURPOSE                    30026
#define KWVAPORA_EX509_V_CERT_UNTRUSTED                     30027
#define KWVAPORA_EX509_V_CERT_REJECTED                      30028
#define KWVAPORA_EX509_V_SUBJECT_ISSUER_MISMATCH            30029
#define KWVAPORA_EX509_V_AKID_SKID_MISMATCH                 30030
#define KWVAPORA_EX509_V_AKID_ISSUER_SERIAL_MISMATCH        30031
#define KWVAPORA_EX509_V_KEYUSAGE_NO_CERTSIGN               30032
#define KWVAPORA_EX509_V_UNABLE_TO_GET_CRL_ISSUER           30033
#define KWVAPORA_EX509_V_UNHANDLED_CRITICAL_EXTENSION       30034
#define KWVAPORA_EX509_V_KEYUSAGE_NO_CRL_SIGN               30035
#define KWVAPORA_EX509_V_UNHANDLED_CRITICAL_CRL_EXTENSION   30036
#define KWVAPORA_EX509_V_INVALID_NON_CA                     30037
#define KWVAPORA_EX509_V_PROXY_PATH_LENGTH_EXCEEDED         30038
#define KWVAPORA_EX509_V_KEYUSAGE_NO_DIGITAL_SIGNATURE      30039
#define KWVAPORA_EX509_V_PROXY_CERTIFICATES_NOT_ALLOWED     30040
#define KWVAPORA_EX509_V_INVALID_EXTENSION                  30041
#define KWVAPORA_EX509_V_INVALID_POLICY_EXTENSION           30042
#define KWVAPORA_EX509_V_NO_EXPLICIT_POLICY                 30043
#define KWVAPORA_EX509_V_DIFFERENT_CRL_SCOPE                30044
#define KWVAPORA_EX509_V_UNSUPPORTED_EXTENSION_FEATURE      30045
#define KWVAPORA_EX509_V_UNNESTED_RESOURCE                  30046
#define KWVAPORA_EX509_V_PERMITTED_VIOLATION                30047
#define KWVAPORA_EX509_V_EXCLUDED_VIOLATION                 30048
#define KWVAPORA_EX509_V_SUBTREE_MINMAX                     30049
#define KWVAPORA_EX509_V_APPLICATION_VERIFICATION           30050
#define KWVAPORA_EX509_V_UNSUPPORTED_CONSTRAINT_TYPE        30051
#define KWVAPORA_EX509_V_UNSUPPORTED_CONSTRAINT_SYNTAX      30052
#define KWVAPORA_EX509_V_UNSUPPORTED_NAME_SYNTAX            30053
#define KWVAPORA_EX509_V_CRL_PATH_VALIDATION_ERROR          30054

#ifdef __cplusplus
}
#endif

#endif /* KWVAPORA_H */
