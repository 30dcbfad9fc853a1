#pragma once
// Steps that wait for the cycle's next reading of a board. While the
// window's cycle or a pace loop runs, a client's read of board n is
// answered by the next reading of board n the cycle accepts, never by a
// read of its own (a read of its own would go to the cycle's board BRDread,
// and one that gave up would stop the cycle). The waits are completed on
// the Monitor's thread: where the cycle hands its accepted readings to the
// reading observer, or with a time-out when the cycle brings none in time.
// Nothing blocks: on the core thread the cycle runs on the same thread as
// the step that waits.

#include <chrono>
#include <functional>
#include <vector>

#include "context/Monitor.h"
#include "context/ReadingObserver.h"
#include "state/BoardStack.h"

namespace kestrav::headless {

class ReadingWaiters : public context::ReadingObserver {
 public:
  // `arrived` runs once: true when the reading came, false at the time-out.
  using Arrived = std::function<void(bool arrived)>;

  // Put first among the monitor's reading observers; the one before stays
  // behind it and hears everything as before.
  void attach(context::Monitor& m);
  // Taken out again, when nobody was put in front of it since.
  void detach(context::Monitor& m);

  void wait(state::ReadCommand c, int board, context::TimePoint deadline, Arrived arrived);
  // Completes, as timed out, every wait whose deadline is not after `now`.
  void expire(context::TimePoint now);
  bool empty() const { return waits_.empty(); }

  void cellsRead(context::TimePoint t, int board, const std::array<std::uint16_t, 12>& codes,
                 const context::BoardSettings& settings) override;
  void temperaturesRead(context::TimePoint t, int board, const std::array<std::uint16_t, 3>& codes) override;
  void flagsRead(context::TimePoint t, int board, const std::array<std::uint8_t, 3>& flags) override;
  void statusesShown(context::TimePoint t, int boards, std::span<const int> statuses) override;

 private:
  struct Wait {
    state::ReadCommand command;
    int board;
    context::TimePoint deadline;
    Arrived arrived;
  };
  void complete(state::ReadCommand c, int board);

  context::ReadingObserver* next_ = nullptr;
  std::vector<Wait> waits_;
};

}  // namespace kestrav::headless
