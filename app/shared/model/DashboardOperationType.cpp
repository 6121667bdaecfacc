/*
 * Defines the JSON coding declared for the scan and fix operation types.
 */
#include "shared/model/DashboardOperationType.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(DashboardOperationType)
