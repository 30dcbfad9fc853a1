/*
 * Drives the window's own routines on a context::Monitor without a screen. The monitor is either
 * owned, built on a bridge port, or borrowed from a running window as a guest, and a guest refuses
 * every operator choice. Setters select the board, call the app:: handler and finish with
 * afterStep, which clears the quiet console and checks the bridge. With no cycle running, a read
 * points BRDnumber at its board through addressed() and reads directly. While a cycle runs, the
 * read waits through ReadingWaiters for the cycle's next reading of that board. now() turns the
 * completion form into a plain result.
 */
#include "headless/Session.h"

#include <set>
#include <chrono>
#include <thread>

#include "app/Events.h"
#include "app/PortChoice.h"
#include "app/StackConfigSteps.h"
#include "app/UserSteps.h"
#include "commands/ConfigAt.h"
#include "commands/Identification.h"
#include "config/Thresholds.h"
#include "commands/PecVerification.h"
#include "commands/ReadCells.h"
#include "commands/ReadConfig.h"
#include "commands/ReadFlags.h"
#include "commands/ReadTemps.h"
#include "commands/Starts.h"
#include "display/CellStatus.h"
#include "display/CellStatusCodes.h"
#include "display/ReadingDisplays.h"
#include "headless/ConfigWrite.h"
#include "history/Tracing.h"
#include "measure/FastPass.h"
#include "sim/Simulator.h"
#include "state/ChipFacts.h"
#include "state/ConfigBits.h"
#include "state/HexText.h"
#include "state/WrittenConfigs.h"

