/*
 * Defines StartupSource's JSON coding: each case is written and read as its exact raw name.
 */
#include "shared/model/StartupSource.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(StartupSource)
