/*
 * Defines the JSON coding of StepState from the raw-value table in its header.
 */
#include "shared/model/StepState.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(StepState)