namespace kestrav::headless {

using state::ReadCommand;

namespace {

// The broadcast choice that writeConfig sets just before clicking WRITE CONFIG; the same index is
// checked against kBroadcastables.
constexpr int kWriteConfigCommand = 5;

int hexValue(const std::string& text) { return state::leadingHexValue(text); }

// Short status names for cells 1 to 12 of one board, taken from CELLstatus as last set by the
// window's routines.
std::array<std::string, 12> statusesOf(const context::Monitor& m, int board) {
  std::array<std::string, 12> out;
  for (int c = 1; c <= 12; ++c)
    out[c - 1] = display::cellStatusCode(m.stack.CELLstatus[state::statusIndex(board, c)]).shortName;
  return out;
}

// The bytes every board is prepared with at start-up, before any edit.
state::ConfigBytes startUpBytes() {
  // A default-constructed record holds the start-up texts and codes; the two threshold registers
  // take the codes rather than their register texts.
  const state::BoardRecord r;
  state::ConfigBytes b{};
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(state::leadingHexValue(r.CFGRset[k]));
  b[state::kVuvRegister] = static_cast<std::uint8_t>(r.VUVcode);
  b[state::kVovRegister] = static_cast<std::uint8_t>(r.VOVcode);
  return b;
}

// Bit c - 1 stands for cell c: for example, 0x005 gives cells {1, 3}.
std::set<int> cellsOfMask(std::uint16_t bits) {
  std::set<int> cells;
  for (int c = 1; c <= 12; ++c)
    if ((bits >> (c - 1)) & 1u) cells.insert(c);
  return cells;
}

// The check passes only when the received and computed PECs agree and the whole reply arrived, so
// a short reply fails even if its PEC bytes matched.
PecCheck pecOf(const context::Monitor& m, int board, ReadCommand c) {
  const state::BoardRecord& r = m.stack.board[board];
  PecCheck p;
  p.received = r.PECrx[state::index(c)];
  p.computed = r.PECcalc[state::index(c)];
  p.ok = p.received == p.computed && commands::replyArrivedInFull(m, c);
  return p;
}

}  // namespace

// Parses the URI, builds the port (and a simulator for a simulated bridge), then opens the session
// on them.
Result<std::unique_ptr<Session>> Session::open(const std::string& uriText, const SessionOptions& options) {
  const Result<app::BridgeUri> uri = app::parseBridgeUri(uriText);
  if (!uri) return uri.error();
  app::BuiltPort built = app::makePort(*uri);
  Result<std::unique_ptr<Session>> s = open(std::move(built.port), std::move(built.simulator), options);
  // Only an unavailable bridge has its text rewritten, so that the port's name appears in it;
  // every other fault passes through unchanged.
  if (!s && s.error().kind == Fault::BridgeUnavailable)
    return error(Fault::BridgeUnavailable, app::unavailableText(app::portName(*uri), s.error().text));
  return s;
}

Result<std::unique_ptr<Session>> Session::open(std::unique_ptr<link::BridgePort> port,
                                               std::shared_ptr<sim::Simulator> simulator,
                                               const SessionOptions& options) {
  std::unique_ptr<Session> s(new Session(std::move(port), std::move(simulator), options));
  // A trace file that cannot be started ends the open before the bridge is asked anything.
  if (!options.tracePath.empty()) {
    Result<std::unique_ptr<history::Tracing>> tracing = history::Tracing::start(s->m_, options.tracePath);
    if (!tracing) return tracing.error();
    s->tracing_ = std::move(*tracing);
  }
  if (Done d = s->start(); !d) {
    // Nothing answered because the port could not be opened: say why.
    if (const Done& opened = s->m_.link.lastOpen(); !opened) return opened.error();
    return d.error();
  }
  (void)s->setPecMatchOnly(options.pecMatchOnly);
  // Set only after a successful open, so the destructor opens switches only for sessions made
  // here, not for guests or sessions that failed to open.
  s->script_ = true;
  return s;
}

// The quiet console writes into messages_, which each afterStep empties; the quiet desktop stands
// in for the window's dialogs.
Session::Session(std::unique_ptr<link::BridgePort> port, std::shared_ptr<sim::Simulator> simulator,
                 const SessionOptions& options)
    : quietConsole_(std::make_unique<Console>(messages_, false)),
      quietDesktop_(std::make_unique<HeadlessDesktop>(*quietConsole_, "kestrav", ".")),
      desktop_(*quietDesktop_),
      simulator_(std::move(simulator)),
      own_(std::make_unique<context::Monitor>(std::move(port), desktop_, systemClock_)),
      m_(*own_),
      options_(options) {
  // The waits go first in the observer chain, ahead of any observer the monitor already had.
  waiters_.attach(m_);
}

// Uses the caller's desktop and clock and no SessionOptions; script_ stays unset, so the
// destructor does not open switches.
Session::Session(std::unique_ptr<link::BridgePort> port, HeadlessDesktop& desktop, context::Clock& clock)
    : desktop_(desktop), own_(std::make_unique<context::Monitor>(std::move(port), desktop_, clock)), m_(*own_) {
  waiters_.attach(m_);
}

// Borrows a monitor that already runs: guest_ makes operatorsOwn refuse board selection, setters
// and saves of the workbook.
Session::Session(context::Monitor& running, const SessionOptions& options)
    : quietConsole_(std::make_unique<Console>(messages_, false)),
      quietDesktop_(std::make_unique<HeadlessDesktop>(*quietConsole_, "kestrav", ".")),
      desktop_(*quietDesktop_),
      m_(running),
      guest_(true),
      options_(options) {
  waiters_.attach(m_);
}

Session::~Session() {
  // A script that closes its stack leaves no switch closed that a
  // controller of its own closed. A board that did not verify has no one
  // left to be told here.
  if (script_) static_cast<void>(commands::openSwitchesAtEnd(m_));
  // Detached after the switches are opened, so readings from that last step still reach the waits
  // and the observers behind them.
  waiters_.detach(m_);
}

Done Session::start() {
  app::wireMainWindow(m_);
  app::loadMainWindow(m_);
  // An ended monitor right after loading means identification was refused, and the chip's answer
  // becomes the error's text.
  if (m_.ended()) return error(Fault::BridgeRefused, m_.identification);
  return {};
}

Done Session::usable() const {
  // Once started, an ended monitor means a later identification check failed, and the reply is
  // quoted against the expected chip.
  if (m_.ended())
    return error(Fault::BridgeLost, "the bridge is lost: it answered \"" + m_.identification + "\" instead of \"" +
                                    commands::kExpectedChip + "\"");
  return {};
}

Done Session::inStack(int board) const {
  if (Done d = usable(); !d) return d;
  // CARDSTACK is the index of the last board, so boards 0 to CARDSTACK are valid; the message
  // counts from 1.
  if (board < 0 || board > m_.stack.CARDSTACK)
    return error(Fault::OutOfRange, "board " + std::to_string(board + 1) + " is not in the stack of " +
                                          std::to_string(boards()) + (boards() == 1 ? " board" : " boards"));
  return {};
}

Done Session::operatorsOwn() const {
  if (guest_) return error(Fault::ControlUnavailable, "the window's operator holds this choice");
  return {};
}

Done Session::selectBoard(int board) {
  if (Done d = operatorsOwn(); !d) return d;
  if (Done d = inStack(board); !d) return d;
  // The button is clicked only when the board is not already selected; a click the window refuses
  // is reported as unavailable.
  if (m_.stack.BRDnumber != board && !app::selectBoard(m_, board))
    return error(Fault::ControlUnavailable, "the button of board " + std::to_string(board + 1) + " cannot be clicked");
  return {};
}

Done Session::afterStep() const {
  // What the routines told in boxes is not kept: the returned reason says it.
  messages_.str("");
  return usable();
}

void Session::settle() const {
  // Blocks this thread so that conversions started just before can finish before the read.
  if (options_.settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.settleMs));
}

Done Session::setBoards(int n) {
  if (Done d = operatorsOwn(); !d) return d;
  if (Done d = usable(); !d) return d.error();
  // Checked here before chooseBoards, so an out-of-range count never reaches the window's handler.
  if (n < 1 || n > state::kBoards) return error(Fault::OutOfRange, "the stack holds 1 to 10 boards");
  app::chooseBoards(m_, n);
  return afterStep();
}

int Session::address(int board) const {
  // A board outside the table gives 0; otherwise this is the leading hex value of the board's
  // address text.
  if (board < 0 || board >= state::kBoards) return 0;
  return hexValue(m_.stack.board[board].BRDaddress);
}

