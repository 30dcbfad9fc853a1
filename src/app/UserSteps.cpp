/*
 * Performs a user's actions on the window model: each step acts through a Control (a click, a
 * value, a list index, a typed key), so the window's own handlers run and decide what changes. A
 * bad index or count makes a step do nothing. The command-button steps go through press, which
 * refuses hidden or disabled buttons. chooseCdc and typeThresholds read the board record that the
 * handlers keep, to know when to stop and which box to type first.
 */
#include "app/UserSteps.h"

#include <array>
#include <charconv>

#include "config/Thresholds.h"
#include "measure/Dispatcher.h"
#include "state/ConfigBits.h"

namespace kestrav::app {

namespace {

constexpr int kKeyEnter = 13;
constexpr int kCdcDown = 0, kCdcUp = 1;
constexpr int kCdcModes = 8;
constexpr int kPerBoardOption = 0, kGlobalOption = 1;
constexpr int kVuvBox = 0, kVovBox = 1;

enum Button {
  kPollAdc = 0,
  kPollInt = 1,
  kStartCells = 2,
  kStartOpenWire = 3,
  kStartTemps = 4,
  kWriteConfig = 5,
  kReadConfig = 6,
  kReadCells = 7,
  kReadFlags = 8,
  kReadTemps = 9,
  kContinuous = 10,
  kStartPause = 11,
  kView = 13,
};

// A button the user could not press is not clicked, and false tells the caller that nothing ran.
bool press(Monitor& m, int button) {
  context::Control& c = m.ui.Command1[button];
  if (!c.visible() || !c.enabled()) return false;
  c.raiseClick();
  return true;
}

// A check box shows `on` after the step; a click only where it changes.
void tick(context::Control& box, bool on) {
  // Testing first means a box that already shows the value gets no change. Any nonzero value
  // counts as ticked.
  if ((box.value() != 0) != on) box.setValue(on ? 1 : 0);
}

std::array<context::Control, 8>& row(Monitor& m, int reg) {
  switch (reg) {
    case 0:
      return m.ui.Check0;
    case 1:
      return m.ui.Check1;
    case 2:
      return m.ui.Check2;
    // Any register number other than 0, 1 or 2 lands on Check3. setConfigBox limits reg to 0..3
    // before calling this.
    default:
      return m.ui.Check3;
  }
}

// The box of a cell's bit, `where` giving the register and bit of cell 1..12.
void setCellBox(Monitor& m, int cell, bool on, state::RegisterBit (*where)(int)) {
  // Cells outside 1..12 are dropped, so dischargeBit and maskBit are only asked about cells 1..12.
  if (cell < 1 || cell > 12) return;
  const state::RegisterBit b = where(cell);
  setConfigBox(m, b.reg, b.bit, on);
}

}  // namespace

void chooseBoards(Monitor& m, int boards) {
  // The list index is the count minus one, so 3 boards sets index 2. The highest count allowed is
  // the number of board buttons.
  if (boards < 1 || boards > static_cast<int>(m.ui.Command4.size())) return;
  m.ui.Combo1.setListIndex(boards - 1);
}

bool selectBoard(Monitor& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.ui.Command4.size())) return false;
  context::Control& button = m.ui.Command4[index];
  if (!button.visible() || !button.enabled()) return false;
  button.raiseClick();
  return true;
}

void chooseAddress(Monitor& m, int lowDigit) {
  if (lowDigit < 0 || lowDigit > 15) return;
  m.ui.Combo2.setListIndex(lowDigit);
}

void setConfigBox(Monitor& m, int reg, int bit, bool on) {
  if (reg < 0 || reg > 3 || bit < 0 || bit > 7) return;
  tick(row(m, reg)[bit], on);
}

void chooseCdc(Monitor& m, int mode) {
  if (mode < 0 || mode >= kCdcModes) return;
  int& now = m.stack.board[m.stack.BRDnumber].CDCmode;
  // upSteps is the number of up clicks needed, wrapping at 8. From 6 to 1 it is (1-6+8)%8 = 3, so
  // the up arrow is used. From 1 to 6 it is 5, which is more than 4, so the down arrow is used.
  const int upSteps = (mode - now + kCdcModes) % kCdcModes;
  const int button = upSteps <= kCdcModes / 2 ? kCdcUp : kCdcDown;
  // The loop ends as soon as the handler has brought CDCmode to mode, and after 8 clicks at most,
  // so a handler that leaves the mode unchanged does not keep it looping.
  for (int i = 0; i < kCdcModes && now != mode; ++i) m.ui.Command0[button].raiseClick();
}

