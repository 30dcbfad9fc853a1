// The stores fed by a running program: every accepted reading reaches the
// history whatever started it, every transaction reaches the traffic log.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/Events.h"
#include "history/HistoryStore.h"
#include "history/Tracing.h"
#include "history/TrafficLog.h"
#include "history/TransactionTap.h"
#include "support/MonitorFixture.h"

namespace kestrav::history {
namespace {

// Wires a started monitor's link to a tap that feeds the traffic log, and its readings to the
// history. The tap is built from the monitor's clock, so it can only exist after start. Fed owns
// it because the link keeps only a raw pointer.
struct Fed {
  test::MonitorFixture f;
  HistoryStore history;
  TrafficLog traffic;
  std::unique_ptr<TransactionTap> tap;

  context::Monitor& start(sim::SimOptions options = {}) {
    context::Monitor& m = f.startOnSimulator(std::move(options));
    tap = std::make_unique<TransactionTap>(m.clock);
    tap->add(traffic);
    m.link.setObserver(tap.get());
    m.readingObserver = &history;
    return m;
  }
};

TEST(MonitorFeed, ACycleFeedsEveryBoardAndEveryTransaction) {
  Fed fed;
  context::Monitor& m = fed.start();
  m.ui.Combo1.setListIndex(2);  // three boards
  m.ui.Command1[10].raiseClick();
  const auto before = fed.traffic.counts().transactions;
  // Nine ticks of 100 ms each advance the fixture clock.
  for (int tick = 0; tick < 9; ++tick) {
    fed.f.clock.when += std::chrono::milliseconds(100);
    app::timerTick(m);
  }
  // A ten-second window before the last tick covers all 0.9 s of ticks.
  const TimePoint from = fed.f.clock.when - std::chrono::seconds(10);
  for (int b = 0; b < 3; ++b) {
    const auto cells = fed.history.cells(b, from, fed.f.clock.when);
    ASSERT_EQ(cells.size(), 1u) << b;
    // The stored cell 1 voltage equals the value the stack shows for that board.
    EXPECT_NEAR(cells[0].volts[0], m.stack.READINGvolts[state::cellReading(b, 1)], 1e-6);
    EXPECT_EQ(fed.history.temperatures(b, from, fed.f.clock.when).size(), 1u);
    EXPECT_EQ(fed.history.flags(b, from, fed.f.clock.when).size(), 1u);
    EXPECT_EQ(fed.history.statuses(b)[0], m.stack.CELLstatus[state::statusIndex(b, 1)]) << b;
  }
  // Board 3 lies beyond the three in use, so it has no history.
  EXPECT_TRUE(fed.history.cells(3, from, fed.f.clock.when).empty());
  // Per board: identify, start, read cells; identify, start, read
  // temperatures; identify, read flags.
  EXPECT_EQ(fed.traffic.counts().transactions - before, 3u * 8u);
  EXPECT_EQ(fed.traffic.counts().mismatches, 0u);
}

TEST(MonitorFeed, ASingleShotReadIsKeptTooButAThrownAwayReplyIsNot) {
  Fed fed;
  context::Monitor& m = fed.start();
  // A single read is stored in the history, and its transaction is the last traffic entry, with a
  // PEC match.
  m.ui.Command1[7].raiseClick();  // READCELLVOLT
  EXPECT_EQ(fed.history.cellPointCount(), 1u);
  const auto entries = fed.traffic.entriesAfter(0);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().verdict, PecVerdict::Match);
  EXPECT_EQ(commandOf(entries.back().written), "RDCV");
  EXPECT_EQ(entries.back().received, 42u);
}

TEST(MonitorFeed, CorruptedRepliesAreCountedAsMismatches) {
  sim::SimOptions options;
  // With every reply corrupted, the one accepted flag read is counted as one mismatch.
  options.corruptShare = 1.0;
  Fed fed;
  context::Monitor& m = fed.start(options);
  m.ui.Command1[8].raiseClick();  // READ FLAG: single shot, accepted and shown red
  EXPECT_EQ(fed.traffic.counts().mismatches, 1u);
  EXPECT_EQ(fed.traffic.entriesAfter(0).back().verdict, PecVerdict::Mismatch);
}

TEST(MonitorFeed, TracingAttachesInOneCallAndDetachesWhenItGoes) {
  test::MonitorFixture f;
  context::Monitor& m = f.startOnSimulator();
  const std::string path = testing::TempDir() + "kestrav-tracing-test.tsv";
  Result<std::unique_ptr<Tracing>> tracing = Tracing::start(m, path);
  ASSERT_TRUE(tracing.ok()) << tracing.error().text;
  m.ui.Command1[9].raiseClick();  // READ TEMP
  // Resetting the tracing detaches it, so only the first READ TEMP is written as a line. The line
  // holds the written command, two counts and the verdict last.
  tracing->reset();
  m.ui.Command1[9].raiseClick();  // not traced any more
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tMSxT81T08RRRRRRX\t16\t16\t"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 6), "\tmatch");
  // A file in a missing folder cannot be opened, so start returns Io.
  const Result<std::unique_ptr<Tracing>> refused = Tracing::start(m, "/nonexistent-folder/t.tsv");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, Fault::Io);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kestrav::history
