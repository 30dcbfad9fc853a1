#include "commands/ConfigAt.h"

#include "link/CommandStrings.h"
#include "link/Crc8.h"
#include "link/ReplyBytes.h"
#include "state/HexText.h"

namespace kestrav::commands {

namespace {
constexpr std::size_t kFirstRegisterChar = 4;  // characters 0..3 echo address and command
constexpr int kWrcfg = state::index(state::Broadcastable::WRCFG);

state::ConfigBytes preparedBytes(const state::BoardRecord& r) {
  state::ConfigBytes b{};
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(state::leadingHexValue(r.CFGRset[k]));
  return b;
}
}  // namespace

void writeConfigAt(context::Monitor& m, int address, const state::ConfigBytes& bytes) {
  m.link.send(link::writeConfigStringAt(state::hexByte(address), bytes));
  m.writtenConfigs.record(address, bytes, false);
}

ConfigAtReading readConfigAt(context::Monitor& m, int address) {
  constexpr state::ReadCommand c = state::ReadCommand::RDCFG;
  const std::size_t got = m.link.read(c, link::readCommandStringAt(state::hexByte(address), c));
  const std::string& reply = m.link.reply(c);
  ConfigAtReading r;
  bool allOnes = true;
  std::size_t pos = kFirstRegisterChar;
  for (std::size_t k = 0; k < r.bytes.size(); ++k, pos += 2) {
    r.bytes[k] = link::pairValue(reply, pos);
    allOnes = allOnes && r.bytes[k] == 0xFF;
  }
  r.received = link::pairValue(reply, pos);
  r.computed = link::crc8(r.bytes.data(), r.bytes.size());
  const bool whole = got >= link::replyLength(c);
  if (got == 0 || (whole && allOnes && r.received == 0xFF)) {
    r.kind = ConfigAtReading::Kind::Silent;
  } else {
    r.kind = whole && r.received == r.computed ? ConfigAtReading::Kind::Valid : ConfigAtReading::Kind::Garbled;
  }
  return r;
}

void recordWindowWrite(context::Monitor& m) {
  const state::BoardStack& s = m.stack;
  const state::BoardRecord& selected = s.board[s.BRDnumber];
  const state::ConfigBytes bytes = preparedBytes(selected);
  if (selected.BCASTflag[kWrcfg] == 1) {
    for (int b = 0; b <= s.CARDSTACK; ++b)
      m.writtenConfigs.record(state::leadingHexValue(s.board[b].BRDaddress), bytes, true);
  } else {
    m.writtenConfigs.record(state::leadingHexValue(selected.BRDaddress), bytes, true);
  }
}

}  // namespace kestrav::commands
