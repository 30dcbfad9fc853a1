/*
 * Sits between the monitor and the Publisher. attach makes it the monitor's reading and run
 * observer, and each reading is still handed to the observer that was there before. Cell and
 * temperature codes are only stored per board; they are published when statuses are shown, filled
 * in with each board's statuses, number and address. After every handler it republishes the
 * stack's description when addresses or cell counts change, and compares the run's flags with the
 * previous handler's to publish datalog events. ended and finish pass the end of the run to the
 * publisher once.
 */
#include "telemetry/RunWatch.h"

#include <cstdio>

#include "link/CommandStrings.h"
#include "state/ChipFacts.h"

namespace kestrav::telemetry {

namespace {

// Matches the size of boards_; readings for board indexes outside 0..9 are forwarded but not
// stored.
constexpr int kBoards = 10;

std::string hexByte(int v) {
  char buf[8];
  // Masking to the low byte keeps the text at four characters, so 0x1FF gives "0xFF".
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
  return buf;
}

// PECflag names the read last verified: 1 RDCFG, 2 RDCV, 3 RDFLG, 4 RDTMP.
const char* commandName(int pecFlag) {
  // A zero or out-of-range flag gives an empty name instead of converting to a read command that
  // does not exist.
  if (pecFlag < 1 || pecFlag > state::kReadCommands) return "";
  return state::mnemonic(static_cast<state::ReadCommand>(pecFlag - 1));
}

std::string whyEnded(int status) {
  if (status == 0) return "closed";
  if (status == context::kExitRefused) return "bridge lost or refused";
  // Statuses above 128 follow the shell's 128-plus-signal convention, so 130 is reported with the
  // name of signal 2.
  if (status > 128) return std::string("ended by ") + context::signalName(status - 128);
  return "failed";
}

}  // namespace

void RunWatch::attach(context::Monitor& m) {
  // The previous observer is saved before this one takes its place; without it, that observer
  // would stop getting readings.
  passReadingsTo(m.readingObserver);
  m.readingObserver = this;
  m.runObserver = this;
}

void RunWatch::cellsRead(context::TimePoint t, int board, const std::array<std::uint16_t, 12>& codes,
                         const context::BoardSettings& settings) {
  // Forwarded before the range check, so the next observer also sees boards this class does not
  // keep.
  if (next_ != nullptr) next_->cellsRead(t, board, codes, settings);
  if (board < 0 || board >= kBoards) return;
  BoardReadings& b = boards_[static_cast<std::size_t>(board)];
  b.time = t;
  b.cellCodes = codes;
  b.tenCells = settings.tenCells;
}

void RunWatch::temperaturesRead(context::TimePoint t, int board, const std::array<std::uint16_t, 3>& codes) {
  if (next_ != nullptr) next_->temperaturesRead(t, board, codes);
  if (board < 0 || board >= kBoards) return;
  BoardReadings& b = boards_[static_cast<std::size_t>(board)];
  b.time = t;
  b.temperatureCodes = codes;
}

void RunWatch::flagsRead(context::TimePoint t, int board, const std::array<std::uint8_t, 3>& flags) {
  if (next_ != nullptr) next_->flagsRead(t, board, flags);
}

void RunWatch::statusesShown(context::TimePoint t, int boards, std::span<const int> statuses) {
  if (next_ != nullptr) next_->statusesShown(t, boards, statuses);
  // The bound is the smallest of the shown boards, 10 and the described addresses, so nothing is
  // published before describeWhenChanged has run.
  for (int b = 0; b < boards && b < kBoards && b < static_cast<int>(described_.addresses.size()); ++b) {
    BoardReadings& r = boards_[static_cast<std::size_t>(b)];
    if (r.time == context::TimePoint{}) continue;  // no cells read yet
    // Statuses hold 12 per board in order: board index 2 starts at 24. A short span leaves the
    // remaining statuses as they were.
    for (int c = 0; c < 12 && static_cast<std::size_t>(b * 12 + c) < statuses.size(); ++c)
      r.statuses[static_cast<std::size_t>(c)] = statuses[static_cast<std::size_t>(b * 12 + c)];
    r.board = b + 1;
    r.address = described_.addresses[static_cast<std::size_t>(b)];
    publisher_.boardReadings(r);
  }
}

void RunWatch::sampleJournaled(const std::string& journalPath, int boards, const std::vector<std::string>& fields) {
  publisher_.sample(journalPath, boards, fields);
}

void RunWatch::describeWhenChanged(const context::Monitor& m) {
  if (m.identification.empty()) return;
  StackDescription now;
  now.program = described_.program;
  // CARDSTACK is treated as the last board's index, so 3 gives four boards, capped at 10.
  const int boards = std::min(m.stack.CARDSTACK, kBoards - 1) + 1;
  for (int b = 0; b < boards; ++b) {
    now.addresses.push_back(addressText(m.stack.board[static_cast<std::size_t>(b)].BRDaddress));
    // A board whose cells were not read yet counts as 12 cells.
    now.cellsPerBoard.push_back(boards_[static_cast<std::size_t>(b)].tenCells ? 10 : 12);
  }
  // The program name is copied from described_, so only addresses or cell counts can trigger a new
  // description.
  if (now.addresses == described_.addresses && now.cellsPerBoard == described_.cellsPerBoard) return;
  described_ = now;
  publisher_.describe(now);
}

void RunWatch::handlerReturned(const context::Monitor& m) {
  describeWhenChanged(m);
  const RunState now{m.datalog.DATACOLLECTflag == 1, m.stack.OnOff == 1, m.stack.MEASURESKIPflag == 1,
                     link::readTargetBoard(m.stack)};
  // The first handler only records the state, so a datalog already running is not reported as
  // started.
  if (before_) {
    const RunState& was = *before_;
    if (now.skipped && !was.skipped) {
      // The read that gave up went to the board the cycle was on.
      const int board = was.running ? m.stack.BRDread : now.boardRead;
      // PECflag is 1-based, so PECflag 2 gives c 1; address and PEC bytes are added only when both
      // c and the board are in range.
      const int c = m.stack.PECflag - 1;
      nlohmann::json detail = {{"command", commandName(m.stack.PECflag)}, {"board", board + 1}};
      if (c >= 0 && c < state::kReadCommands && board >= 0 && board < kBoards) {
        const state::BoardRecord& r = m.stack.board[static_cast<std::size_t>(board)];
        detail["address"] = addressText(r.BRDaddress);
        detail["received_pec"] = hexByte(r.PECrx[static_cast<std::size_t>(c)]);
        detail["computed_pec"] = hexByte(r.PECcalc[static_cast<std::size_t>(c)]);
      }
      publisher_.event("give-up", detail);
    }
    // At most one datalog event per handler. A pause in the handler that gave up is left out,
    // since the give-up event already covers it.
    if (now.setUp && !was.setUp)
      publisher_.event("datalog-started", {{"workbook", m.datalog.NewFile}, {"sample_points", m.datalog.SETpoint}});
    else if (!now.setUp && was.setUp)
      publisher_.event("datalog-stopped", {{"workbook", m.datalog.NewFile}, {"saved", m.datalog.LastDATAlog}});
    else if (now.setUp && was.running && !now.running && !(now.skipped && !was.skipped))
      publisher_.event("datalog-paused", nlohmann::json::object());
    else if (now.setUp && !was.running && now.running)
      publisher_.event("datalog-resumed", nlohmann::json::object());
  }
  before_ = now;
}

void RunWatch::ended(const context::Monitor& m) {
  // A refused bridge gets its own event first; the finish that follows carries the status.
  if (m.exitStatus() == context::kExitRefused) publisher_.event("bridge-lost", {{"identification", m.identification}});
  finish(whyEnded(m.exitStatus()), m.exitStatus());
}

void RunWatch::finish(const std::string& why, int status) {
  // ended and the program's own finish may both arrive; only the first reaches the publisher.
  if (finished_) return;
  finished_ = true;
  publisher_.finish(why, status);
}

}  // namespace kestrav::telemetry
