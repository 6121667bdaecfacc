#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>

// The analytics body as the collector has always received it: keys of every
// object in ascending order, two spaces of indentation per level, " : "
// between key and value, "/" written as "\/", other text as UTF-8, and an
// empty object or array still opened on its own line ("{\n\n}").
QByteArray writeAnalyticsJson(const nlohmann::json& value);
