#pragma once
// The stack driven without a window: one Monitor on a headless desktop,
// offered as the steps a user takes in the window (app/UserSteps), each
// with plain arguments and results. kestrav-log and the Python package
// stand on it, so the bridge strings, the PEC checks and the retries are
// the window's own, and no step exists twice.
//
// Every step returns its result or the Error that says why not (a value
// out of range, a read that gave up after its attempts, the bridge lost);
// nothing shows a box and nothing ends the process. Boards are numbered
// from 0 here (the window's board index). One thread at a time: the
// Monitor's.
//
// Reads address their board: they never click a board button, so the
// selected board, the boxes and the prepared values stay as they were
// (the displays show the selected board again afterwards). While a cycle
// runs (OnOff = 1: the window's CONTINUOUS, a datalog, kestrav-log's pace
// loop) the cells, temperatures and flags of a board come from the cycle's
// next accepted reading of it; otherwise the read is the board's own,
// addressed. A read never stops the cycle and never records a sample.
//
// A guest session stands on another program's Monitor (the window's, as
// steps on its core thread: headless/CoreSession): its reads and its
// configuration changes (changeConfig) address their board; the steps that
// would change the operator's choices (stack size, addresses, broadcast
// boxes, the prepared configuration, WRITE CONFIG of the prepared bytes,
// the start buttons, the datalog) are refused with ControlUnavailable.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/AddressDiscovery.h"
#include "commands/DischargeOff.h"
#include "config/StackConfig.h"
#include "context/Clock.h"
#include "context/Monitor.h"
#include "headless/Console.h"
#include "headless/HeadlessDesktop.h"
#include "headless/ReadingWaiters.h"
#include "measure/FastPass.h"
#include "state/Result.h"

namespace kestrav::sim {
class Simulator;
}
namespace kestrav::history {
class Tracing;
}

