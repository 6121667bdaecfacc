#include "unix/unix_error.h"

#include <cerrno>
#include <cstring>

#include "kwvc_error.h"
#include "unix/kwvc_log.h"

int map_system_error(int system_error, int default_code)
{
    switch (system_error) {
    case EPERM: return 1;
    case ENOENT: return 2;
    case ESRCH: return 3;
    case EINTR: return 4;
    case EIO: return 5;
    case E2BIG: return 7;
    case EBADF: return 9;
    case EAGAIN: return 11;
    case ENOMEM: return 12;
    case EACCES: return 13;
    case EFAULT: return 14;
    case EBUSY: return 16;
    case EEXIST: return 17;
    case EINVAL: return 22;
    case EMFILE: return 24;
    case ENOSPC: return 28;
    case EINPROGRESS: return 115;
    case EALREADY: return 114;
    case ENOTSOCK: return 88;
    case EDESTADDRREQ: return 89;
    case EMSGSIZE: return 90;
    case EADDRINUSE: return 98;
    case ENETDOWN: return 100;
    case ENETUNREACH: return 101;
    case ENETRESET: return 102;
    case ECONNABORTED: return 103;
    case ECONNRESET: return 104;
    case ENOBUFS: return 105;
    case EISCONN: return 106;
    case ENOTCONN: return 107;
    case ESHUTDOWN: return 108;
    case ETIMEDOUT: return 110;
    case ECONNREFUSED: return 111;
    case EHOSTDOWN: return 112;
    case EHOSTUNREACH: return 113;
    case ENOTEMPTY: return 39;
    case ENOSYS: return 38;
    case EOVERFLOW: return 75;
    case ECANCELED: return 125;
    case ENODATA: return 61;
    case EPROTO: return 71;
    case EOPNOTSUPP: return 95;
    default: break;
    }
    char text[128];
    const char *platform_text = strerror_r(system_error, text, sizeof text);
    KWVC_ERR("unmapped error code %u (%s) defaults to %u (%s)\n", (unsigned)system_error, platform_text,
             (unsigned)default_code, kwvc_strerror(default_code));
    return default_code;
}
