/*
 * Reads a board's configuration register with PEC checking and stores each byte as two hex digits
 * in that board's CFGRread. It then derives every board's under- and over-voltage threshold texts
 * from those bytes. Compare_CFGR marks in red each prepared byte that differs from the byte read.
 */
#include "commands/ReadConfig.h"

#include "commands/PecVerification.h"
#include "display/ReadingDisplays.h"
#include "link/CommandStrings.h"
#include "link/ReplyBytes.h"
#include "state/ChipFacts.h"
#include "state/ConfigBits.h"
#include "state/HexText.h"

namespace kestrav::commands {

namespace {
std::string thresholdText(const std::string& registerText) {
  // Gives the register's threshold in volts with three decimals and a trailing blank.
  return state::fixed(state::thresholdVolts(state::leadingHexValue(registerText)), 3) + "V ";
}
}  // namespace

void RDCFG_ADDRESSABLE_PEC(context::Monitor& m) {
  if (!readVerified(m, state::ReadCommand::RDCFG)) return;
  state::BoardStack& s = m.stack;
  state::BoardRecord& target = s.board[link::readTargetBoard(s)];
  const std::string& reply = m.link.reply(state::ReadCommand::RDCFG);
  for (std::size_t k = 0; k < target.CFGRread.size(); ++k)
    target.CFGRread[k] = state::hexByte(link::pairValue(reply, 4 + 2 * k));
  s.RDCFGflag = 1;
  display::DISPLAY_RDCFG(m);
  // The threshold texts are rebuilt for every board up to CARDSTACK, not just the board that was
  // read.
  READ_VUV_VOV(m);
}

void READ_VUV_VOV(context::Monitor& m) {
  state::BoardStack& s = m.stack;
  for (int b = 0; b <= s.CARDSTACK; ++b) {
    s.board[b].VUVread = thresholdText(s.board[b].CFGRread[state::kVuvRegister]);
    s.board[b].VOVread = thresholdText(s.board[b].CFGRread[state::kVovRegister]);
  }
}

void Compare_CFGR(context::Monitor& m) {
  const state::BoardRecord& b = m.stack.board[m.stack.BRDnumber];
  // Compared as numbers, so "0" prepared equals "00" read; never-read bytes count as 00.
  for (std::size_t k = 0; k < b.CFGRset.size(); ++k) {
    const bool differs = state::leadingHexValue(b.CFGRset[k]) != state::leadingHexValue(b.CFGRread[k]);
    m.ui.Text5[k].setBackColor(differs ? context::kRed : context::kWindowBackground);
  }
}

}  // namespace kestrav::commands
