/*
 * Opens the trace file and writes one line per transaction under a mutex, flushing each one. The
 * first failed write marks the writer unhealthy, drops every later line and calls the failure
 * callback once, after the lock is released.
 */
#include "history/TraceWriter.h"

#include <cerrno>
#include <cstring>

namespace kestrav::history {

Result<std::unique_ptr<TraceWriter>> TraceWriter::open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    const int reason = errno;  // before anything else can overwrite it
    return error(Fault::Io, "cannot write " + path + ": " + std::strerror(reason));
  }
  // The constructor is private, so a writer always comes from here with a file that opened.
  return std::unique_ptr<TraceWriter>(new TraceWriter(f, path));
}

TraceWriter::~TraceWriter() { std::fclose(file_); }

void TraceWriter::record(const TrafficEntry& e) {
  const std::string line = traceLine(e) + '\n';
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    if (!healthy_) return;
    // The flush after every line keeps the file complete up to the last transaction.
    if (std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0) return;
    healthy_ = false;
    failure = "cannot write " + path_ + ": " + std::strerror(errno);
  }
  // Only the call that cleared healthy_ gets here, and it runs outside the lock, so the callback
  // can call healthy() without a deadlock.
  if (tell_) tell_(failure);
}

bool TraceWriter::healthy() const {
  std::lock_guard lock(mutex_);
  return healthy_;
}

}  // namespace kestrav::history
