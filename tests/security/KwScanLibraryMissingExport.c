/* An engine library that stops short of the full interface: it exports the
 * first four functions only, so binding must fail at the fifth. */
#include "kwsdk/KwSdk.h"

__attribute__((visibility("default"))) int32_t ThreatScanner_InitializeEx(const char* d, char* e, KwInitializeParams* p)
{
    (void)d;
    (void)e;
    (void)p;
    return 0;
}
__attribute__((visibility("default"))) int32_t ThreatScanner_Uninitialize(void) { return 0; }
__attribute__((visibility("default"))) int32_t ThreatScanner_CreateInstance(KwScannerInstance** i)
{
    (void)i;
    return 0;
}
__attribute__((visibility("default"))) int32_t ThreatScanner_DestroyInstance(KwScannerInstance* i)
{
    (void)i;
    return 0;
}
