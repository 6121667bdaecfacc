/*
 * Defines, through the shared macro, the JSON coding declared for the cleanup categories.
 */
#include "shared/model/CleanupUiSubStepId.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(CleanupUiSubStepId)
