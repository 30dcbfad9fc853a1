#include "headless/ReadingWaiters.h"

#include <utility>

namespace kestrav::headless {

void ReadingWaiters::attach(context::Monitor& m) {
  next_ = m.readingObserver;
  m.readingObserver = this;
}

void ReadingWaiters::detach(context::Monitor& m) {
  if (m.readingObserver == this) m.readingObserver = next_;
}

void ReadingWaiters::wait(state::ReadCommand c, int board, context::TimePoint deadline, Arrived arrived) {
  waits_.push_back({c, board, deadline, std::move(arrived)});
}

void ReadingWaiters::complete(state::ReadCommand c, int board) {
  // Taken out before any runs: what a completion does may add waits.
  std::vector<Wait> done;
  for (auto it = waits_.begin(); it != waits_.end();) {
    if (it->command == c && it->board == board) {
      done.push_back(std::move(*it));
      it = waits_.erase(it);
    } else {
      ++it;
    }
  }
  for (Wait& w : done) w.arrived(true);
}

void ReadingWaiters::expire(context::TimePoint now) {
  std::vector<Wait> done;
  for (auto it = waits_.begin(); it != waits_.end();) {
    if (it->deadline <= now) {
      done.push_back(std::move(*it));
      it = waits_.erase(it);
    } else {
      ++it;
    }
  }
  for (Wait& w : done) w.arrived(false);
}

void ReadingWaiters::cellsRead(context::TimePoint t, int board, const std::array<std::uint16_t, 12>& codes,
                               const context::BoardSettings& settings) {
  if (next_ != nullptr) next_->cellsRead(t, board, codes, settings);
  complete(state::ReadCommand::RDCV, board);
}

void ReadingWaiters::temperaturesRead(context::TimePoint t, int board, const std::array<std::uint16_t, 3>& codes) {
  if (next_ != nullptr) next_->temperaturesRead(t, board, codes);
  complete(state::ReadCommand::RDTMP, board);
}

void ReadingWaiters::flagsRead(context::TimePoint t, int board, const std::array<std::uint8_t, 3>& flags) {
  if (next_ != nullptr) next_->flagsRead(t, board, flags);
  complete(state::ReadCommand::RDFLG, board);
}

void ReadingWaiters::statusesShown(context::TimePoint t, int boards, std::span<const int> statuses) {
  if (next_ != nullptr) next_->statusesShown(t, boards, statuses);
  expire(t);
}

}  // namespace kestrav::headless
