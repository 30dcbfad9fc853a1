#pragma once
// Every discharge switch this program may have closed, opened again and
// checked: the one safety step that alarms, balancing, a client's
// "discharge off" and the programs' ends share.
//
// To each address written this run (or every address 0x80..0x8F when
// asked), an addressed WRCFG of the bytes that chip was last written with
// every DCC bit cleared, then its configuration read back and compared,
// a few attempts each. An address never written is read first, so that its
// other settings are written back as the chip holds them. Nothing of the
// window changes: no selected board, no box, no display.

#include <optional>
#include <string>
#include <vector>

#include "commands/ConfigAt.h"
#include "context/Monitor.h"
#include "state/Result.h"

namespace kestrav::commands {

inline constexpr int kDischargeOffAttempts = 3;

enum class DischargeOffVerdict {
  Verified,     // the chip read back what was written: no discharge switch is on
  NotVerified,  // it answered, but never with exactly what was written
  Unreachable,  // nothing came back with a valid PEC (all 0xFF, garbled or silent)
};

struct DischargeOffBoard {
  int address = 0;
  DischargeOffVerdict verdict = DischargeOffVerdict::Unreachable;
  state::ConfigBytes written{};               // what was sent (DCC cleared)
  std::optional<state::ConfigBytes> readBack;  // the last valid read-back, if any
  int attempts = 0;
};

struct DischargeOffReport {
  std::vector<DischargeOffBoard> boards;  // by address, lowest first
  bool allVerified() const;
};

// Stops early (boards not reached are Unreachable) when the bridge is lost.
DischargeOffReport dischargeOff(context::Monitor& m, bool everyAddress);

// The programs' ends: the switches opened through dischargeOff when a
// controller of this program closed any of its own accord
// (state::WrittenConfigs::noteClosedOnItsOwn). Nothing is sent otherwise.
// Done when nothing was needed or every board was verified; NotTaken with
// the text for the program's last lines when a board was not.
Done openSwitchesAtEnd(context::Monitor& m);

// "0x81 verified, 0x82 not verified, 0x83 unreachable".
std::string describe(const DischargeOffReport& r);

}  // namespace kestrav::commands
