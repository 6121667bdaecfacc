/*
 * Reports a draft's area by which alternative the variant holds, security being the remaining
 * case.
 */
#include "shared/model/FixPayloadDraft.h"

DashboardMainStep FixPayloadDraft::step() const
{
    if (cleanup())
        return DashboardMainStep::cleanup;
    if (performance())
        return DashboardMainStep::performance;
    return DashboardMainStep::security;
}
