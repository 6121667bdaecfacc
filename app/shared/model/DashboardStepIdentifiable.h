#pragma once

#include "shared/model/RawValueEnum.h"

// The contract of the dashboard's step enumerations (the areas and the three
// sub-step lists): all cases in declaration order, a raw text equal to the case
// name with construction from it, and that text as their stored form.
template <typename E>
concept DashboardStepIdentifiable = RawValueEnum<E>;