Done Session::setAddress(int board, int address) {
  if (address < state::kLowestAddress || address > state::kHighestAddress)
    return error(Fault::OutOfRange, "a board's address is 0x80 to 0x8F");
  if (Done d = selectBoard(board); !d) return d.error();
  // The choice is the offset from the lowest address: 0x83 picks choice 3.
  app::chooseAddress(m_, address - state::kLowestAddress);
  return afterStep();
}

Done Session::setPecMatchOnly(bool on) {
  if (Done d = operatorsOwn(); !d) return d;
  app::setPecMatchOnly(m_, on);
  return {};
}

bool Session::broadcast(int command) const {
  if (command < 0 || command >= state::kBroadcastables) return false;
  // The state of the board's broadcast check box for that command, as the window shows it.
  return m_.ui.Check5[command].value() != 0;
}

Done Session::setBroadcast(int command, bool on) {
  if (Done d = operatorsOwn(); !d) return d;
  if (Done d = usable(); !d) return d.error();
  if (command < 0 || command >= state::kBroadcastables)
    return error(Fault::OutOfRange, "the broadcast choices are 0 to 5");
  app::setBroadcast(m_, command, on);
  return {};
}

// Describes what the window's boxes hold for the board, not the chip. The six registers are parsed
// from CFGRset. The flags come from register 0, discharge and mask bits are gathered as bit c - 1
// for cell c, and the thresholds come from the stored codes.
Result<PreparedConfig> Session::prepared(int board) {
  if (board < 0 || board > m_.stack.CARDSTACK)
    return error(Fault::OutOfRange, "board " + std::to_string(board + 1) + " is not in the stack");
  const state::BoardRecord& r = m_.stack.board[board];
  PreparedConfig out;
  for (int k = 0; k < 6; ++k) out.registers[k] = hexValue(r.CFGRset[k]);
  const int cfgr0 = out.registers[0];
  out.cdc = r.CDCmode;
  out.cell10 = (cfgr0 >> state::kCell10Bit) & 1;
  out.lvlpl = (cfgr0 >> state::kLvlplBit) & 1;
  out.gpio1 = (cfgr0 >> state::kGpio1Bit) & 1;
  out.gpio2 = (cfgr0 >> state::kGpio2Bit) & 1;
  const auto isSet = [&](state::RegisterBit b) { return (out.registers[b.reg] >> b.bit) & 1; };
  for (int c = 1; c <= 12; ++c) {
    if (isSet(state::dischargeBit(c))) out.discharge = static_cast<std::uint16_t>(out.discharge | (1u << (c - 1)));
    if (isSet(state::maskBit(c))) out.mask = static_cast<std::uint16_t>(out.mask | (1u << (c - 1)));
  }
  out.vuv = state::thresholdVolts(r.VUVcode);
  out.vov = state::thresholdVolts(r.VOVcode);
  return out;
}

Done Session::setCdc(int board, int mode) {
  // Checked before the board is selected, so an out-of-range mode clicks nothing.
  if (mode < 0 || mode > 7) return error(Fault::OutOfRange, "the comparator duty cycle is 0 to 7");
  if (Done d = selectBoard(board); !d) return d.error();
  app::chooseCdc(m_, mode);
  return afterStep();
}

Done Session::setConfigFlag(int board, ConfigFlag flag, bool on) {
  if (Done d = selectBoard(board); !d) return d.error();
  switch (flag) {
    case ConfigFlag::Cell10: app::setCell10(m_, on); break;
    case ConfigFlag::Lvlpl: app::setLvlpl(m_, on); break;
    case ConfigFlag::Gpio1: app::setGpio1(m_, on); break;
    case ConfigFlag::Gpio2: app::setGpio2(m_, on); break;
  }
  return afterStep();
}

Done Session::setDischarge(int board, std::uint16_t cells) {
  // Any bit above bit 11 names a cell past 12 and is refused before anything changes.
  if (cells >> 12) return error(Fault::OutOfRange, "cells are numbered 1 to 12");
  if (Done d = selectBoard(board); !d) return d.error();
  // Every cell is set, so cells whose bits are clear are switched off.
  for (int c = 1; c <= 12; ++c) app::setDischarge(m_, c, (cells >> (c - 1)) & 1u);
  return afterStep();
}

Done Session::setMask(int board, std::uint16_t cells) {
  if (cells >> 12) return error(Fault::OutOfRange, "cells are numbered 1 to 12");
  if (Done d = selectBoard(board); !d) return d.error();
  for (int c = 1; c <= 12; ++c) app::setMask(m_, c, (cells >> (c - 1)) & 1u);
  return afterStep();
}

