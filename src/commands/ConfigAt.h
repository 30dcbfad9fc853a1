#pragma once
// The configuration of one chip by its bus address, beside the window's
// WRITE CONFIG and READ CONFIG: nothing of the window is read or changed
// (no selected board, no broadcast box, no display), so a client, a
// controller or a safety step can write and check a chip while the
// operator's window stays as the operator left it.

#include <optional>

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

// One RDCFG of the chip at `address`, checked against its PEC; no retry.
ConfigAtReading readConfigAt(context::Monitor& m, int address);

// Where the window's own WRITE CONFIG records what it sent: addressed, the
// selected board's address; broadcast, every board of the stack.
void recordWindowWrite(context::Monitor& m);

}  // namespace kestrav::commands
