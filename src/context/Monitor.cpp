/*
 * Ends the run only once: it opens the discharge switches first, except on a refused bridge, then
 * stops the timer, tells the run observer and quits the desktop with the status.
 */
#include "context/Monitor.h"

#include <utility>

namespace kestrav::context {

Monitor::Monitor(std::unique_ptr<link::BridgePort> port, Desktop& d, Clock& c)
    : link(std::move(port)), desktop(d), clock(c) {}

void Monitor::end(int status) {
  if (ended_) return;
  if (status != kExitRefused && openSwitchesBeforeEnd) {
    // The hook is moved out and cleared before it runs, so a call to end() from inside it cannot
    // run it a second time.
    const std::function<void(Monitor&)> open = std::move(openSwitchesBeforeEnd);
    openSwitchesBeforeEnd = nullptr;
    open(*this);
    if (ended_) return;  // the bridge went while they were opened
  }
  ended_ = true;
  exitStatus_ = status;
  ui.Timer1.setEnabled(false);
  if (runObserver != nullptr) runObserver->ended(*this);
  desktop.quit(status);
}

}  // namespace kestrav::context
