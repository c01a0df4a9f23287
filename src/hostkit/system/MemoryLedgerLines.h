#pragma once
// Reading the system's memory figures, shared by the ledger's parts.
#include <cstdint>
#include <string_view>

namespace hostkit::system::ledger {

// "VmRSS:     1234 kB" -> 1234 * 1024; -1 for a line of another key.
std::int64_t kilobytesAfter(std::string_view line, std::string_view key);

}  // namespace hostkit::system::ledger
