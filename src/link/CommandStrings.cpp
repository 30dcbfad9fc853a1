#include "link/CommandStrings.h"

#include "state/HexText.h"

namespace kestrav::link {

using state::hexByte;
using state::index;

int readTargetBoard(const BoardStack& s) { return s.OnOff == 1 ? s.BRDread : s.BRDnumber; }

std::string readCommandString(const BoardStack& s, ReadCommand c) {
  std::string out = "MSxT" + s.board[readTargetBoard(s)].BRDaddress + "T" + hexByte(commandCode(c));
  out.append(registerCount(c) + 1, 'R');  // register bytes plus the chip's PEC
  out += 'X';
  return out;
}

std::string writeConfigString(const BoardStack& s) {
  const state::BoardRecord& b = s.board[s.BRDnumber];
  const std::string code = "T" + hexByte(commandCode(Broadcastable::WRCFG));
  std::string out = "MSx";
  if (b.BCASTflag[index(Broadcastable::WRCFG)] == 1)
    out += code;
  else
    out += "T" + b.BRDaddress + code;
  for (const std::string& reg : b.CFGRset) out += "S" + reg;
  out += 'X';
  return out;
}

std::string startCommandString(const BoardStack& s, Broadcastable c) {
  const state::BoardRecord& b = s.board[s.BRDnumber];
  return b.BCASTflag[index(c)] == 1 ? broadcastStartString(c) : "MSxS" + b.BRDaddress + "S" + hexByte(commandCode(c)) + "X";
}

std::string broadcastStartString(Broadcastable c) { return "MSxS" + hexByte(commandCode(c)) + "X"; }

}  // namespace kestrav::link
