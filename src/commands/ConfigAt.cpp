/*
 * Writes or reads the configuration of one chip by its bus address, and judges a raw RDCFG reply.
 * judgeConfigReply decodes six register bytes and the PEC from the hex pairs after the
 * four-character echo, then classifies the reply. readConfigAt sends the read through the link's
 * readAside. writeConfigAt and recordWindowWrite keep writtenConfigs in step with what was sent.
 */
#include "commands/ConfigAt.h"

#include "link/CommandStrings.h"
#include "link/Crc8.h"
#include "state/HexText.h"

namespace kestrav::commands {

namespace {
constexpr std::size_t kFirstRegisterChar = 4;  // characters 0..3 echo address and command
constexpr int kWrcfg = state::index(state::Broadcastable::WRCFG);

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte whose two characters start at `at`, or -1 unless both are there
// and both are hex digits.
int strictByte(std::string_view reply, std::size_t at) {
  // Both characters must have arrived; a lone last character is not a byte.
  if (at + 1 >= reply.size()) return -1;
  const int hi = hexDigit(reply[at]), lo = hexDigit(reply[at + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

state::ConfigBytes preparedBytes(const state::BoardRecord& r) {
  state::ConfigBytes b{};
  // Each prepared CFGRset text is read by its leading hex value, cut to one byte.
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(state::leadingHexValue(r.CFGRset[k]));
  return b;
}
}  // namespace

void writeConfigAt(context::Monitor& m, int address, const state::ConfigBytes& bytes) {
  m.link.send(link::writeConfigStringAt(state::hexByte(address), bytes));
  m.writtenConfigs.record(address, bytes, false);
}

ConfigAtReading judgeConfigReply(std::string_view reply) {
  ConfigAtReading r;
  bool whole = true, driven = false;
  // k runs 0..6 inclusive: k below 6 fills a register and k equal to 6 is the PEC. Register 0
  // starts at character 4 and the PEC at character 16.
  for (std::size_t k = 0; k <= r.bytes.size(); ++k) {  // the six registers, then the PEC
    const std::size_t at = kFirstRegisterChar + 2 * k;
    if (at >= reply.size()) {  // did not arrive: says nothing
      whole = false;
      continue;
    }
    // Anything that arrived but FF was driven by somebody (stray characters too).
    const int b = strictByte(reply, at);
    // A stray pair gives -1, which counts as driven and also breaks wholeness. Only a pair reading
    // exactly FF leaves driven false.
    if (b != 0xFF) driven = true;
    if (b < 0) whole = false;
    // A bad pair is stored as 0 so the CRC can still run over six bytes. whole is already false,
    // so such a reply can never be Valid.
    const auto value = static_cast<std::uint8_t>(b < 0 ? 0 : b);
    if (k < r.bytes.size()) r.bytes[k] = value;
    else r.received = value;
  }
  r.computed = link::crc8(r.bytes.data(), r.bytes.size());
  if (!driven) r.kind = ConfigAtReading::Kind::Silent;
  else if (whole && r.received == r.computed) r.kind = ConfigAtReading::Kind::Valid;
  else r.kind = ConfigAtReading::Kind::Garbled;
  return r;
}

ConfigAtReading readConfigAt(context::Monitor& m, int address) {
  constexpr state::ReadCommand c = state::ReadCommand::RDCFG;
  return judgeConfigReply(m.link.readAside(c, link::readCommandStringAt(state::hexByte(address), c)));
}

void recordWindowWrite(context::Monitor& m) {
  const state::BoardStack& s = m.stack;
  const state::BoardRecord& selected = s.board[s.BRDnumber];
  const state::ConfigBytes bytes = preparedBytes(selected);
  // When the selected board has its WRCFG broadcast box ticked, the same bytes are recorded for
  // boards 0 through CARDSTACK inclusive, each at its own address.
  if (selected.BCASTflag[kWrcfg] == 1) {
    for (int b = 0; b <= s.CARDSTACK; ++b)
      m.writtenConfigs.record(state::leadingHexValue(s.board[b].BRDaddress), bytes, true);
  } else {
    m.writtenConfigs.record(state::leadingHexValue(selected.BRDaddress), bytes, true);
  }
}

}  // namespace kestrav::commands
