#pragma once
// What a program on the bridge attaches to watch the stack, as its command
// line asks: the --trace file of every bridge transaction and the lab
// telemetry (--mqtt ...), both opened before the bridge is asked anything,
// and the exit status they leave at the program's own end. kestrav-gui and
// kestrav-log build them here, once:
//
//   auto watch = app::ProgramWatch::open("kestrav-log", tracePath, telemetry, clock);
//   if (!watch.ok()) { std::cerr << "kestrav-log: " << watch.error().text << '\n'; return app::kExitUsage; }
//   ... the monitor's observer places take (*watch)->transactions() and the rest ...
//   return (*watch)->finish(status);

#include <functional>
#include <memory>
#include <string>

#include "app/ExitStatus.h"
#include "context/Clock.h"
#include "context/Monitor.h"
#include "history/TraceWriter.h"
#include "history/TransactionTap.h"
#include "state/Result.h"
#include "telemetry/Publisher.h"
#include "telemetry/RunWatch.h"
#include "telemetry/TelemetryOptions.h"

namespace kestrav::app {

class ProgramWatch {
 public:
  // A line of the program's about a trace that stopped ("cannot write FILE:
  // reason"), said once, on the thread of the transaction.
  using TellTrouble = std::function<void(const std::string&)>;

  // `program` names the program on standard error and in the telemetry.
  // Without `tellTrace` the trouble goes to standard error as
  // "program: cannot write FILE: reason". Io with the reason when the trace
  // file cannot be created or the telemetry's persistence folder or lock
  // cannot be had; the program then ends with kExitUsage.
  static Result<std::unique_ptr<ProgramWatch>> open(const std::string& program, const std::string& tracePath,
                                                    const telemetry::TelemetryOptions& telemetry,
                                                    context::Clock& clock, TellTrouble tellTrace = {});
  ~ProgramWatch();
  ProgramWatch(const ProgramWatch&) = delete;
  ProgramWatch& operator=(const ProgramWatch&) = delete;

  // Every bridge transaction goes to the trace; a program that also shows
  // the traffic adds its log here, before the link runs.
  void showTraffic(history::TrafficSink& log);
  // The link's observer: the tap of the trace and the traffic log, or
  // nothing when neither is there.
  link::TransactionObserver* transactions();
  // Accepted readings: the telemetry first, which hands each on unchanged
  // to `keeper` (the program's history, or nullptr); `keeper` itself
  // without telemetry.
  context::ReadingObserver* readings(context::ReadingObserver* keeper = nullptr);
  // The run's journal lines, handler ends and the end: the telemetry, or nothing.
  context::RunObserver* run();
  // All three places of a monitor the program drives itself (kestrav-gui).
  void attach(context::Monitor& m, context::ReadingObserver* keeper);

  telemetry::Publisher* publisher() { return publisher_.get(); }

  // The program's own end with `status`: a trace that lost lines fails a
  // run that otherwise succeeded, and the telemetry is told how the run
  // ended (unless the monitor's end told it already). The status to exit with.
  int finish(int status);

 private:
  explicit ProgramWatch(context::Clock& clock) : tap_(clock) {}

  history::TransactionTap tap_;
  bool tapped_ = false;  // the tap has a sink
  std::unique_ptr<history::TraceWriter> trace_;
  std::unique_ptr<telemetry::Publisher> publisher_;
  std::unique_ptr<telemetry::RunWatch> runWatch_;  // goes before the publisher it feeds
};

}  // namespace kestrav::app
