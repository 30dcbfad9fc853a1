#pragma once
// The session's Monitor, for the units of headless/ that are built on one:
// kestrav-log's files made ahead, its progress line and its ends (the save
// before an end it did not choose, a stop signal), which stand on the
// context's shutdown road rather than on a user's step. A client of the
// session (the Python binding, a server) takes the session's steps instead
// and never includes this.

#include "context/Monitor.h"
#include "headless/Session.h"

namespace kestrav::headless {

class SessionMonitor {
 public:
  static context::Monitor& of(Session& s) { return s.m_; }
  static const context::Monitor& of(const Session& s) { return s.m_; }
};

}  // namespace kestrav::headless
