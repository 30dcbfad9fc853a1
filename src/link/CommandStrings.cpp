/*
 * Builds the ASCII frames the bridge takes, either from the board stack's selected or reading
 * board or from an explicit chip address. Command codes and register counts come from small tables
 * indexed by each enum's position through state::index. Each board's BCASTflag entry for a command
 * picks between a broadcast frame and one that names the board's address.
 */
#include "link/CommandStrings.h"

#include "state/HexText.h"

namespace kestrav::link {

using state::hexByte;
using state::index;

int commandCode(ReadCommand c) {
  constexpr int kCodes[] = {0x02, 0x04, 0x06, 0x08};
  // The table must follow the enum's order (RDCFG, RDCV, RDFLG, RDTMP), since index() picks the
  // entry.
  return kCodes[index(c)];
}

int commandCode(Broadcastable c) {
  constexpr int kCodes[] = {0x40, 0x50, 0x10, 0x20, 0x30, 0x01};
  return kCodes[index(c)];
}

int registerCount(ReadCommand c) {
  constexpr int kCounts[] = {6, 18, 3, 5};
  return kCounts[index(c)];
}

int readTargetBoard(const BoardStack& s) { return s.OnOff == 1 ? s.BRDread : s.BRDnumber; }

std::string readCommandString(const BoardStack& s, ReadCommand c) {
  return readCommandStringAt(s.board[readTargetBoard(s)].BRDaddress, c);
}

std::string readCommandStringAt(const std::string& address, ReadCommand c) {
  std::string out = "MSxT" + address + "T" + hexByte(commandCode(c));
  // For RDCFG at address "81": six registers plus PEC gives seven 'R', so "MSxT81T02RRRRRRRX".
  out.append(registerCount(c) + 1, 'R');  // register bytes plus the chip's PEC
  out += 'X';
  return out;
}

namespace {
std::string writeConfigFrame(const std::string& head, const std::array<std::string, 6>& registers) {
  // An empty head gives the broadcast "MSxT01S..X"; "T81" gives "MSxT81T01S..X".
  std::string out = "MSx" + head + "T01";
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
  // An addressed STCVAD to board "81" reads "MSxS81S10X".
  return b.BCASTflag[index(c)] == 1 ? broadcastStartString(c) : "MSxS" + b.BRDaddress + "S" + hexByte(commandCode(c)) + "X";
}

std::string broadcastStartString(Broadcastable c) { return "MSxS" + hexByte(commandCode(c)) + "X"; }

}  // namespace kestrav::link
