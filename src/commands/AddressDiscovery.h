#pragma once
// Which bus addresses answer: the configuration read (RDCFG, the window's
// own addressed string) at each address 0x80..0x8F, up to three attempts
// each, beside the window's routines (commands/ConfigAt). The replies go to
// the caller only: no reply buffer of the window, no board record and no
// control changes, so a discovery never disturbs what the window shows or
// has selected.

#include <vector>

#include "commands/ConfigAt.h"

namespace kestrav::commands {

// Valid: a whole reply whose PEC matches its bytes. Garbled: replies, none
// with a valid PEC, not all 0xFF; most likely two chips on one address
// driving MISO at once. Silent: nothing but 0xFF, or nothing at all; no
// chip at this address.
using AddressAnswer = ConfigAtReading::Kind;

struct AddressFinding {
  int address = 0;  // 0x80..0x8F
  AddressAnswer answer = AddressAnswer::Silent;
  int attempts = 0;  // reads made, 1..kDiscoveryAttempts
  state::ConfigBytes registers{};  // CFGR0..CFGR5 of a valid reply
};

inline constexpr int kDiscoveryAttempts = 3;

// Every address 0x80..0x8F (state::kLowestAddress..kHighestAddress) in
// order. An address stops being read at its first valid reply; a garbled
// attempt is not undone by silent ones.
std::vector<AddressFinding> discoverAddresses(context::Monitor& m);

// The addresses that answered with a valid PEC, in order.
std::vector<int> validAddresses(const std::vector<AddressFinding>& findings);

}  // namespace kestrav::commands
