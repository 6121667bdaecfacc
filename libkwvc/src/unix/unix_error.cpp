/*
 * Translates a platform errno value through a switch into the library's code of the same name. A
 * value without a case returns the caller's default instead, and one error line is logged naming
 * both codes and their texts.
 */
#include "unix/unix_error.h"

#include <cerrno>
#include <cstring>

#include "kwvc_error.h"
#include "unix/kwvc_log.h"

int map_system_error(int system_error, int default_code)
{
    // Zero has no case, so 0 also falls through to the default and is logged.
    switch (system_error) {
    case EPERM: return KWVAPORA_EPERM;
    case ENOENT: return KWVAPORA_ENOENT;
    case ESRCH: return KWVAPORA_ESRCH;
    case EINTR: return KWVAPORA_EINTR;
    case EIO: return KWVAPORA_EIO;
    case E2BIG: return KWVAPORA_E2BIG;
    case EBADF: return KWVAPORA_EBADF;
    case EAGAIN: return KWVAPORA_EAGAIN;
    case ENOMEM: return KWVAPORA_ENOMEM;
    case EACCES: return KWVAPORA_EACCES;
    case EFAULT: return KWVAPORA_EFAULT;
    case EBUSY: return KWVAPORA_EBUSY;
    case EEXIST: return KWVAPORA_EEXIST;
    case EINVAL: return KWVAPORA_EINVAL;
    case EMFILE: return KWVAPORA_EMFILE;
    case ENOSPC: return KWVAPORA_ENOSPC;
    case EINPROGRESS: return KWVAPORA_EINPROGRESS;
    case EALREADY: return KWVAPORA_EALREADY;
    case ENOTSOCK: return KWVAPORA_ENOTSOCK;
    case EDESTADDRREQ: return KWVAPORA_EDESTADDRREQ;
    case EMSGSIZE: return KWVAPORA_EMSGSIZE;
    case EADDRINUSE: return KWVAPORA_EADDRINUSE;
    case ENETDOWN: return KWVAPORA_ENETDOWN;
    case ENETUNREACH: return KWVAPORA_ENETUNREACH;
    case ENETRESET: return KWVAPORA_ENETRESET;
    case ECONNABORTED: return KWVAPORA_ECONNABORTED;
    case ECONNRESET: return KWVAPORA_ECONNRESET;
    case ENOBUFS: return KWVAPORA_ENOBUFS;
    case EISCONN: return KWVAPORA_EISCONN;
    case ENOTCONN: return KWVAPORA_ENOTCONN;
    case ESHUTDOWN: return KWVAPORA_ESHUTDOWN;
    case ETIMEDOUT: return KWVAPORA_ETIMEDOUT;
    case ECONNREFUSED: return KWVAPORA_ECONNREFUSED;
    case EHOSTDOWN: return KWVAPORA_EHOSTDOWN;
    case EHOSTUNREACH: return KWVAPORA_EHOSTUNREACH;
    case ENOTEMPTY: return KWVAPORA_ENOTEMPTY;
    case ENOSYS: return KWVAPORA_ENOSYS;
    case EOVERFLOW: return KWVAPORA_EOVERFLOW;
    case ECANCELED: return KWVAPORA_ECANCELED;
    case ENODATA: return KWVAPORA_ENODATA;
    case EPROTO: return KWVAPORA_EPROTO;
    case EOPNOTSUPP: return KWVAPORA_EOPNOTSUPP;
    default: break;
    }
    char text[128];
    // The result is kept as a pointer, which makes this the GNU strerror_r; it may return a static
    // string rather than fill text, so the returned pointer is what gets logged.
    const char *platform_text = strerror_r(system_error, text, sizeof text);
    // Both codes are printed as unsigned, so a negative input shows as a large number.
    KWVC_ERR("unmapped error code %u (%s) defaults to %u (%s)\n", (unsigned)system_error, platform_text,
             (unsigned)default_code, kwvc_strerror(default_code));
    return default_code;
}
