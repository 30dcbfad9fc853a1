#pragma once
// Steps that wait for the cycle's next reading of a board. While the
// window's cycle or a pace loop runs, a client's read of board n is
// answered by the next reading of board n the cycle accepts, never by a
// read of its own (a read of its own would go to the cycle's board BRDread,
// and one that gave up would stop the cycle). The waits are completed on
// the Monitor's thread once the cycle's step that brought the reading has
// painted the cells' statuses (so a snapshot taken then is the step's
// whole result), with a time-out when the cycle brings none in time, or
// at once when the cycle stops.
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
  enum class End { Arrived, TimedOut, CycleStopped };
  // Runs once, with how the wait ended.
  using Arrived = std::function<void(End)>;

  // Put first among the monitor's reading observers; the one before stays
  // behind it and hears everything as before.
  void attach(context::Monitor& m);
  // Taken out again, when nobody was put in front of it since.
  void detach(context::Monitor& m);
  // Who hears every reading after it (a program's history or telemetry).
  void passOn(context::ReadingObserver* next) { next_ = next; }

  void wait(state::ReadCommand c, int board, context::TimePoint deadline, Arrived arrived);
  // Completes, as timed out, every wait whose deadline is not after `now`.
  void expire(context::TimePoint now);
  // Completes every wait: the cycle that was to answer them stopped.
  void abandon();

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
    bool came = false;  // the reading came; the wait ends once its step is painted
  };
  void came(state::ReadCommand c, int board);
  // Takes out the waits `which` picks and ends them with `end`.
  template <class Pick>
  void finish(Pick which, End end);

  context::ReadingObserver* next_ = nullptr;
  std::vector<Wait> waits_;
};

}  // namespace kestrav::headless
