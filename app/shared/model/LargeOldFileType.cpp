/*
 * Gives LargeOldFileType its JSON coding, as the strings "large" and "old".
 */
#include "shared/model/LargeOldFileType.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(LargeOldFileType)
