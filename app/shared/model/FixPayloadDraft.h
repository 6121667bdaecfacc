#pragma once

#include "shared/model/CleanupFixPayload.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/PerformanceFixPayload.h"
#include "shared/model/SecurityFixPayload.h"

#include <variant>

// One area's fix payload as the engines keep it between a scan and its fix.
// Copied by value; neither compared nor stored.
class FixPayloadDraft {
public:
    FixPayloadDraft(CleanupFixPayload payload) : m_payload(std::move(payload)) {}
    FixPayloadDraft(PerformanceFixPayload payload) : m_payload(std::move(payload)) {}
    FixPayloadDraft(SecurityFixPayload payload) : m_payload(std::move(payload)) {}

    // The area whose payload this is.
    DashboardMainStep step() const;

    // The payload when it is of that area, else nothing.
    const CleanupFixPayload* cleanup() const { return std::get_if<CleanupFixPayload>(&m_payload); }
    const PerformanceFixPayload* performance() const { return std::get_if<PerformanceFixPayload>(&m_payload); }
    const SecurityFixPayload* security() const { return std::get_if<SecurityFixPayload>(&m_payload); }

    const std::variant<CleanupFixPayload, PerformanceFixPayload, SecurityFixPayload>& payload() const
    {
        return m_payload;
    }

private:
    std::variant<CleanupFixPayload, PerformanceFixPayload, SecurityFixPayload> m_payload;
};
