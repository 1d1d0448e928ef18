#pragma once
// The real program over a fixture front-end. Its IPC handler is the host's dispatcher plus
// "e2e_report": a JSON payload is appended as one line to $PARCHMINT_E2E_REPORT, a byte payload
// is answered with its length and FNV-1a hash so the page can check what arrived.

#include <cstdint>
#include <span>

namespace e2e {

int run_fixture_program(std::span<const std::uint8_t> blob);

}  // namespace e2e