void setCell10(Monitor& m, bool on) { setConfigBox(m, 0, state::kCell10Bit, on); }
void setLvlpl(Monitor& m, bool on) { setConfigBox(m, 0, state::kLvlplBit, on); }
void setGpio1(Monitor& m, bool on) { setConfigBox(m, 0, state::kGpio1Bit, on); }
void setGpio2(Monitor& m, bool on) { setConfigBox(m, 0, state::kGpio2Bit, on); }
void setDischarge(Monitor& m, int cell, bool on) { setCellBox(m, cell, on, &state::dischargeBit); }
void setMask(Monitor& m, int cell, bool on) { setCellBox(m, cell, on, &state::maskBit); }

void chooseThresholdScope(Monitor& m, bool global) {
  m.ui.Option1[global ? kGlobalOption : kPerBoardOption].setValue(1);
}

void typeThreshold(Monitor& m, int box, const std::string& text) {
  if (box != kVuvBox && box != kVovBox) return;
  context::Control& c = m.ui.Text2[box];
  m.ui.setFocus(c);
  // Each character is widened through unsigned char, so a byte above 127 reaches typeKey as
  // 128..255 instead of a negative code.
  for (const char ch : text) c.typeKey(static_cast<unsigned char>(ch));
  c.typeKey(kKeyEnter);
}

void typeThresholds(Monitor& m, const std::string& vuv, const std::string& vov) {
  // The box that loses focus is judged against the value the other box
  // shows, which is the selected board's kept code.
  const int keptVuv = m.stack.board[m.stack.BRDnumber].VUVcode;
  // For example, with a kept VUV code of 100 and a new VOV whose code is 150, VOV is typed first.
  // A new VOV code of 80 would be refused against the kept VUV, so VUV goes first.
  if (config::thresholdCode(config::leadingNumber(vov)) > keptVuv) {
    typeThreshold(m, kVovBox, vov);
    typeThreshold(m, kVuvBox, vuv);
  } else {
    typeThreshold(m, kVuvBox, vuv);
    typeThreshold(m, kVovBox, vov);
  }
}

Done enterThresholds(Monitor& m, float vuv, float vov) {
  // A pair that thresholdPair refuses returns its error before any key is typed, so both boxes
  // keep their values.
  if (Done pair = config::thresholdPair(vuv, vov); !pair) return pair;
  typeThresholds(m, thresholdText(vuv), thresholdText(vov));
  return {};
}

std::string thresholdText(float volts) {
  char buffer[64];
  // Fixed format with no precision gives the shortest digits that read back as the same float,
  // without an exponent. For example, 3.3f gives "3.3".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, volts, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

void setBroadcast(Monitor& m, int command, bool on) {
  if (command < 0 || command >= static_cast<int>(m.ui.Check5.size())) return;
  tick(m.ui.Check5[command], on);
}

void setPecMatchOnly(Monitor& m, bool on) { tick(m.ui.Check_AUTO, on); }

bool pollAdc(Monitor& m) { return press(m, kPollAdc); }
bool pollInt(Monitor& m) { return press(m, kPollInt); }
bool startCells(Monitor& m) { return press(m, kStartCells); }
bool startOpenWire(Monitor& m) { return press(m, kStartOpenWire); }
bool startTemps(Monitor& m) { return press(m, kStartTemps); }
bool writeConfig(Monitor& m) { return press(m, kWriteConfig); }
bool readConfig(Monitor& m) { return press(m, kReadConfig); }
bool readCells(Monitor& m) { return press(m, kReadCells); }
bool readFlags(Monitor& m) { return press(m, kReadFlags); }
bool readTemps(Monitor& m) { return press(m, kReadTemps); }
bool toggleContinuous(Monitor& m) { return press(m, kContinuous); }

bool createSetup(Monitor& m) {
  m.ui.mnuCreateNewSetup.raiseClick();
  // True only if the program has not ended and the menu's handler left DATACOLLECTflag and OnOff
  // both at 1.
  return !m.ended() && m.datalog.DATACOLLECTflag == 1 && m.stack.OnOff == 1;
}

void restartCollection(Monitor& m) { m.ui.Command1[kStartPause].raiseClick(); }

// This does not go through press, so the button's visibility and enabled state are not checked.
void exportRing(Monitor& m) { measure::Command1_click(m, kView); }

}  // namespace kestrav::app