Done Session::setThresholds(int board, std::optional<double> vuv, std::optional<double> vov) {
  if (Done d = selectBoard(board); !d) return d.error();
  const state::BoardRecord& r = m_.stack.board[board];
  // A threshold left out keeps the volts of the board's current code, so the pair can still be
  // checked as a whole.
  const float u = vuv ? static_cast<float>(*vuv) : static_cast<float>(state::thresholdVolts(r.VUVcode));
  const float o = vov ? static_cast<float>(*vov) : static_cast<float>(state::thresholdVolts(r.VOVcode));
  // Judged before the scope is chosen, so that a refused pair changes nothing.
  if (Done pair = config::thresholdPair(u, o); !pair) return pair;
  // Scope false is used for one board and true for the whole stack, before the boxes are filled.
  app::chooseThresholdScope(m_, false);
  if (Done d = app::enterThresholds(m_, u, o); !d) return d;
  if (Done d = afterStep(); !d) return d.error();
  // Success here means more than the boxes taking the text: each board in the range must now hold
  // the codes of both volts.
  return thresholdsKept(board, board, u, o);
}

Done Session::setAllThresholds(double vuv, double vov) {
  if (Done d = operatorsOwn(); !d) return d;
  if (Done d = usable(); !d) return d.error();
  const float u = static_cast<float>(vuv), o = static_cast<float>(vov);
  if (Done pair = config::thresholdPair(u, o); !pair) return pair;
  app::chooseThresholdScope(m_, true);
  if (Done d = app::enterThresholds(m_, u, o); !d) return d;
  if (Done d = afterStep(); !d) return d.error();
  return thresholdsKept(0, m_.stack.CARDSTACK, u, o);
}

Done Session::thresholdsKept(int firstBoard, int lastBoard, float vuv, float vov) const {
  // Volts are turned into codes as the boxes turn them, so the comparison with the stored codes is
  // exact; the index bound keeps a wide range inside the table.
  const int uv = config::thresholdCode(vuv), ov = config::thresholdCode(vov);
  for (int b = firstBoard; b <= lastBoard && b < state::kBoards; ++b)
    if (m_.stack.board[b].VUVcode != uv || m_.stack.board[b].VOVcode != ov)
      return error(Fault::NotTaken, "the threshold boxes of board " + std::to_string(b + 1) + " did not keep VUV " +
                                          app::thresholdText(vuv) + " V and VOV " + app::thresholdText(vov) + " V");
  return {};
}

Done Session::writeConfig(int board, bool broadcast) {
  if (Done d = selectBoard(board); !d) return d.error();
  // Set before the click, so that WRITE CONFIG is broadcast to the stack or sent to the selected
  // board only, as asked.
  app::setBroadcast(m_, kWriteConfigCommand, broadcast);
  if (!app::writeConfig(m_)) return error(Fault::ControlUnavailable, "WRITE CONFIG cannot be clicked now");
  return afterStep();
}

Done Session::readWithRetries(int board, ReadCommand c, void (*read)(context::Monitor&)) {
  state::BoardStack& s = m_.stack;
  // As a step of the cycle reads: retried as "PEC Match Only" says.
  s.SINGLESHOTflag = 0;
  s.AUTORESTARTflag = pecMatchOnly() ? 1 : 0;
  s.MEASURESKIPflag = 0;
  read(m_);
  if (Done d = afterStep(); !d) return d.error();
  if (s.MEASURESKIPflag == 1) return gaveUp(board, c);
  // Taken as it came: a reply of silence may mean the bridge has gone,
  // which the window would find at its next heartbeat.
  if (!pecMatchOnly() && m_.link.lastReceived(c) == 0 && !commands::bridgeStillThere(m_)) return usable();
  return {};
}

Error Session::gaveUp(int board, ReadCommand c) const {
  // Carries the board, the command, the last PEC pair and the number of attempts for the caller to
  // report.
  Error f = error(Fault::PecGaveUp, commands::giveUpMessage(c));
  f.board = board;
  f.command = state::mnemonic(c);
  f.received = m_.stack.board[board].PECrx[state::index(c)];
  f.computed = m_.stack.board[board].PECcalc[state::index(c)];
  f.attempts = commands::kMaxReadAttempts;
  return f;
}

Result<ConfigReading> Session::readConfig(int board) {
  if (Done d = inStack(board); !d) return d.error();
  // Always read directly with the cycle held off, even while a cycle runs, since the cycle does
  // not read the configuration.
  const Done read = addressed(board, true, [&] {
    if (Done d = readWithRetries(board, ReadCommand::RDCFG, &commands::RDCFG_ADDRESSABLE_PEC); !d) return d;
    commands::Compare_CFGR(m_);  // as the READ CONFIG button shows it
    return Done{};
  });
  if (!read) return read.error();
  const state::BoardRecord& r = m_.stack.board[board];
  ConfigReading out;
  out.board = board;
  out.matchesPrepared = true;
  for (int k = 0; k < 6; ++k) {
    out.registers[k] = hexValue(r.CFGRread[k]);
    // The read matches only if all six registers equal the prepared texts; one differing byte
    // clears it.
    out.matchesPrepared = out.matchesPrepared && out.registers[k] == hexValue(r.CFGRset[k]);
  }
  // The thresholds shown are those the chip returned, not the prepared codes.
  out.vuv = state::thresholdVolts(out.registers[state::kVuvRegister]);
  out.vov = state::thresholdVolts(out.registers[state::kVovRegister]);
  out.pec = pecOf(m_, board, ReadCommand::RDCFG);
  return out;
}

