/* The public header compiles as plain C and its records keep their layout. */
#include <stddef.h>
#include <string.h>

#include "kwvapora.h"

int kwvc_header_compiles_as_c(void)
{
    kwvapora_request_t request;
    kwvapora_response_t *response = NULL;
    memset(&request, 0, sizeof request);
    request.name = "svc/c";
    request.timeout_ms = KWVAPORA_NO_TIMEOUT;
    /* Checks the request record's fixed layout: the length field must sit at byte offset 24 and
       the whole record must be 32 bytes. */
    if (offsetof(kwvapora_request_t, length) != 24 || sizeof(kwvapora_request_t) != 32)
        return 1;
    /* A null handle must be refused with KWVAPORA_EINVAL; each failed check returns its own code,
       and 0 means every check passed. */
    if (kwvapora_ask(NULL, &request, &response) != KWVAPORA_EINVAL)
        return 2;
    if (strcmp(kwvapora_text(KWVAPORA_EX509_V_CERT_HAS_EXPIRED), "KWVAPORA_EX509_V_CERT_HAS_EXPIRED: certificate has expired") != 0)
        return 4;
    /* Code 0 has its own fixed text, separate from the form that the named error codes use. */
    return strcmp(kwvapora_text(0), "0 == no error") == 0 ? 0 : 3;
}
