/*
 * Makes the waits hook into the monitor's chain of reading observers. Each reading is passed on to
 * the next observer and then marks matching waits as come. Waits are completed only when
 * statusesShown reports that the step has painted, or when expire or abandon ends them. finish
 * removes the chosen waits before it calls any of them, so a callback may safely add new waits.
 */
#include "headless/ReadingWaiters.h"

#include <utility>

namespace kestrav::headless {

void ReadingWaiters::attach(context::Monitor& m) {
  // The previous first observer is kept as next_, so it goes on hearing every reading.
  next_ = m.readingObserver;
  m.readingObserver = this;
}

// If another observer was attached in front since then, the chain is left as it is.
void ReadingWaiters::detach(context::Monitor& m) {
  if (m.readingObserver == this) m.readingObserver = next_;
}

void ReadingWaiters::wait(state::ReadCommand c, int board, context::TimePoint deadline, Arrived arrived) {
  waits_.push_back({c, board, deadline, std::move(arrived)});
}

template <class Pick>
void ReadingWaiters::finish(Pick which, End end) {
  // Taken out before any runs: what a completion does may add waits.
  std::vector<Wait> done;
  // Only waits already in the list are chosen; waits added by a callback below wait for a later
  // call.
  for (auto it = waits_.begin(); it != waits_.end();) {
    if (which(*it)) {
      done.push_back(std::move(*it));
      it = waits_.erase(it);
    } else {
      ++it;
    }
  }
  for (Wait& w : done) w.arrived(end);
}

void ReadingWaiters::came(state::ReadCommand c, int board) {
  // Marks every matching wait, so two reads of the same board and command both end with this one
  // reading.
  for (Wait& w : waits_)
    if (w.command == c && w.board == board) w.came = true;
}

void ReadingWaiters::expire(context::TimePoint now) {
  finish([now](const Wait& w) { return !w.came && w.deadline <= now; }, End::TimedOut);
}

void ReadingWaiters::abandon() {
  // Readings that already came still count as arrived; only waits the cycle never answered end as
  // CycleStopped.
  finish([](const Wait& w) { return !w.came; }, End::CycleStopped);
  finish([](const Wait&) { return true; }, End::Arrived);
}

void ReadingWaiters::cellsRead(context::TimePoint t, int board, const std::array<std::uint16_t, 12>& codes,
                               const context::BoardSettings& settings) {
  if (next_ != nullptr) next_->cellsRead(t, board, codes, settings);
  came(state::ReadCommand::RDCV, board);
}

void ReadingWaiters::temperaturesRead(context::TimePoint t, int board, const std::array<std::uint16_t, 3>& codes) {
  if (next_ != nullptr) next_->temperaturesRead(t, board, codes);
  came(state::ReadCommand::RDTMP, board);
}

void ReadingWaiters::flagsRead(context::TimePoint t, int board, const std::array<std::uint8_t, 3>& flags) {
  if (next_ != nullptr) next_->flagsRead(t, board, flags);
  came(state::ReadCommand::RDFLG, board);
}

void ReadingWaiters::statusesShown(context::TimePoint t, int boards, std::span<const int> statuses) {
  if (next_ != nullptr) next_->statusesShown(t, boards, statuses);
  // The step that brought the readings has painted its statuses: what a
  // waiting step now takes of the stack is that step's whole result.
  finish([](const Wait& w) { return w.came; }, End::Arrived);
  // Runs after the arrived waits have been completed, so a wait that came is never timed out by
  // the same step.
  expire(t);
}

}  // namespace kestrav::headless
