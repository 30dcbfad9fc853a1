#pragma once
// Which bus addresses answer: the configuration read (RDCFG, the window's
// own addressed string) at each address 0x80..0x8F, up to three attempts
// each, run at link level. The replies go to the caller only: no reply
// buffer of the window, no board record and no control changes, so a
// discovery never disturbs what the window shows or has selected.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "link/BridgeLink.h"

namespace kestrav::commands {

enum class AddressAnswer {
  Valid,    // a whole reply whose PEC matches its register bytes
  Garbled,  // replies, none with a valid PEC, not all 0xFF: most likely two
            // chips on one address driving MISO at once
  Silent,   // nothing but 0xFF, or nothing at all: no chip at this address
};

struct AddressFinding {
  int address = 0;  // 0x80..0x8F
  AddressAnswer answer = AddressAnswer::Silent;
  int attempts = 0;  // reads made, 1..kDiscoveryAttempts
  std::array<std::uint8_t, 6> registers{};  // CFGR0..CFGR5 of a valid reply
};

inline constexpr int kDiscoveryAttempts = 3;
inline constexpr int kLowestAddress = 0x80, kHighestAddress = 0x8F;

// What one RDCFG reply (the characters that arrived) says of its address.
AddressAnswer judgeConfigReply(std::string_view reply);

// Every address 0x80..0x8F in order. An address stops being read at its
// first valid reply.
std::vector<AddressFinding> discoverAddresses(link::BridgeLink& link);

// The addresses that answered with a valid PEC, in order.
std::vector<int> validAddresses(const std::vector<AddressFinding>& findings);

}  // namespace kestrav::commands
