/*
 * Opens a trace writer, then installs a TransactionTap on the monitor's clock, with that writer as
 * its only sink, as the link's observer. The destructor clears the observer before the tap and the
 * writer are destroyed.
 */
#include "history/Tracing.h"

#include <utility>

namespace kestrav::history {

Result<std::unique_ptr<Tracing>> Tracing::start(context::Monitor& m, const std::string& path) {
  Result<std::unique_ptr<TraceWriter>> writer = TraceWriter::open(path);
  // The writer's Io error is passed on unchanged.
  if (!writer) return writer.error();
  return std::unique_ptr<Tracing>(new Tracing(m, std::move(*writer)));
}

Tracing::Tracing(context::Monitor& m, std::unique_ptr<TraceWriter> writer)
    : monitor_(m), writer_(std::move(writer)), tap_(m.clock) {
  tap_.add(*writer_);
  monitor_.link.setObserver(&tap_);
}

Tracing::~Tracing() { monitor_.link.setObserver(nullptr); }

}  // namespace kestrav::history
