/*
 * Opens every discharge switch on each board written this run, or on every address, and checks
 * each one by reading it back. dischargeOff picks the addresses and hands each to openAt. openAt
 * starts from the bytes last written there, or else from a valid read. It clears every cell's
 * discharge bit, then writes and reads back until the read equals the write or the attempts run
 * out. Only when every board is Verified is the written-configs record told that the switches were
 * opened.
 */
#include "commands/DischargeOff.h"

#include "state/ConfigBits.h"
#include "state/HexText.h"

namespace kestrav::commands {

namespace {

// Works on a copy and clears only the bit dischargeBit names for each of cells 1 to 12, keeping
// every other bit in the same registers. For example, a byte 0x0F whose bits 0 and 2 are discharge
// bits becomes 0x0A.
state::ConfigBytes withoutDischarge(state::ConfigBytes b) {
  for (int cell = 1; cell <= 12; ++cell) {
    const state::RegisterBit d = state::dischargeBit(cell);
    b[static_cast<std::size_t>(d.reg)] = static_cast<std::uint8_t>(b[static_cast<std::size_t>(d.reg)] & ~(1u << d.bit));
  }
  return b;
}

// What the chip at `address` holds, for an address nobody wrote this run.
std::optional<state::ConfigBytes> readValid(context::Monitor& m, int address) {
  // An invalid reply just uses up an attempt. The loop also stops as soon as the monitor has
  // ended, so it may make no read at all.
  for (int attempt = 0; attempt < kDischargeOffAttempts && !m.ended(); ++attempt) {
    const ConfigAtReading r = readConfigAt(m, address);
    if (r.kind == ConfigAtReading::Kind::Valid) return r.bytes;
  }
  return std::nullopt;
}

DischargeOffBoard openAt(context::Monitor& m, int address) {
  DischargeOffBoard b;
  b.address = address;
  // The last bytes written this run are preferred, so settings other than discharge are sent back
  // exactly as they were written. Only an address with no write on record is read first.
  std::optional<state::ConfigBytes> base = m.writtenConfigs.last(address);
  if (!base) base = readValid(m, address);
  if (!base) return b;  // unreachable: nothing to start from, nothing written
  b.written = withoutDischarge(*base);
  bool answered = false;
  // Each attempt is a write followed by a read. A valid but different reply is kept in readBack
  // and the loop writes again. An invalid one leaves answered unchanged.
  while (b.attempts < kDischargeOffAttempts && !m.ended()) {
    ++b.attempts;
    writeConfigAt(m, address, b.written);
    const ConfigAtReading r = readConfigAt(m, address);
    if (r.kind != ConfigAtReading::Kind::Valid) continue;
    answered = true;
    b.readBack = r.bytes;
    if (r.bytes == b.written) {
      b.verdict = DischargeOffVerdict::Verified;
      return b;
    }
  }
  // answered separates a chip that replied with other bytes from one that never gave a valid
  // reply. This includes the case where m.ended() stopped the loop before any attempt.
  b.verdict = answered ? DischargeOffVerdict::NotVerified : DischargeOffVerdict::Unreachable;
  return b;
}

const char* verdictText(DischargeOffVerdict v) {
  switch (v) {
    case DischargeOffVerdict::Verified: return "verified";
    case DischargeOffVerdict::NotVerified: return "not verified";
    case DischargeOffVerdict::Unreachable: return "unreachable";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

}  // namespace

// An empty board list yields true, so a report with no boards counts as all verified.
bool DischargeOffReport::allVerified() const {
  for (const DischargeOffBoard& b : boards)
    if (b.verdict != DischargeOffVerdict::Verified) return false;
  return true;
}

DischargeOffReport dischargeOff(context::Monitor& m, bool everyAddress) {
  std::vector<int> addresses = m.writtenConfigs.addresses();
  if (everyAddress) {
    addresses.clear();
    // everyAddress replaces the written list with every address from kLowestAddress to
    // kHighestAddress inclusive.
    for (int a = state::kLowestAddress; a <= state::kHighestAddress; ++a) addresses.push_back(a);
  }
  DischargeOffReport report;
  for (int a : addresses) report.boards.push_back(openAt(m, a));
  if (report.allVerified()) m.writtenConfigs.switchesOpened();
  return report;
}

Done openSwitchesAtEnd(context::Monitor& m) {
  // Nothing is sent when no controller closed a switch on its own, or when the monitor has already
  // ended.
  if (!m.writtenConfigs.closedOnItsOwn() || m.ended()) return {};
  const DischargeOffReport r = dischargeOff(m, false);
  if (r.allVerified()) return {};
  return error(Fault::NotTaken, "discharge switches opened: " + describe(r));
}

std::string describe(const DischargeOffReport& r) {
  std::string out;
  for (const DischargeOffBoard& b : r.boards)
    out += (out.empty() ? "0x" : ", 0x") + state::hexByte(b.address) + " " + verdictText(b.verdict);
  // The first entry gets "0x" and later ones ", 0x", giving e.g. "0x81 verified, 0x82
  // unreachable". With no boards the text is "no board written".
  return out.empty() ? "no board written" : out;
}

}  // namespace kestrav::commands