Result<CellsReading> Session::readCells(int board, bool start) {
  // Answers only while no cycle runs; otherwise now() refuses.
  return now<CellsReading>([&](Completion<CellsReading> done) { readCells(board, start, std::move(done)); });
}

void Session::readCells(int board, bool start, Completion<CellsReading> done) {
  readOrWait<CellsReading>(board, ReadCommand::RDCV, &Session::cellsOf, [&] {
    // Used only on the direct path: while a cycle runs the wait takes the cycle's next reading,
    // and start has no effect.
    if (start) {
      commands::STCVAD_BROADCAST(m_);
      settle();
    }
    return readWithRetries(board, ReadCommand::RDCV, &commands::RDCV_ADDRESSABLE_PEC);
  }, std::move(done));
}

CellsReading Session::cellsOf(int board) const {
  CellsReading out;
  out.board = board;
  for (int c = 1; c <= 12; ++c) {
    const int n = state::cellReading(board, c);
    // The stored hex text is turned back into its code first, and the volts are worked out from
    // that code.
    out.codes[c - 1] = commands::readingCode(m_.stack.READINGhex[n]);
    // The exact volts of the code: the window's table holds single precision.
    out.volts[c - 1] = state::readingVolts(out.codes[c - 1]);
  }
  out.pec = pecOf(m_, board, ReadCommand::RDCV);
  return out;
}

Result<TempsReading> Session::readTemps(int board, bool start) {
  return now<TempsReading>([&](Completion<TempsReading> done) { readTemps(board, start, std::move(done)); });
}

void Session::readTemps(int board, bool start, Completion<TempsReading> done) {
  readOrWait<TempsReading>(board, ReadCommand::RDTMP, &Session::tempsOf, [&] {
    if (start) {
      commands::STTMPAD_BROADCAST(m_);
      settle();
    }
    return readWithRetries(board, ReadCommand::RDTMP, &commands::RDTMP_ADDRESSABLE_PEC);
  }, std::move(done));
}

TempsReading Session::tempsOf(int board) const {
  TempsReading out;
  out.board = board;
  // Maps the three readings, in order, to etmp1, etmp2 and itmp.
  double* volts[] = {&out.etmp1, &out.etmp2, &out.itmp};
  for (int t = 0; t < 3; ++t) {
    const int n = state::temperatureReading(board, t);
    out.codes[t] = commands::readingCode(m_.stack.READINGhex[n]);
    *volts[t] = state::readingVolts(out.codes[t]);
  }
  out.pec = pecOf(m_, board, ReadCommand::RDTMP);
  return out;
}

Result<FlagsReading> Session::readFlags(int board) {
  return now<FlagsReading>([&](Completion<FlagsReading> done) { readFlags(board, std::move(done)); });
}

void Session::readFlags(int board, Completion<FlagsReading> done) {
  readOrWait<FlagsReading>(board, ReadCommand::RDFLG, &Session::flagsOf, [&] {
    if (Done d = readWithRetries(board, ReadCommand::RDFLG, &commands::RDFLG_ADDRESSABLE_PEC); !d) return d;
    // As the READ FLAG button: the flags go into the cells' statuses.
    display::SET_CELLstatus(m_);
    display::DISPLAY_CELLstatus(m_);
    return Done{};
  }, std::move(done));
}

FlagsReading Session::flagsOf(int board) const {
  FlagsReading out;
  out.board = board;
  out.uv = out.ov = 0;
  for (int k = 0; k < 3; ++k) {
    const int byte = hexValue(m_.stack.board[board].FLGRread[k]);
    out.raw[k] = byte;
    // Bit 2j flags cell 4k + j + 1 under-voltage, bit 2j + 1 over-voltage.
    for (int j = 0; j < 4; ++j) {
      const int cellBit = 4 * k + j;
      if ((byte >> (2 * j)) & 1) out.uv = static_cast<std::uint16_t>(out.uv | (1u << cellBit));
      if ((byte >> (2 * j + 1)) & 1) out.ov = static_cast<std::uint16_t>(out.ov | (1u << cellBit));
    }
  }
  out.pec = pecOf(m_, board, ReadCommand::RDFLG);
  return out;
}

Done Session::start(int board, Start what) {
  if (Done d = selectBoard(board); !d) return d;
  bool pressed = false;
  switch (what) {
    case Start::Cells: pressed = app::startCells(m_); break;
    case Start::OpenWire: pressed = app::startOpenWire(m_); break;
    case Start::Temps: pressed = app::startTemps(m_); break;
    case Start::PollAdc: pressed = app::pollAdc(m_); break;
    case Start::PollInt: pressed = app::pollInt(m_); break;
  }
  // Each button handler reports whether it could be pressed; a disabled button ends the step
  // before afterStep.
  if (!pressed) return error(Fault::ControlUnavailable, "the button cannot be clicked now");
  return afterStep();
}

Result<std::array<std::string, 12>> Session::statuses(int board) {
  // Needs no working bridge: the statuses are whatever the routines set last.
  if (board < 0 || board > m_.stack.CARDSTACK)
    return error(Fault::OutOfRange, "board " + std::to_string(board + 1) + " is not in the stack");
  return statusesOf(m_, board);
}

