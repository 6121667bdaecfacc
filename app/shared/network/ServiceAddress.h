#pragma once

#include <QString>

#include <optional>

// Service addresses (accounts, sign-in, analytics, update feed) must be
// https; plain http is allowed only to the loopback addresses 127.0.0.1 and
// ::1, where the tests run their servers.
namespace serviceaddress {

// Why `value` is refused as a service address, or nothing when it is usable.
std::optional<QString> problemWith(const QString& value);

} // namespace serviceaddress
