#pragma once
// The session's Monitor and desktop, for the units of headless/ that stand
// beside the session rather than on its steps: kestrav-log's files made
// ahead, its progress line and its ends (the save before an end it did not
// choose, a stop signal), which take the context's shutdown road, and
// CoreSession, which hands the core thread the desktop that answers a
// guest's dialogs. A client of the session (the Python binding, a server)
// takes the session's steps instead and never includes this.

#include "context/Monitor.h"
#include "headless/HeadlessDesktop.h"
#include "headless/Session.h"

namespace kestrav::headless {

class SessionInternals {
 public:
  static context::Monitor& monitor(Session& s) { return s.m_; }
  static const context::Monitor& monitor(const Session& s) { return s.m_; }
  static HeadlessDesktop& desktop(Session& s) { return s.desktop_; }
};

}  // namespace kestrav::headless
