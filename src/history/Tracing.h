#pragma once
// The trace of a script's session, which keeps no traffic log of its own:
// one call attaches a trace file to the monitor's bridge link,
//
//   auto tracing = history::Tracing::start(monitor, path);
//   if (!tracing) return tracing.error();   // Io: "cannot write FILE: reason"
//
// and the trace runs until the object goes (which detaches it again). It
// takes the link's one observer place; a program that also shows the
// traffic uses a TransactionTap with both sinks instead.

#include <memory>
#include <string>

#include "context/Monitor.h"
#include "history/TraceWriter.h"
#include "history/TransactionTap.h"
#include "state/Result.h"

namespace kestrav::history {

class Tracing {
 public:
  static Result<std::unique_ptr<Tracing>> start(context::Monitor& m, const std::string& path);
  ~Tracing();
  Tracing(const Tracing&) = delete;
  Tracing& operator=(const Tracing&) = delete;

  const TraceWriter& writer() const { return *writer_; }
  TraceWriter& writer() { return *writer_; }

 private:
  Tracing(context::Monitor& m, std::unique_ptr<TraceWriter> writer);

  context::Monitor& monitor_;
  std::unique_ptr<TraceWriter> writer_;
  TransactionTap tap_;
};

}  // namespace kestrav::history
