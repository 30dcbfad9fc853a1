#include "link/CommandStrings.h"

#include "state/HexText.h"

namespace kestrav::link {

using state::hexByte;
using state::index;

int readTargetBoard(const BoardStack& s) { return s.OnOff == 1 ? s.BRDread : s.BRDnumber; }

std::string readCommandString(const BoardStack& s, ReadCommand c) {
  return readCommandStringAt(s.board[readTargetBoard(s)].BRDaddress, c);
}

std::string readCommandStringAt(const std::string& address, ReadCommand c) {
  std::string out = "MSxT" + address + "T" + hexByte(commandCode(c));
  out.append(registerCount(c) + 1, 'R');  // register bytes plus the chip's PEC
  out += 'X';
  return out;
}

namespace {
std::string writeConfigFrame(const std::string& head, const std::array<std::string, 6>& registers) {
  std::string out = "MSx" + head + "T" + hexByte(commandCode(Broadcastable::WRCFG));
  for (const std::string& reg : registers) out += "S" + reg;
  out += 'X';
  return out;
}
}  // namespace

std::string writeConfigString(const BoardStack& s) {
  const state::BoardRecord& b = s.board[s.BRDnumber];
  const bool broadcast = b.BCASTflag[index(Broadcastable::WRCFG)] == 1;
  return writeConfigFrame(broadcast ? "" : "T" + b.BRDaddress, b.CFGRset);
}

std::string writeConfigStringAt(const std::string& address, const std::array<std::uint8_t, 6>& bytes) {
  std::array<std::string, 6> registers;
  for (std::size_t k = 0; k < bytes.size(); ++k) registers[k] = hexByte(bytes[k]);
  return writeConfigFrame("T" + address, registers);
}

std::string startCommandString(const BoardStack& s, Broadcastable c) {
  const state::BoardRecord& b = s.board[s.BRDnumber];
  return b.BCASTflag[index(c)] == 1 ? broadcastStartString(c) : "MSxS" + b.BRDaddress + "S" + hexByte(commandCode(c)) + "X";
}

std::string broadcastStartString(Broadcastable c) { return "MSxS" + hexByte(commandCode(c)) + "X"; }

}  // namespace kestrav::link