Result<std::vector<BoardSnapshot>> Session::readAll() {
  return now<std::vector<BoardSnapshot>>(
      [&](Completion<std::vector<BoardSnapshot>> done) { readAll(std::move(done)); });
}

void Session::readAll(Completion<std::vector<BoardSnapshot>> done) {
  // Written as return done(...) so that the void completion is called and the function ends in one
  // statement.
  if (Done d = usable(); !d) return done(d.error());
  if (cycleRuns()) {
    // One whole visit of each board: its cells, then the temperatures and
    // flags of the same visit, which follow them.
    struct Pass {
      int waiting = 0;
      std::optional<Error> failed;
      Completion<std::vector<BoardSnapshot>> done;
    };
    auto pass = std::make_shared<Pass>();
    // One count for each board: with three boards the completion runs once, on the third board's
    // flags.
    pass->waiting = m_.stack.CARDSTACK + 1;
    pass->done = std::move(done);
    for (int b = 0; b <= m_.stack.CARDSTACK; ++b) {
      const auto visited = [this, pass](Result<bool> r) {
        // Only the first failure is kept, but every board is still counted down, so done is called
        // once.
        if (!r && !pass->failed) pass->failed = r.error();
        if (--pass->waiting > 0) return;
        if (pass->failed) return pass->done(*pass->failed);
        // The values are taken from the stack once every board's flags have arrived, not from each
        // wait's own result.
        pass->done(snapshots());
      };
      fromCycle<bool>(ReadCommand::RDCV, b, [] { return true; }, [this, b, visited](Result<bool> cells) {
        if (!cells) return visited(cells);
        // Flags are awaited only after that board's cells, so both come from the same visit of the
        // cycle.
        fromCycle<bool>(ReadCommand::RDFLG, b, [] { return true; }, visited);
      });
    }
    return;
  }
  // With no cycle running the pass records no datalog sample.
  measure::FastPassOptions o;
  o.settle = std::chrono::milliseconds(options_.settleMs);
  // One fast pass over every board, run on this thread; a pass that gave up names its board and
  // command.
  const measure::FastPassResult r = measure::fastPass(m_, o);
  if (Done d = afterStep(); !d) return done(d.error());
  if (r.end == measure::FastPassEnd::GaveUp) return done(gaveUp(r.board, r.command));
  done(snapshots());
}

Result<std::vector<BoardSnapshot>> Session::snapshots() const {
  std::vector<BoardSnapshot> out;
  // Builds from what the stack already holds, with no traffic to the bridge.
  for (int b = 0; b <= m_.stack.CARDSTACK; ++b) {
    BoardSnapshot snap;
    snap.board = b;
    snap.address = m_.stack.board[b].BRDaddress;
    snap.cells = cellsOf(b);
    snap.temps = tempsOf(b);
    snap.flags = flagsOf(b);
    snap.statuses = statusesOf(m_, b);
    out.push_back(std::move(snap));
  }
  return out;
}

Done Session::writeStackConfig(const config::StackConfig& c) {
  if (Done d = operatorsOwn(); !d) return d;
  if (Done d = usable(); !d) return d.error();
  // The write's result is kept so that a lost bridge, found by afterStep, takes precedence over
  // it.
  const Done taken = writeConfigToStack(m_, c);
  if (Done d = afterStep(); !d) return d.error();
  return taken;
}

Done Session::createDatalog(const std::string& workbook, const std::string& seconds) {
  if (Done d = operatorsOwn(); !d) return d;
  if (Done d = usable(); !d) return d.error();
  // A set-up the window did not take is NotTaken; the workbook name and seconds go through
  // createSetup as text.
  if (!createSetup(m_, desktop_, workbook, seconds))
    return error(Fault::NotTaken, "the datalog set-up for " + workbook + " was not accepted");
  return afterStep();
}

void Session::timerTick() {
  app::timerTick(m_);
  // Expired after every tick, so a wait ends at the first tick past its deadline.
  expireWaits();
}

void Session::expireWaits() {
  // A cycle stopped (by its operator, or by a read that gave up) will not
  // bring what is waited for.
  if (!cycleRuns()) return waiters_.abandon();
  // Deadlines are checked against the monitor's clock, the same clock fromCycle used to set them.
  waiters_.expire(m_.clock.now());
}

// Runs a read routine on one board without a click, then puts back everything the read touched.
Done Session::addressed(int board, bool holdCycle, const std::function<Done()>& read) {
  state::BoardStack& s = m_.stack;
  const int selected = s.BRDnumber;
  const int onOff = s.OnOff;
  // The cycle's own read flags, which readWithRetries sets for this read.
  const int singleShot = s.SINGLESHOTflag, autoRestart = s.AUTORESTARTflag, skip = s.MEASURESKIPflag;
  // The read routines read BRDnumber's board while no cycle runs; pointing
  // it there is no click: no handler runs and no box changes.
  s.BRDnumber = board;
  // Holding OnOff at 0 makes the routines read as if no cycle were running.
  if (holdCycle) s.OnOff = 0;
  const Done d = read();
  // Restored in this order whatever the read returned, so a failed read leaves the cycle's
  // selection and flags as they were.
  s.BRDnumber = selected;
  s.OnOff = onOff;
  s.SINGLESHOTflag = singleShot;
  s.AUTORESTARTflag = autoRestart;
  s.MEASURESKIPflag = skip;
  // Only needed when another board was read, since the displays now show that board.
  if (board != selected) showSelectedAgain();
  return d;
}

