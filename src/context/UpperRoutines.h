#pragma once
// Routines of the subsystems above context that a lower one has to run, as
// the window's routines call each other across subsystems: a read that gives
// up stops the running cycle with the continuous button's action (measure),
// the datalog's start presses START D-LOG (measure) and its toggle applies
// "PEC Match Only" again and clears the reading boxes (measure), and a
// board's PEC display judges that board's slot again (commands). Held as
// hooks on the Monitor, so every include points down. The shell sets them
// when it wires the window (app::wireMainWindow), which every Monitor that
// runs the window's routines goes through; before that each does nothing,
// as no control of an unwired window does anything either.

#include <functional>

#include "state/BoardStack.h"

namespace kestrav::context {

struct Monitor;

struct UpperRoutines {
  // measure::Command1_click: the command buttons' one handler, by index.
  std::function<void(Monitor&, int index)> Command1_click = [](Monitor&, int) {};
  // measure::Check_AUTO_Click: AUTORESTARTflag and the status line from "PEC Match Only".
  std::function<void(Monitor&)> Check_AUTO_Click = [](Monitor&) {};
  // measure::CLEAR_LOCAL_READINGS: the cell, temperature and flag boxes cleared.
  std::function<void(Monitor&)> CLEAR_LOCAL_READINGS = [](Monitor&) {};
  // commands::verifyLocal: the PEC display judges read `c` in the selected board's slot.
  std::function<void(Monitor&, state::ReadCommand c)> verifyLocal = [](Monitor&, state::ReadCommand) {};
};

}  // namespace kestrav::context
