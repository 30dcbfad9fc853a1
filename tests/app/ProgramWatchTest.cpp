// What a program attaches to watch the stack: the trace of every bridge
// transaction, and the exit status a trace that lost lines leaves.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/Events.h"
#include "app/ProgramWatch.h"
#include "datalog/TempFolder.h"
#include "history/TrafficLog.h"
#include "support/MonitorFixture.h"

namespace kestrav::app {
namespace {

int linesIn(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Every transaction reaches the trace and the traffic log the program
// shows; readings go to the program's history; a whole trace leaves the
// run's status as it is.
TEST(ProgramWatch, TheTraceAndTheTrafficLogHearEveryTransaction) {
  test::TempFolder folder;
  test::MonitorFixture f;
  context::Monitor& m = f.startOnSimulator();
  const std::string path = folder.file("trace.tsv");
  auto watch = ProgramWatch::open("kestrav-gui", path, {}, f.clock);
  ASSERT_TRUE(watch.ok()) << watch.error().text;
  history::TrafficLog traffic;
  (*watch)->showTraffic(traffic);
  struct : context::ReadingObserver {
    void cellsRead(context::TimePoint, int, const std::array<std::uint16_t, 12>&, const context::BoardSettings&) override {}
    void temperaturesRead(context::TimePoint, int, const std::array<std::uint16_t, 3>&) override {}
    void flagsRead(context::TimePoint, int, const std::array<std::uint8_t, 3>&) override {}
    void statusesShown(context::TimePoint, int, std::span<const int>) override {}
  } history;
  (*watch)->attach(m, &history);
  EXPECT_EQ(m.readingObserver, &history);  // no telemetry to stand before it
  EXPECT_EQ(m.runObserver, nullptr);
  for (int i = 0; i < 3; ++i) timerTick(m);
  EXPECT_EQ(linesIn(path), 3);  // the heartbeat's identification, once a tick
  EXPECT_EQ(traffic.size(), 3u);
  EXPECT_EQ((*watch)->finish(kExitDone), kExitDone);
  EXPECT_EQ((*watch)->finish(kExitUsage), kExitUsage);
}

// A trace on a full disk is told once on standard error, in the program's
// name, and the program that otherwise succeeded fails; a failure stays
// the failure it was.
TEST(ProgramWatch, ATraceThatStopsIsToldOnceAndFailsTheRun) {
  test::MonitorFixture f;
  context::Monitor& m = f.startOnSimulator();
  auto watch = ProgramWatch::open("kestrav-gui", "/dev/full", {}, f.clock);
  ASSERT_TRUE(watch.ok()) << watch.error().text;
  (*watch)->attach(m, nullptr);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) timerTick(m);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kestrav-gui: cannot write /dev/full: No space left on device\n");
  EXPECT_FALSE(m.ended());  // the stack goes on without its trace
  EXPECT_EQ((*watch)->finish(kExitDone), kExitFailed);
  EXPECT_EQ((*watch)->finish(kExitUsage), kExitUsage);
}

TEST(ProgramWatch, ATraceThatCannotBeCreatedIsTheReason) {
  test::FixedClock clock;
  auto watch = ProgramWatch::open("kestrav-log", "/nonexistent-folder/trace.tsv", {}, clock);
  ASSERT_FALSE(watch.ok());
  EXPECT_EQ(watch.error().kind, Fault::Io);
  EXPECT_EQ(watch.error().text, "cannot write /nonexistent-folder/trace.tsv: No such file or directory");

  // Nothing asked for, nothing in the monitor's places.
  auto none = ProgramWatch::open("kestrav-log", "", {}, clock);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ((*none)->transactions(), nullptr);
  EXPECT_EQ((*none)->run(), nullptr);
}

}  // namespace
}  // namespace kestrav::app