void Session::showSelectedAgain() {
  // What the read routines painted for the board read, painted again for
  // the one selected.
  display::Single_12CELL_Display(m_);
  display::UPDATE_RDTMP_Display(m_);
  display::UPDATE_RDFLG_Display(m_);
  display::DISPLAY_RDCFG(m_);
  commands::Compare_CFGR(m_);
  display::DISPLAY_CELLstatus(m_);
}

template <class T>
Result<T> Session::now(const std::function<void(Completion<T>)>& ask) {
  // The cycle runs on this very thread: its next reading cannot come while
  // this step waits for it.
  if (cycleRuns())
    return error(Fault::ControlUnavailable, "a cycle runs on this thread: wait for its reading with the waiting read");
  std::optional<Result<T>> answer;
  // The completion runs inside ask on this path, so the local answer is filled in before ask
  // returns.
  ask([&answer](Result<T> r) { answer.emplace(std::move(r)); });
  if (!answer) return error(Fault::NotTaken, "the read did not answer");  // not while no cycle runs
  return std::move(*answer);
}

template <class T>
void Session::readOrWait(int board, ReadCommand c, T (Session::*of)(int) const, const std::function<Done()>& read,
                         Completion<T> done) {
  // An invalid board or a lost bridge completes at once with its error.
  if (Done d = inStack(board); !d) return done(d.error());
  // While a cycle runs, the read lambda is never called; the value is taken from the stack when
  // the wait ends as arrived.
  if (cycleRuns()) return fromCycle<T>(c, board, [this, board, of] { return (this->*of)(board); }, std::move(done));
  if (Done d = addressed(board, false, read); !d) return done(d.error());
  done((this->*of)(board));
}

template <class T>
void Session::fromCycle(ReadCommand c, int board, std::function<T()> take, Completion<T> done) {
  // cycleWaitMs measures from now; with 500, a reading that has not come 500 ms later times out at
  // the next tick or painted step.
  const context::TimePoint deadline = m_.clock.now() + std::chrono::milliseconds(options_.cycleWaitMs);
  waiters_.wait(c, board, deadline,
                [this, c, board, take = std::move(take), done = std::move(done)](ReadingWaiters::End end) {
                  // take() runs when the wait is completed, so it reads the stack just after the
                  // step was painted.
                  if (end == ReadingWaiters::End::Arrived) return done(take());
                  const std::string what = std::string("no ") + state::mnemonic(c) + " of board " + std::to_string(board + 1);
                  // A time-out and a stopped cycle give different texts; both carry the board and
                  // the command mnemonic.
                  Error e = error(Fault::NotTaken, end == ReadingWaiters::End::TimedOut
                                                       ? what + " came from the cycle within " +
                                                             std::to_string(options_.cycleWaitMs) + " ms"
                                                       : what + ": the cycle stopped before it came");
                  e.board = board;
                  e.command = state::mnemonic(c);
                  done(e);
                });
}

// Compares the window's prepared registers with the last bytes the window wrote to the board's
// address, or with the start-up bytes if it wrote none; any difference makes changeConfig refuse.
Done Session::editsWritten(int board) const {
  const int address = this->address(board);
  const config::Registers prepared = config::preparedRegisters(m_, board);
  const std::optional<state::ConfigBytes> written = m_.writtenConfigs.lastByWindow(address);
  if (prepared == (written ? *written : startUpBytes())) return {};
  return error(Fault::ControlUnavailable,
               "board " + std::to_string(board + 1) + " holds configuration edits its operator has not written");
}

