/*
 * Builds, from a program's trace path and telemetry options, the observers its monitor gets, then
 * turns the program's exit status into the one to exit with. open fills only the parts asked for:
 * a trace writer that becomes the transaction tap's first sink, and a publisher with the RunWatch
 * it feeds. transactions, readings and run hand out whichever parts exist, and attach places all
 * three on a monitor. finish comes last, after the run.
 */
#include "app/ProgramWatch.h"

#include <iostream>
#include <utility>

namespace kestrav::app {

Result<std::unique_ptr<ProgramWatch>> ProgramWatch::open(const std::string& program, const std::string& tracePath,
                                                          const telemetry::TelemetryOptions& telemetry,
                                                          context::Clock& clock, TellTrouble tellTrace) {
  std::unique_ptr<ProgramWatch> w(new ProgramWatch(clock));
  if (!tracePath.empty()) {
    Result<std::unique_ptr<history::TraceWriter>> trace = history::TraceWriter::open(tracePath);
    if (!trace) return trace.error();
    w->trace_ = std::move(*trace);
    // The default reporter holds its own copy of the program name, because the trace writer keeps
    // the lambda after open returns.
    if (!tellTrace) tellTrace = [program](const std::string& what) { std::cerr << program + ": " + what + "\n"; };
    w->trace_->onFailure(std::move(tellTrace));
    // The trace becomes the tap's first sink, so transactions() stops returning null.
    w->showTraffic(*w->trace_);
  }
  if (telemetry.broker) {
    // A second instance publishing as the same bench is refused here.
    Result<std::unique_ptr<telemetry::Publisher>> publisher = telemetry::Publisher::open(
        telemetry, program, [program](const std::string& text) { std::cerr << program + ": " + text + "\n"; });
    if (!publisher) return publisher.error();
    w->publisher_ = std::move(*publisher);
    w->runWatch_ = std::make_unique<telemetry::RunWatch>(*w->publisher_, program);
  }
  return w;
}

ProgramWatch::~ProgramWatch() = default;

void ProgramWatch::showTraffic(history::TrafficSink& log) {
  tap_.add(log);
  tapped_ = true;
}

link::TransactionObserver* ProgramWatch::transactions() { return tapped_ ? &tap_ : nullptr; }

context::ReadingObserver* ProgramWatch::readings(context::ReadingObserver* keeper) {
  // Without telemetry, keeper comes back as it was, null included. With telemetry, RunWatch sits
  // in front and passes each reading on to keeper.
  if (!runWatch_) return keeper;
  runWatch_->passReadingsTo(keeper);
  return runWatch_.get();
}

context::RunObserver* ProgramWatch::run() { return runWatch_.get(); }

void ProgramWatch::attach(context::Monitor& m, context::ReadingObserver* keeper) {
  m.link.setObserver(transactions());
  m.readingObserver = readings(keeper);
  m.runObserver = run();
}

int ProgramWatch::finish(int status) {
  // Only a done status can be lowered. For example, kExitDone with an unhealthy trace becomes
  // kExitFailed, and any other status passes unchanged.
  if (status == kExitDone && trace_ && !trace_->healthy()) status = kExitFailed;
  if (runWatch_) runWatch_->finish(status == kExitDone ? "done" : "failed", status);
  return status;
}

}  // namespace kestrav::app