namespace kestrav::headless {

struct PecCheck {
  int received = 0, computed = 0;
  bool ok = false;
};

struct CellsReading {
  int board = 0;
  std::array<double, 12> volts{};
  std::array<int, 12> codes{};
  PecCheck pec;
};

struct TempsReading {
  int board = 0;
  double etmp1 = 0, etmp2 = 0, itmp = 0;
  std::array<int, 3> codes{};
  PecCheck pec;
};

struct FlagsReading {
  int board = 0;
  std::uint16_t uv = 0, ov = 0;  // bit n: cell n + 1
  std::array<int, 3> raw{};
  PecCheck pec;
};

struct ConfigReading {
  int board = 0;
  std::array<int, 6> registers{};
  double vuv = 0, vov = 0;  // decoded from CFGR4, CFGR5
  bool matchesPrepared = false;
  PecCheck pec;
};

// What the window holds prepared for one board (not what the chip has).
struct PreparedConfig {
  std::array<int, 6> registers{};
  int cdc = 0;
  bool cell10 = false, lvlpl = false, gpio1 = false, gpio2 = false;
  std::uint16_t discharge = 0, mask = 0;  // bit n: cell n + 1
  double vuv = 0, vov = 0;
};

enum class ConfigFlag { Cell10, Lvlpl, Gpio1, Gpio2 };
enum class Start { Cells, OpenWire, Temps, PollAdc, PollInt };

// One pass over the stack: every board's cells, temperatures and flags.
struct BoardSnapshot {
  int board = 0;
  std::string address;
  CellsReading cells;
  TempsReading temps;
  FlagsReading flags;
  std::array<std::string, 12> statuses;
};

struct SessionOptions {
  bool pecMatchOnly = true;
  std::string tracePath;  // the same trace lines as --trace; none when empty
  int settleMs = 0;       // wait between a conversion start and its read
  // How long a read waits for the cycle's next reading of its board; a
  // whole cycle of ten boards with a datalog takes four seconds.
  int cycleWaitMs = 10000;
};

// A configuration change from a client or a controller: the fields given
// change, every other bit stays as the chip was last written.
struct ConfigChange {
  std::optional<int> cdc;  // 0..7
  std::optional<bool> cell10, lvlpl, gpio1, gpio2;
  std::optional<std::uint16_t> discharge, mask;  // bit n: cell n + 1
  std::optional<double> vuv, vov;                // volts, as typed in the threshold boxes
};

// The answer of a step that may wait for the cycle: called on the
// Monitor's thread, at once or when the reading came or the wait ran out.
template <class T>
using Completion = std::function<void(Result<T>)>;

using commands::DischargeOffBoard;
using commands::DischargeOffReport;
using commands::DischargeOffVerdict;

class Session {
 public:
  // Opens the bridge of `uri`, starts the program's model on it and asks
  // the bridge who it is (its port built by app::makePort). Nothing (and
  // the reason) when the place is not understood, the trace cannot be
  // written, the port cannot be opened (BridgeUnavailable: "the bridge on
  // /dev/ttyUSB9 could not be opened: No such file or directory") or the
  // bridge is refused.
  static Result<std::unique_ptr<Session>> open(const std::string& uri, const SessionOptions& options);
  // On a port of the caller's choice (tests); `simulator` when it plays it.
  static Result<std::unique_ptr<Session>> open(std::unique_ptr<link::BridgePort> port,
                                               std::shared_ptr<sim::Simulator> simulator,
                                               const SessionOptions& options);
  // A program's own session on its own desktop (kestrav-log, whose
  // messages go to its console): nothing is asked of the bridge until
  // start(), so that the program first attaches what watches the monitor
  // (a trace, telemetry, its save before an end).
  Session(std::unique_ptr<link::BridgePort> port, HeadlessDesktop& desktop, context::Clock& clock);
  // A guest on a Monitor that is already running (the window's), used on
  // that Monitor's thread only and gone before it. Its dialogs are to be
  // answered by its own headless desktop, whose messages the steps turn
  // into their failures (headless/CoreSession routes them there).
  Session(context::Monitor& running, const SessionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The window's start: the model wired and the bridge asked who it is.
  // Refused, with what it answered, when it does not name the chip.
  Done start();

  const std::string& identification() const { return m_.identification; }
  // The simulator behind a "sim:" stack, else nullptr.
  sim::Simulator* simulator() const { return simulator_.get(); }
  // Once the bridge is lost every step fails with Fault::BridgeLost.
  bool lost() const { return m_.ended(); }
  bool guest() const { return guest_; }
  // A cycle runs whose readings answer the reads (OnOff = 1).
  bool cycleRuns() const { return m_.stack.OnOff == 1; }

  // Stack size 1..10 and the boards' bus addresses (0x80..0x8F).
  int boards() const { return m_.stack.CARDSTACK + 1; }
  Done setBoards(int boards);
  int address(int board) const;
  Done setAddress(int board, int address);

  // "PEC Match Only".
  bool pecMatchOnly() const { return m_.ui.Check_AUTO.value() != 0; }
  Done setPecMatchOnly(bool on);
  // Broadcast choice of Check5(command) (0 PLADC .. 5 WRCFG); the window
  // carries the boxes shown over to every board it selects.
  bool broadcast(int command) const;
  Done setBroadcast(int command, bool on);

  // Configuration prepared for a board, edited as the boxes edit it.
  Result<PreparedConfig> prepared(int board);
  Done setCdc(int board, int mode);
  Done setConfigFlag(int board, ConfigFlag flag, bool on);
  Done setDischarge(int board, std::uint16_t cells);
  Done setMask(int board, std::uint16_t cells);
  // One board's thresholds (per-board mode), or every board's (global
  // mode); a threshold not given keeps its value. The window's message when
  // the pair is refused, and then nothing changes.
  Done setThresholds(int board, std::optional<double> vuv, std::optional<double> vov);
  Done setAllThresholds(double vuv, double vov);

  // WRITE CONFIG for `board`, addressed to it or broadcast to every chip.
  Done writeConfig(int board, bool broadcast);

  // A client's or a controller's write: the bytes last written to the
  // board's address (by anyone: the window's addressed or broadcast WRITE
  // CONFIG, another client), with only the fields of `change` changed,
  // sent addressed to that board. Refused (ControlUnavailable) while the
  // operator holds unwritten edits for that board, that is while its
  // prepared bytes differ from what the window last wrote to it (from the
  // start-up values before any write). The prepared values and the boxes
  // stay the operator's; the read-back row of the selected board is
  // blanked when it is the one written, as after the window's own write,
  // and shows the change at the next READ CONFIG (red where it differs
  // from the operator's prepared bytes).
  Done changeConfig(int board, const ConfigChange& change);
  // The discharge switches opened and verified (commands/DischargeOff):
  // every address written this run, or every address 0x80..0x8F.
  // BridgeLost when the bridge went meanwhile.
  Result<DischargeOffReport> dischargeOff(bool everyAddress);
  // The read buttons' commands with the cycle's retries (as "PEC Match
  // Only" says). Cells and temperatures start a conversion first when
  // `start`, broadcast or addressed by the broadcast choice.
  // While a cycle runs, the configuration is read addressed between two
  // of its steps (the cycle reads it only while a datalog collects).
  Result<ConfigReading> readConfig(int board);
  Result<CellsReading> readCells(int board, bool start);
  Result<TempsReading> readTemps(int board, bool start);
  Result<FlagsReading> readFlags(int board);
  // The same, answering through `done`: at once when nothing runs, else
  // when the cycle accepts its next reading of the board, or with NotTaken
  // when none came within SessionOptions::cycleWaitMs (the forms above
  // return ControlUnavailable then, since the cycle cannot run while they
  // wait on its thread).
  void readCells(int board, bool start, Completion<CellsReading> done);
  void readTemps(int board, bool start, Completion<TempsReading> done);
  void readFlags(int board, Completion<FlagsReading> done);
  void readAll(Completion<std::vector<BoardSnapshot>> done);
  // Ends the waits whose time ran out (the core thread calls it after
  // every event; the cycle's own steps do too).
  void expireWaits();
  // The start and poll buttons, for `board` where addressed.
  Done start(int board, Start what);
  // Each cell's status as the window classifies it ("OK", "DC", ...).
  Result<std::array<std::string, 12>> statuses(int board);
  // Every board of the stack in one fast pass (measure/FastPass): a
  // broadcast start of each conversion, then every board's reads; no
  // datalog sample. While a cycle runs: each board's next whole visit of
  // the cycle (its cells, temperatures and flags).
  Result<std::vector<BoardSnapshot>> readAll();

  // A configuration file's stack put into the window and written to every
  // board, then read back and compared (NotTaken names the board).
  Done writeStackConfig(const config::StackConfig& c);

  // --- Datalog -------------------------------------------------------------
  // Datalog > Create New Setup, answered with `workbook` and an interval of
  // `seconds` as typed; collection runs afterwards. NotTaken when the set-up
  // refused an answer (the window's message says which).
  Done createDatalog(const std::string& workbook, const std::string& seconds);
  // One tick of Timer1: the next step of the cycle, as the window paces it.
  void timerTick();
  // One fast pass over the stack (measure/FastPass), recording the datalog
  // sample when collection runs.
  measure::FastPassResult fastPass(const measure::FastPassOptions& options);
  // START D-LOG after a read gave up and stopped the cycle.
  void restartDatalog();
  // The VIEW export of the ring to the set-up's workbook; also after the
  // bridge was lost (the save before the end). Io with the window's message
  // when the workbook could not be written.
  Done exportDatalog();

  // --- Program business ----------------------------------------------------
  // What a program or a script keeps beside the user's steps: the stack's
  // configuration as a file or as JSON text, who watches the stack from
  // outside, and the state of the run that a program's own loop asks about.

  // The prepared configuration (not what the chips hold) in the layout of
  // File > Save Stack Configuration...; a text in that layout, or such a
  // file, checked and put into the window as File > Open puts a file
  // (grey, prepared, nothing written to the chips). OutOfRange with the
  // refusal ("board 2 \"vuv\": ..."), and nothing changed, when the text
  // or the file is refused; Io when the file was not written. A guest may
  // not put a configuration into the operator's window (ControlUnavailable).
  std::string configJson() const;
  Done applyConfigJson(const std::string& text);
  Done loadConfig(const std::string& path);
  Done saveConfig(const std::string& path) const;

  // Who watches the stack from outside: every bridge transaction (a trace,
  // a traffic log), every accepted reading (a history, the telemetry), the
  // run's journal lines, handler ends and end (the telemetry). Each place
  // holds one observer, which must outlive its place; nullptr empties it.
  // A trace of the options loses its place. The window's places are the
  // window's: a guest is refused (ControlUnavailable).
  struct Watchers {
    link::TransactionObserver* transactions = nullptr;
    context::ReadingObserver* readings = nullptr;
    context::RunObserver* run = nullptr;
  };
  Done watch(const Watchers& watchers);

  // How many times a garbled identification is asked again, within a
  // second, before the bridge is taken for lost (none by default, as in
  // the window, whose setting a guest may not change).
  Done setIdentificationRetries(int retries);
  // The next timerTick() is the datalog pass's step that records a sample.
  bool tickRecordsSample() const;
  // Timer1's interval: the window's pace of the cycle.
  std::chrono::milliseconds tickInterval() const;
  // The board the window has selected (the target of an addressed WRITE CONFIG).
  int selectedBoard() const;
  // The set-up's workbook, which exportDatalog() writes.
  const std::string& datalogWorkbook() const;
  // The datalog's journal is still wanted: no line of it failed.
  bool journalKept() const;
  // The status the program ends with once the stack ended it (lost()).
  int exitStatus() const;
  // Why the port last failed to open, or done when it opened: what a
  // program adds to its line when the bridge was never heard.
  const Done& lastPortOpen() const;

  // --- Discovery -----------------------------------------------------------
  // Which addresses 0x80..0x8F answer the configuration read, three attempts
  // each: with a valid PEC, garbled (two chips on one address) or not at
  // all (commands/AddressDiscovery). The reads run at link level, beside the
  // window's routines, so no reply buffer, board record, selection or box of
  // the window changes. With `adopt`, the stack then takes the addresses that
  // answered with a valid PEC, in order and gaps skipped, as its size and
  // its boards' addresses, and the board selected before is selected again
  // (the last board when the stack became shorter); NotTaken, and nothing
  // changed, when none or more than ten answered so. When no address
  // answered at all the bridge is asked who it is: a bridge gone is lost
  // (BridgeUnavailable, with the port's reason, when it cannot be opened).
  Result<std::vector<commands::AddressFinding>> discover(bool adopt);

 private:
  friend class SessionInternals;  // headless/SessionInternals.h

  // A script's session: the boxes a step shows are kept only until the step
  // returns its reason.
  Session(std::unique_ptr<link::BridgePort> port, std::shared_ptr<sim::Simulator> simulator,
          const SessionOptions& options);
  Done usable() const;
  Done inStack(int board) const;
  // A step that would change the operator's choices, on a guest.
  Done operatorsOwn() const;
  Done selectBoard(int board);
  // `read` run on `board` as the selected board's read runs, with
  // BRDnumber pointed at it (and the cycle held, OnOff = 0, when
  // `holdCycle`) and put back, the selected board's displays then shown
  // again.
  Done addressed(int board, bool holdCycle, const std::function<Done()>& read);
  void showSelectedAgain();
  // The synchronous form of a read that may wait for the cycle.
  template <class T>
  Result<T> now(const std::function<void(Completion<T>)>& ask);
  template <class T>
  void fromCycle(state::ReadCommand c, int board, std::function<T()> take, Completion<T> done);
  // A reading of `board`: the cycle's next one of `c` while it runs, else
  // `read` addressed to the board; then what `of` takes of the stack.
  template <class T>
  void readOrWait(int board, state::ReadCommand c, T (Session::*of)(int) const, const std::function<Done()>& read,
                  Completion<T> done);
  Result<std::vector<BoardSnapshot>> snapshots() const;
  // Done when the operator has written every edit of `board`;
  // ControlUnavailable naming the board while edits are unwritten.
  Done editsWritten(int board) const;
  // The bridge still there after a step; the boxes it showed are dropped.
  Done afterStep() const;
  Done readWithRetries(int board, state::ReadCommand c, void (*read)(context::Monitor&));
  // The failure of a read that gave up after its attempts, with both PECs.
  Error gaveUp(int board, state::ReadCommand c) const;
  void settle() const;
  // What the last reads of `board` left in the stack's state.
  CellsReading cellsOf(int board) const;
  TempsReading tempsOf(int board) const;
  FlagsReading flagsOf(int board) const;

  // Refused: the pair just typed: the codes kept are not those asked for.
  Done thresholdsKept(int firstBoard, int lastBoard, float vuv, float vov) const;

  mutable std::ostringstream messages_;  // a script's session: the boxes of the current step
  std::unique_ptr<Console> quietConsole_;
  std::unique_ptr<HeadlessDesktop> quietDesktop_;
  HeadlessDesktop& desktop_;
  context::SystemClock systemClock_;
  std::shared_ptr<sim::Simulator> simulator_;
  std::unique_ptr<context::Monitor> own_;
  context::Monitor& m_;
  bool guest_ = false;
  bool script_ = false;  // Session::open's: opens the switches when it closes
  ReadingWaiters waiters_;
  std::unique_ptr<history::Tracing> tracing_;
  SessionOptions options_;
};

}  // namespace kestrav::headless
