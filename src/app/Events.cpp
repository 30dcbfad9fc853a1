/*
 * Connects the main window's controls to the routines of the measuring, configuration and datalog
 * subsystems, and gives the core its entry points for load, timer ticks and close. Every connected
 * handler goes through a wrapper that does nothing once the Monitor has ended and otherwise holds
 * a HandlerScope while the routine runs. The scope raises `m.handlerDepth`, and that depth is what
 * makes `timerTick` skip a tick while any handler is still running. The handlers hold the Monitor
 * by reference, so the Monitor must outlive the window model's controls.
 */
#include "app/Events.h"

#include "app/Startup.h"
#include "commands/DischargeOff.h"
#include "commands/PecVerification.h"
#include "config/BoardSelection.h"
#include "config/ConfigRegisters.h"
#include "config/Thresholds.h"
#include "datalog/Viewing.h"
#include "datalog/Setup.h"
#include "measure/Continuous.h"
#include "measure/Dispatcher.h"

namespace kestrav::app {

using context::Control;
using context::MainWindowModel;

namespace {

// Marks an event handler as running for the length of its scope.
class HandlerScope {
 public:
  // Handlers can nest, for example when a routine sets a control that fires its own handler, so
  // the count only goes up here.
  explicit HandlerScope(Monitor& m) : m_(m) { ++m_.handlerDepth; }
  ~HandlerScope() {
    // Only the outermost handler reports: with depth 2 the inner scope's end leaves 1 and says
    // nothing, and the outer scope's end reaches 0 and calls `handlerReturned` once.
    if (--m_.handlerDepth == 0 && m_.runObserver != nullptr) m_.runObserver->handlerReturned(m_);
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  Monitor& m_;
};

using IndexRoutine = void (*)(Monitor&, int);
using PlainRoutine = void (*)(Monitor&);

// The returned handler captures `m` by reference and passes the control's index in its array on to
// the routine.
Control::IndexHandler route(Monitor& m, IndexRoutine r) {
  return [&m, r](int index) {
    if (m.ended()) return;
    HandlerScope scope(m);
    r(m, index);
  };
}

// For single controls and menu items, the index the control passes is dropped.
Control::IndexHandler route(Monitor& m, PlainRoutine r) {
  return [&m, r](int) {
    if (m.ended()) return;
    HandlerScope scope(m);
    r(m);
  };
}

// Every control in the array gets the same routine, and the index it passes tells the routine
// which control was clicked.
template <std::size_t N>
void routeClicks(std::array<Control, N>& controls, Monitor& m, IndexRoutine r) {
  for (Control& c : controls) c.onClick(route(m, r));
}

}  // namespace

void wireMainWindow(Monitor& m) {
  // `m.upper` is given the same routines that the clicks wired below reach.
  m.upper.Command1_click = &measure::Command1_click;
  m.upper.Check_AUTO_Click = &measure::Check_AUTO_Click;
  m.upper.CLEAR_LOCAL_READINGS = &measure::CLEAR_LOCAL_READINGS;
  m.upper.verifyLocal = &commands::verifyLocal;

  MainWindowModel& ui = m.ui;
  ui.mnuExit.onClick(route(m, &mnuExit_Click));
  ui.mnuCreateNewSetup.onClick(route(m, &datalog::mnuCreateNewSetup_Click));
  ui.mnuUsePreviousSetup.onClick(route(m, &datalog::mnuUsePreviousSetup_Click));
  ui.mnuViewLastDatalog.onClick(route(m, &datalog::mnuViewLastDatalog_Click));

  routeClicks(ui.Command1, m, &measure::Command1_click);
  routeClicks(ui.Command4, m, &config::Command4_Click);
  ui.Combo1.onClick(route(m, &config::Combo1_Click));
  ui.Combo2.onClick(route(m, &config::Combo2_Click));
  routeClicks(ui.Check5, m, &config::Check5_Click);

  routeClicks(ui.Check0, m, &config::Check0_Click);
  routeClicks(ui.Check1, m, &config::Check1_Click);
  routeClicks(ui.Check2, m, &config::Check2_Click);
  routeClicks(ui.Check3, m, &config::Check3_Click);
  routeClicks(ui.Command0, m, &config::Command0_Click);
  routeClicks(ui.Option1, m, &config::Option1_Click);
  routeClicks(ui.Command2, m, &config::Command2_Click);

  for (Control& box : ui.Text2) {
    box.onGotFocus(route(m, &config::Text2_GotFocus));
    box.onLostFocus(route(m, &config::Text2_LostFocus));
    // Once the program has ended the key handler returns 0 without calling `Text2_Keypress`;
    // otherwise it returns whatever that routine returns.
    box.onKeyPress([&m](int index, int key) {
      if (m.ended()) return 0;
      HandlerScope scope(m);
      return config::Text2_Keypress(m, index, key);
    });
  }

  ui.Check_AUTO.onClick(route(m, &measure::Check_AUTO_Click));

  // The "SET I/O MODE" boxes are a legend of what checked and unchecked
  // mean: they stay readable (enabled) but a click never changes them.
  for (Control& box : ui.Check4)
    box.onClick([&box](int index) { box.setValue(index == 0 ? 1 : 0); });

  // Switches a controller of this program closed of its own accord are
  // opened again on every road out that still reaches the bridge.
  m.openSwitchesBeforeEnd = [](Monitor& mon) {
    // Each failure's text is added to `endNote`: the first one sets it, and a later one is
    // appended after "; ", so "A" followed by "B" gives "A; B".
    if (const Done opened = commands::openSwitchesAtEnd(mon); !opened)
      mon.endNote += (mon.endNote.empty() ? "" : "; ") + opened.error().text;
  };
}

void loadMainWindow(Monitor& m) {
  // Unlike the routed handlers, this does not check `ended()` first.
  HandlerScope scope(m);
  Form_Load(m);
}

void timerTick(Monitor& m) {
  // A tick is dropped, not delayed, while a handler is still running (depth above 0), when Timer1
  // is disabled, or after the end.
  if (m.ended() || m.handlerDepth > 0 || !m.ui.Timer1.enabled()) return;
  HandlerScope scope(m);
  Timer1_Timer(m);
}

void closeRequested(Monitor& m) {
  if (m.ended()) return;
  // `Form_Unload` runs without a HandlerScope, so it raises no depth and no `handlerReturned`
  // comes from it.
  Form_Unload(m);
}

}  // namespace kestrav::app
