/*
 * Copies readings from m.stack into the main window's controls: cell voltages, flag and
 * configuration registers, temperatures and PEC check lamps. While a cycle runs (OnOff 1), BRDread
 * is the board being read and BRDnumber the selected board. The cell and temperature boxes show
 * only the selected board, and during a cycle the flag boxes follow the board being read.
 */
#include "display/ReadingDisplays.h"

#include "state/HexText.h"

namespace kestrav::display {

namespace {
constexpr std::uint32_t kTemperaturesReadGrey = 0xE0E0E0;
}

void Single_12CELL_Display(Monitor& m) {
  const state::BoardStack& s = m.stack;
  // While a cycle runs, only the pass over the selected board repaints.
  if (!(s.BRDread == s.BRDnumber || s.OnOff != 1)) return;
  // Text1[c - 1] shows cell c, so box 0 holds cell 1.
  for (int c = state::kCellsPerBoard; c >= 1; --c)
    m.ui.Text1[c - 1].setText(state::readingText(s.READINGvolts[state::cellReading(s.BRDnumber, c)]));
}

void UPDATE_RDFLG_Display(Monitor& m) {
  const state::BoardStack& s = m.stack;
  const int b = s.OnOff == 1 ? s.BRDread : s.BRDnumber;
  for (int k = 0; k < 3; ++k) m.ui.Text7[k].setText("  " + s.board[b].FLGRread[k] + "   ");
}

void UPDATE_RDTMP_Display(Monitor& m) {
  const state::BoardStack& s = m.stack;
  if (s.BRDread == s.BRDnumber) {
    const int b = s.BRDnumber;
    // The boxes run ITMP, ETMP1, ETMP2 from top to bottom.
    m.ui.Text6[0].setText(state::readingText(s.READINGvolts[state::temperatureReading(b, 2)]));
    m.ui.Text6[1].setText(state::readingText(s.READINGvolts[state::temperatureReading(b, 0)]));
    m.ui.Text6[2].setText(state::readingText(s.READINGvolts[state::temperatureReading(b, 1)]));
  }
  // The lamps are set on every call, whichever board was read; only the text boxes wait for the
  // selected board.
  for (int i = 0; i < 3; ++i) {
    m.ui.Shape6[i].setFillColor(context::kRed);
    m.ui.Shape7[i].setFillColor(context::kRed);
    m.ui.Shape8[i].setFillColor(kTemperaturesReadGrey);
  }
}

void DISPLAY_RDCFG(Monitor& m) {
  const state::BoardStack& s = m.stack;
  for (int k = 0; k < 6; ++k) {
    // With RDCFGflag 1, the six configuration registers of the selected board are shown padded
    // with blanks, and their background is left as it was.
    if (s.RDCFGflag == 1) {
      m.ui.Text5[k].setText("   " + s.board[s.BRDnumber].CFGRread[k] + "   ");
    } else {
      // Written since the last read: nothing read back is current.
      m.ui.Text5[k].setText("");
      m.ui.Text5[k].setBackColor(context::kWindowBackground);
    }
  }
}

void UPDATE_PEC_Display(Monitor& m) {
  switch (m.stack.PECflag) {
    // Values other than 0 to 4 leave the displays as they are.
    case 0: CLEAR_PEC_DISPLAYS(m); break;
    case 1: m.upper.verifyLocal(m, state::ReadCommand::RDCFG); break;
    case 2: m.upper.verifyLocal(m, state::ReadCommand::RDCV); break;
    case 3: m.upper.verifyLocal(m, state::ReadCommand::RDFLG); break;
    case 4: m.upper.verifyLocal(m, state::ReadCommand::RDTMP); break;
    default: break;
  }
}

void CLEAR_PEC_DISPLAYS(Monitor& m) {
  m.ui.Label8[1].setCaption("");
  m.ui.Text8.setBackColor(context::kWindowBackground);
  m.ui.Text8.setText("");
  // One lamp per board, 0 to CARDSTACK inclusive.
  for (int b = 0; b <= m.stack.CARDSTACK; ++b) m.ui.Shape12[b].setFillColor(context::kWindowBackground);
}

}  // namespace kestrav::display
