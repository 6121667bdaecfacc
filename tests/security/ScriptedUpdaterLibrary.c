/* A definitions updater that sends a fixed script of events, including the
 * odd ones a real feed rarely produces, and writes what the callback answered
 * to the file named by SCRIPTED_UPDATER_LOG ("event result" per line; the
 * call without a context is written as event -1). */
#include "kwsdk/KwSdk.h"

#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

struct KWUpdSdk {
    KWUpdEventCallback callback;
    void* context;
};

static struct KWUpdSdk theUpdater;

EXPORT KWUpdSdk* KWUpdSdkCreate(void) { return &theUpdater; }
EXPORT void KWUpdSdkDestroy(KWUpdSdk* updater) { (void)updater; }

EXPORT int32_t KWUpdSdkSetOption(KWUpdSdk* updater, int32_t option, const void* value)
{
    if (option == KW_UPD_CALLBACK)
        updater->callback = (KWUpdEventCallback)value;
    else if (option == KW_UPD_CALLBACK_CTX)
        updater->context = (void*)value;
    return 0;
}

EXPORT int32_t KWUpdSdkPerformUpdate(KWUpdSdk* updater)
{
    FILE* log = fopen(getenv("SCRIPTED_UPDATER_LOG"), "w");
    if (!log)
        return 99;
    char empty[] = "";
    char name[] = "main.kwdb";
    int32_t noFiles = -1;
    struct {
        int32_t event;
        void* data;
    } script[] = {
        {0, NULL}, {40, empty}, {40, NULL}, {40, name}, {42, NULL}, {80, NULL},
        {81, NULL}, {82, NULL}, {83, NULL}, {90, &noFiles},
    };
    for (size_t i = 0; i < sizeof script / sizeof script[0]; ++i)
        fprintf(log, "%d %d\n", script[i].event, updater->callback(script[i].event, script[i].data, updater->context));
    fprintf(log, "-1 %d\n", updater->callback(0, NULL, NULL));
    fclose(log);
    return 0;
}

EXPORT int32_t KWUpdSdkPerformInstall(KWUpdSdk* updater)
{
    (void)updater;
    FILE* log = fopen(getenv("SCRIPTED_UPDATER_LOG"), "a");
    if (log) {
        fputs("install\n", log);
        fclose(log);
    }
    return 0;
}
