// The session facade on the window's core thread: steps from another
// thread, answered through futures, beside the window's own events.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/Events.h"
#include "app/UserSteps.h"
#include "headless/CoreSession.h"
#include "link/ports/SimulatedPort.h"
#include "sim/Simulator.h"
#include "support/FakeDesktop.h"
#include "support/HeldWindow.h"
#include "support/ScriptedPort.h"

namespace kestrav::headless {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<sim::Simulator> threeBoards() {
  sim::SimOptions o;
  o.boards = 3;
  return std::make_shared<sim::Simulator>(o);
}

class CoreSessionTest : public ::testing::Test {
 protected:
  CoreSessionTest()
      : core(window, desktop),
        monitor(std::make_unique<test::RecordingPort>(std::make_unique<link::SimulatedPort>(simulator, false), script),
                core.desktop(), clock) {
    app::wireMainWindow(monitor);
    app::loadMainWindow(monitor);
    app::chooseBoards(monitor, 3);
  }
  ~CoreSessionTest() override { core.stop(); }

  // Hands the window's thread what the core gave it until `ready` holds;
  // false if it never did (a hung core, not a slow one).
  template <class Ready>
  bool serveUntil(Ready ready) {
    for (int i = 0; i < 20000 && !ready(); ++i) {
      window.runHeld();
      std::this_thread::sleep_for(1ms);
    }
    return ready();
  }

  std::shared_ptr<test::PortScript> script = std::make_shared<test::PortScript>();
  std::shared_ptr<sim::Simulator> simulator = threeBoards();
  test::FakeDesktop desktop;
  context::SystemClock clock;
  test::HeldWindow window;
  app::CoreThread core;
  context::Monitor monitor;
};

// The window's own event has a message box up and waits for the user. A
// discharge off asked for meanwhile is urgent: it runs, writes and
// verifies while the box is still up; the box is answered afterwards.
TEST_F(CoreSessionTest, AnUrgentDischargeOffRunsWhileAMessageBoxWaitsForTheUser) {
  app::setBroadcast(monitor, 5, false);
  ASSERT_TRUE(app::selectBoard(monitor, 1));
  app::setDischarge(monitor, 7, true);
  ASSERT_TRUE(app::writeConfig(monitor));
  CoreSession session(core, monitor);
  core.start(monitor);

  std::atomic<bool> answered{false};
  core.post(-1, [&answered](context::Monitor& m, context::Control*) {
    m.desktop.messageBox("Excessive READ CELL VOLTAGE Communication Errors!", context::kDefaultMessageTitle,
                         context::MessageButtons::OK, context::MessageIcon::None, context::MessageAnswer::OK);
    answered = true;
  });
  // The box is on its way to the window's thread, which holds it.
  for (int i = 0; i < 20000 && window.held() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(window.held(), 1u);

  std::future<Result<DischargeOffReport>> off = session.dischargeOff(false);
  ASSERT_EQ(off.wait_for(20s), std::future_status::ready);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(desktop.messages.empty());  // the user has not seen the box yet
  const Result<DischargeOffReport> r = off.get();
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(commands::describe(*r), "0x82 verified");
  EXPECT_GE(script->count("MSxT82T01SE0S00S00S00S00S00X"), 1);

  ASSERT_TRUE(serveUntil([&] { return answered.load(); }));
  EXPECT_EQ(desktop.messages.size(), 1u);
  core.stop();
}

// The window's cycle runs with board 1 selected; a client on another
// thread asks for board 3's flags and cells: the cycle's next readings
// answer, and the operator's selection stays.
TEST_F(CoreSessionTest, AClientsReadDuringTheWindowsCycleIsAnsweredByTheCycle) {
  simulator->setCellVolts(2, 9, 3.321);
  CoreSession session(core, monitor);
  core.start(monitor);
  core.post(-1, [](context::Monitor& m, context::Control*) { app::toggleContinuous(m); });
  std::future<Result<CellsReading>> cells = session.readCells(2, true);
  // A step that would change the operator's choices is refused, whatever the thread.
  std::future<Done> boards = session.post<void>([](Session& s, Completion<void> done) { done(s.setBoards(1)); });
  ASSERT_TRUE(serveUntil([&] {
    core.requestTick();
    return cells.wait_for(0s) == std::future_status::ready;
  }));
  const Result<CellsReading> r = cells.get();
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->board, 2);
  EXPECT_NEAR(r->volts[8], 3.321, 0.002);
  ASSERT_EQ(boards.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(boards.get().error().kind, Fault::ControlUnavailable);
  core.stop();
  EXPECT_EQ(monitor.stack.BRDnumber, 0);
  EXPECT_EQ(monitor.stack.CARDSTACK, 2);
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace kestrav::headless
