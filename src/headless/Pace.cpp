/*
 * Chooses and runs how a headless collection moves on: WindowPace ticks Timer1 at the timer's
 * interval, and FastPace runs back-to-back fast passes and counts the passes that finished.
 */
#include "headless/Pace.h"

#include <algorithm>

namespace kestrav::headless {

WindowPace::WindowPace(const Session& s)
    : interval_(std::max(std::chrono::milliseconds(1), s.tickInterval())) {}

bool WindowPace::step(Session& s) {
  // Read before timerTick moves the cycle on, so it tells whether this tick runs the recording
  // step.
  const bool sample = s.tickRecordsSample();
  s.timerTick();
  return sample;
}

bool FastPace::step(Session& s) {
  const measure::FastPassResult r = s.fastPass(options_);
  // A pass that gave up still reports whether it sampled, but it is not counted.
  if (r.end == measure::FastPassEnd::Done) ++passes_;
  return r.sampled;
}

void FastPace::addFigures(ProgressFigures& f, Clock::duration elapsed) const {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  f.passesPerSecond = seconds > 0.0 ? static_cast<double>(passes_) / seconds : 0.0;
}

std::unique_ptr<CollectionPace> makePace(const LogOptions& o, const Session& s) {
  if (o.pace == LogPace::Fast)
    return std::make_unique<FastPace>(measure::FastPassOptions{.settle = std::chrono::milliseconds(o.settleMs)});
  return std::make_unique<WindowPace>(s);
}

}  // namespace kestrav::headless
