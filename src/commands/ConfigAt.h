#pragma once
// The configuration of one chip by its bus address, beside the window's
// WRITE CONFIG and READ CONFIG: nothing of the window is read or changed
// (no selected board, no broadcast box, no display), so a client, a
// controller or a safety step can write and check a chip while the
// operator's window stays as the operator left it.

#include <optional>
#include <string_view>

#include "context/Monitor.h"
#include "state/WrittenConfigs.h"

namespace kestrav::commands {

// Sends `bytes` to the chip at `address` alone ("MSxT" a "T01S" c0 ... "X")
// and records them as written there.
void writeConfigAt(context::Monitor& m, int address, const state::ConfigBytes& bytes);

struct ConfigAtReading {
  enum class Kind {
    Valid,    // a whole reply whose PEC matches its bytes
    Garbled,  // something answered, but not a whole reply with a matching PEC
    Silent,   // nothing but 0xFF (nobody drives the bus at that address) or no reply
  } kind = Kind::Silent;
  state::ConfigBytes bytes{};
  int received = 0, computed = 0;  // the reply's PEC and the one computed over its bytes
};

// What one RDCFG reply (the characters that arrived) says of its chip.
// Strict where the window's cutting is lenient (a missing or stray
// character reads as 0 there): only two hex digits are a byte, so an empty
// or stray reply never passes for a chip of all-zero registers and PEC.
ConfigAtReading judgeConfigReply(std::string_view reply);

// One RDCFG of the chip at `address`, checked against its PEC; no retry.
// The reply is the caller's alone: the window's RDCFG reply buffer keeps
// what the window's own reads left in it.
ConfigAtReading readConfigAt(context::Monitor& m, int address);

// Where the window's own WRITE CONFIG records what it sent: addressed, the
// selected board's address; broadcast, every board of the stack.
void recordWindowWrite(context::Monitor& m);

}  // namespace kestrav::commands
