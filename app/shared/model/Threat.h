#pragma once

#include "shared/model/Date.h"
#include "shared/model/ThreatState.h"

#include <QString>
#include <QUuid>

#include <vector>

// One detected or quarantined item as the screens show it. Identity is `id`:
// a threat whose state changed is a different value with the same identity.
// Never stored or sent, so it has no coding.
struct Threat {
    QUuid id;
    QString name;
    QString path;
    Date dateDetected;
    ThreatState state = ThreatState::new_;

    bool operator==(const Threat&) const = default;
};

// The threats found by the latest security scan, in the engine's order.
struct ThreatsUIModel {
    std::vector<Threat> threats;

    bool operator==(const ThreatsUIModel&) const = default;
};

// The entries of the quarantine store, in the engine's order.
struct QuarantineUIModel {
    std::vector<Threat> threats;

    bool operator==(const QuarantineUIModel&) const = default;
};