Done Session::changeConfig(int board, const ConfigChange& change) {
  if (Done d = inStack(board); !d) return d;
  if (change.cdc && (*change.cdc < 0 || *change.cdc > 7))
    return error(Fault::OutOfRange, "the comparator duty cycle is 0 to 7");
  // Either mask with a bit above bit 11 is refused before anything is written.
  if ((change.discharge && *change.discharge >> 12) || (change.mask && *change.mask >> 12))
    return error(Fault::OutOfRange, "cells are numbered 1 to 12");
  if (Done d = editsWritten(board); !d) return d;
  const int address = this->address(board);
  // Builds on the bytes last recorded for the address, or on the prepared registers if none were,
  // so only the fields in the change differ.
  const std::optional<state::ConfigBytes> last = m_.writtenConfigs.last(address);
  config::BoardConfig c = config::unpackRegisters(last ? *last : config::preparedRegisters(m_, board));
  // Only the thresholds given are replaced; the other keeps its current code's volts and the pair
  // is judged together.
  if (change.vuv || change.vov) {
    const float u = change.vuv ? static_cast<float>(*change.vuv) : static_cast<float>(state::thresholdVolts(c.vuvCode));
    const float o = change.vov ? static_cast<float>(*change.vov) : static_cast<float>(state::thresholdVolts(c.vovCode));
    if (Done pair = config::thresholdPair(u, o); !pair) return pair;
    c.vuvCode = config::thresholdCode(u);
    c.vovCode = config::thresholdCode(o);
  }
  if (change.cdc) c.cdc = *change.cdc;
  if (change.cell10) c.cell10 = *change.cell10;
  if (change.lvlpl) c.lvlpl = *change.lvlpl;
  if (change.gpio1) c.gpio1 = *change.gpio1;
  if (change.gpio2) c.gpio2 = *change.gpio2;
  if (change.discharge) c.discharge = cellsOfMask(*change.discharge);
  if (change.mask) c.mask = cellsOfMask(*change.mask);
  // Written straight to the address, not through the window's boxes or its selected board.
  commands::writeConfigAt(m_, address, config::packRegisters(c));
  // Only the selected board's read-back is shown, so only that one is marked stale and painted
  // again.
  if (board == m_.stack.BRDnumber) {
    // The selected board's read-back no longer describes its chip, as after
    // the window's own write.
    m_.stack.RDCFGflag = 0;
    display::DISPLAY_RDCFG(m_);
  }
  return afterStep();
}

Result<DischargeOffReport> Session::dischargeOff(bool everyAddress) {
  if (Done d = usable(); !d) return d.error();
  // Runs even on a guest, since it does not check operatorsOwn; a lost bridge still replaces the
  // report with an error.
  DischargeOffReport report = commands::dischargeOff(m_, everyAddress);
  if (Done d = afterStep(); !d) return d.error();
  return report;
}

measure::FastPassResult Session::fastPass(const measure::FastPassOptions& options) {
  // Passes straight through, with no check of the bridge and no afterStep; the pace reads the
  // result itself.
  return measure::fastPass(m_, options);
}

void Session::restartDatalog() { app::restartCollection(m_); }

Done Session::exportDatalog() {
  if (Done d = operatorsOwn(); !d) return d;
  // Failure is found by counting messages: any new message during the export is taken as the
  // error, with its text.
  const int shownBefore = desktop_.messagesShown();
  app::exportRing(m_);
  // A workbook that cannot be written is told in a message as it fails.
  if (desktop_.messagesShown() != shownBefore) return error(Fault::Io, desktop_.lastMessage());
  return {};
}

// --- Program business ------------------------------------------------------

namespace {
// A configuration the steps refused is a value the window would not take
// (a script's ValueError) however the file failed; a save that failed is
// the file's fault.
Done refusedAs(Fault kind, const Done& done) {
  if (done.ok()) return {};
  return error(kind, done.error().text);
}
}  // namespace

std::string Session::configJson() const { return app::preparedStackConfigJson(m_); }

Done Session::applyConfigJson(const std::string& text) {
  if (Done d = operatorsOwn(); !d) return d;
  // A refused or unreadable configuration counts as an out-of-range value, not as an I/O failure.
  return refusedAs(Fault::OutOfRange, app::applyStackConfigJson(m_, text));
}

Done Session::loadConfig(const std::string& path) {
  if (Done d = operatorsOwn(); !d) return d;
  return refusedAs(Fault::OutOfRange, app::openStackConfig(m_, path));
}

Done Session::saveConfig(const std::string& path) const {
  // Saving does not check the operator, so a guest may also save.
  return refusedAs(Fault::Io, app::saveStackConfig(m_, path));
}

Done Session::watch(const Watchers& w) {
  if (Done d = operatorsOwn(); !d) return d;
  // Replaces the link's transaction observer and the run observer with whatever the watchers hold.
  m_.link.setObserver(w.transactions);
  // The waiting reads stay first: they hear the cycle's readings before
  // anybody watching does.
  waiters_.passOn(w.readings);
  m_.runObserver = w.run;
  return {};
}

Done Session::setIdentificationRetries(int retries) {
  if (Done d = operatorsOwn(); !d) return d;
  m_.identificationRetries = retries;
  return {};
}

bool Session::tickRecordsSample() const {
  constexpr int kRecordStep = 3;  // the step of a datalog pass that records the sample
  // True only while a cycle runs and collects, and only when step 3 is the step about to run.
  return cycleRuns() && m_.datalog.DATACOLLECTflag == 1 && m_.stack.MEASUREflag == kRecordStep;
}

// Timer1's interval in whole milliseconds, as WindowPace spaces its ticks.
std::chrono::milliseconds Session::tickInterval() const { return std::chrono::milliseconds(m_.ui.Timer1.interval()); }

int Session::selectedBoard() const { return m_.stack.BRDnumber; }

const std::string& Session::datalogWorkbook() const { return m_.datalog.NewFile; }

bool Session::journalKept() const { return m_.datalog.journal.wanted; }

int Session::exitStatus() const { return m_.exitStatus(); }

const Done& Session::lastPortOpen() const { return m_.link.lastOpen(); }

}  // namespace kestrav::headless
