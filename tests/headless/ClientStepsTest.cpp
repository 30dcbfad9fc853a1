// Steps a client or a controller takes on a stack whose window belongs to
// an operator: reads that leave the window's choices and the datalog
// alone, configuration writes that start from what the chip was last
// written, and the discharge switches opened and checked.

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/UserSteps.h"
#include "datalog/TempFolder.h"
#include "headless/Session.h"
#include "headless/SessionInternals.h"
#include "link/TransactionObserver.h"
#include "support/MonitorFixture.h"

namespace kestrav::headless {
namespace {

// What the operator sees and chose: the selected board, every box of the
// configuration rows, the broadcast boxes, the threshold scope, the
// prepared bytes.
struct OperatorsView {
  int selected = 0;
  std::vector<int> boxes;
  std::vector<std::string> buttons;  // the command buttons' captions (CONTINUOUS, START D-LOG, ...)
  std::array<std::array<std::string, 6>, 3> prepared;

  static OperatorsView of(const context::Monitor& m) {
    OperatorsView v;
    v.selected = m.stack.BRDnumber;
    const context::MainWindowModel& ui = m.ui;
    for (const auto* row : {&ui.Check0, &ui.Check1, &ui.Check2, &ui.Check3})
      for (const context::Control& c : *row) v.boxes.push_back(c.value());
    for (const context::Control& c : ui.Check5) v.boxes.push_back(c.value());
    for (const context::Control& c : ui.Option1) v.boxes.push_back(c.value());
    for (const context::Control& c : ui.Command1) v.buttons.push_back(c.caption());
    for (int b = 0; b < 3; ++b) v.prepared[b] = m.stack.board[b].CFGRset;
    return v;
  }
  bool operator==(const OperatorsView&) const = default;
};

// `boards` simulated boards on a bare window, the stack sized to them.
context::Monitor& simulatedStack(test::MonitorFixture& f, int boards) {
  sim::SimOptions o;
  o.boards = boards;
  context::Monitor& m = f.startOnSimulator(o);
  app::chooseBoards(m, boards);
  return m;
}

struct WrittenStrings : link::TransactionObserver {
  std::vector<std::string> written;
  void transactionDone(const link::Transaction& t) override { written.push_back(t.written); }
};

// A datalog collects on a stack of three; the operator has board 1 selected.
// A client asks for board 3's cells, and later for the whole stack: each is
// answered by the cycle's next reading, nothing is sent for it, the
// operator's window stays as it was and the datalog gets no sample beyond
// the cycle's own.
TEST(ClientSteps, AReadDuringACycleIsTheCyclesNextReadingOfThatBoard) {
  test::TempFolder folder;
  auto opened = Session::open("sim:3?seed=5", {});
  ASSERT_TRUE(opened);
  Session& s = **opened;
  context::Monitor& m = SessionInternals::monitor(s);
  ASSERT_TRUE(s.setBoards(3));
  ASSERT_TRUE(s.createDatalog(folder.file("run.xls"), "60"));
  ASSERT_EQ(m.stack.OnOff, 1);
  ASSERT_EQ(m.stack.BRDnumber, 0);
  s.simulator()->setCellVolts(2, 1, 3.123);
  const OperatorsView before = OperatorsView::of(m);
  WrittenStrings link;
  m.link.setObserver(&link);

  std::optional<Result<CellsReading>> cells;
  s.readCells(2, true, [&](Result<CellsReading> r) { cells.emplace(std::move(r)); });
  EXPECT_FALSE(cells) << "answered before the cycle read board 3";
  EXPECT_TRUE(link.written.empty()) << "a read of its own: " << link.written.front();
  // The waiting read is no read of its own either.
  EXPECT_EQ(s.readCells(2, true).error().kind, Fault::ControlUnavailable);
  EXPECT_TRUE(link.written.empty());

  int collectionSteps = 0;
  const int firstPoint = m.datalog.DATApoint;
  for (int tick = 0; tick < 100 && !cells; ++tick) {
    if (m.stack.MEASUREflag == 3) ++collectionSteps;  // the cycle's own sample
    s.timerTick();
  }
  ASSERT_TRUE(cells);
  ASSERT_TRUE(*cells) << (*cells).error().text;
  const CellsReading& r = **cells;
  EXPECT_EQ(r.board, 2);
  EXPECT_NEAR(r.volts[0], 3.123, 0.002);
  EXPECT_TRUE(r.pec.ok);
  // The RDCV the cycle sent last was board 3's, at 0x83.
  std::string lastRdcv;
  for (const std::string& w : link.written)
    if (w.find("T04") == 6) lastRdcv = w;
  EXPECT_EQ(lastRdcv.substr(0, 9), "MSxT83T04");
  EXPECT_EQ(OperatorsView::of(m), before);
  EXPECT_EQ(m.datalog.DATApoint - firstPoint, collectionSteps);

  std::optional<Result<std::vector<BoardSnapshot>>> all;
  const int pointBefore = m.datalog.DATApoint;
  const std::size_t sentBefore = link.written.size();
  s.readAll([&](Result<std::vector<BoardSnapshot>> r2) { all.emplace(std::move(r2)); });
  EXPECT_FALSE(all) << "answered before the cycle read the stack";
  EXPECT_EQ(link.written.size(), sentBefore);
  collectionSteps = 0;
  for (int tick = 0; tick < 100 && !all; ++tick) {
    if (m.stack.MEASUREflag == 3) ++collectionSteps;
    s.timerTick();
  }
  ASSERT_TRUE(all);
  ASSERT_TRUE(*all);
  ASSERT_EQ((*all)->size(), 3u);
  EXPECT_NEAR((**all)[2].cells.volts[0], 3.123, 0.002);
  EXPECT_EQ(m.datalog.DATApoint - pointBefore, collectionSteps);
  EXPECT_EQ(OperatorsView::of(m), before);

  // The configuration, which the cycle reads only for its samples, is read
  // between two of its steps; one that gives up does not stop the cycle.
  link.written.clear();
  const int other = (m.stack.BRDread + 1) % 3;  // not the board the cycle reads next
  auto config = s.readConfig(other);
  ASSERT_TRUE(config) << config.error().text;
  EXPECT_TRUE(config->pec.ok);
  ASSERT_EQ(link.written.size(), 1u);
  EXPECT_EQ(link.written[0].substr(0, 9), "MSxT8" + std::to_string(other + 1) + "T02");
  s.simulator()->setFaultShares(1.0, 0, 0);
  auto gaveUp = s.readConfig(other);
  ASSERT_FALSE(gaveUp);
  EXPECT_EQ(gaveUp.error().kind, Fault::PecGaveUp);
  EXPECT_EQ(m.stack.OnOff, 1);
  EXPECT_EQ(m.datalog.DATACOLLECTflag, 1);
  EXPECT_EQ(OperatorsView::of(m), before);
  m.link.setObserver(nullptr);
}

// With no cycle running, a read is the board's own, addressed to it, and
// the operator's selection stays; the displays show the selected board.
TEST(ClientSteps, AReadWithNoCycleAddressesItsBoardAndKeepsTheSelection) {
  test::MonitorFixture f;
  context::Monitor& m = simulatedStack(f, 3);
  f.simulator->setCellVolts(2, 4, 3.456);
  Session guest(m, {});
  app::setBroadcast(m, 2, false);  // STCVAD addressed by the board read
  const OperatorsView before = OperatorsView::of(m);
  f.script->written.clear();
  auto r = guest.readCells(2, true);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_NEAR(r->volts[3], 3.456, 0.002);
  EXPECT_EQ(f.script->written, (std::vector<std::string>{"MSxS83S10X", "MSxT83T04RRRRRRRRRRRRRRRRRRRX"}));
  EXPECT_EQ(OperatorsView::of(m), before);
  EXPECT_EQ(m.ui.Text1[3].text(), " 0.000V  ");  // board 1's cell 4, never read
  // The operator's choices are the operator's.
  EXPECT_EQ(guest.setBoards(2).error().kind, Fault::ControlUnavailable);
  EXPECT_EQ(guest.setDischarge(1, 1).error().kind, Fault::ControlUnavailable);
  EXPECT_EQ(guest.writeConfig(1, false).error().kind, Fault::ControlUnavailable);
  EXPECT_EQ(OperatorsView::of(m), before);
}

// A wait the cycle does not answer ends with a reason: at its time-out
// when the cycle never reaches the board, at once when the operator stops
// the cycle.
TEST(ClientSteps, AWaitTheCycleDoesNotAnswerEndsWithAReason) {
  {
    test::MonitorFixture f;
    context::Monitor& m = simulatedStack(f, 3);
    SessionOptions so;
    so.cycleWaitMs = 1000;
    Session guest(m, so);
    ASSERT_TRUE(app::toggleContinuous(m));
    ASSERT_EQ(m.stack.OnOff, 1);
    std::optional<Result<FlagsReading>> flags;
    guest.readFlags(2, [&](Result<FlagsReading> r) { flags.emplace(std::move(r)); });
    f.clock.when += std::chrono::milliseconds(1001);
    app::timerTick(m);  // reads board 1's cells, then looks at the waits
    ASSERT_TRUE(flags);
    ASSERT_FALSE(*flags);
    EXPECT_EQ(flags->error().kind, Fault::NotTaken);
    EXPECT_EQ(flags->error().board, 2);
    EXPECT_EQ(flags->error().command, "RDFLG");
  }
  {
    test::MonitorFixture f;
    context::Monitor& m = simulatedStack(f, 3);
    Session guest(m, {});
    ASSERT_TRUE(app::toggleContinuous(m));
    std::optional<Result<FlagsReading>> flags;
    guest.readFlags(2, [&](Result<FlagsReading> r) { flags.emplace(std::move(r)); });
    ASSERT_TRUE(app::toggleContinuous(m));
    ASSERT_EQ(m.stack.OnOff, 0);
    guest.expireWaits();
    ASSERT_TRUE(flags);
    ASSERT_FALSE(*flags);
    EXPECT_EQ(flags->error().kind, Fault::NotTaken);
    EXPECT_NE(flags->error().text.find("the cycle stopped"), std::string::npos) << flags->error().text;
  }
}

// A whole-stack read asked for between a board's cells and its flags is not
// finished by those flags: each board's answer is one whole visit begun
// after the request, its cells as new as its flags.
TEST(ClientSteps, AWholeStackReadDuringACycleIsOneWholeVisitOfEachBoard) {
  test::MonitorFixture f;
  context::Monitor& m = simulatedStack(f, 2);
  Session guest(m, {});
  f.simulator->setCellVolts(0, 1, 3.000);
  ASSERT_TRUE(app::toggleContinuous(m));
  app::timerTick(m);  // board 1's cells
  ASSERT_EQ(m.stack.BRDread, 0);
  ASSERT_EQ(m.stack.MEASUREflag, 1);
  f.simulator->setCellVolts(0, 1, 3.500);
  std::optional<Result<std::vector<BoardSnapshot>>> all;
  guest.readAll([&](Result<std::vector<BoardSnapshot>> r) { all.emplace(std::move(r)); });
  for (int tick = 0; tick < 20 && !all; ++tick) app::timerTick(m);
  ASSERT_TRUE(all);
  ASSERT_TRUE(*all) << all->error().text;
  ASSERT_EQ((*all)->size(), 2u);
  EXPECT_NEAR((**all)[0].cells.volts[0], 3.500, 0.002);
}

// The operator writes board 2 with cell 2's switch closed. A client then
// changes the duty cycle and the switches: the chip gets what it was last
// written with only those fields changed, addressed to it. Once the
// operator edits board 2 without writing, a client's write is refused.
TEST(ClientSteps, AClientsWriteStartsFromTheLastWrittenBytesAndWaitsForTheOperatorsEdits) {
  test::MonitorFixture f;
  context::Monitor& m = simulatedStack(f, 3);
  Session guest(m, {});
  app::setBroadcast(m, 5, false);
  ASSERT_TRUE(app::selectBoard(m, 1));
  app::setDischarge(m, 2, true);
  ASSERT_TRUE(app::writeConfig(m));
  ASSERT_EQ(f.script->written.back(), "MSxT82T01SE0S02S00S00S00S00X");
  const OperatorsView before = OperatorsView::of(m);

  ConfigChange change;
  change.cdc = 3;
  change.discharge = 1u << 4;  // cell 5 only
  ASSERT_TRUE(guest.changeConfig(1, change));
  EXPECT_EQ(f.script->written.back(), "MSxT82T01SE3S10S00S00S00S00X");
  EXPECT_EQ(OperatorsView::of(m), before);
  // A second change starts from the first.
  ConfigChange mask;
  mask.mask = 1u << 11;  // cell 12
  ASSERT_TRUE(guest.changeConfig(1, mask));
  EXPECT_EQ(f.script->written.back(), "MSxT82T01SE3S10S00S80S00S00X");
  // Board 3 was never written: its start-up bytes.
  ASSERT_TRUE(guest.changeConfig(2, change));
  EXPECT_EQ(f.script->written.back(), "MSxT83T01SE3S10S00S00S00S00X");

  app::setDischarge(m, 3, true);  // prepared, not written
  const std::size_t sent = f.script->written.size();
  const Done refused = guest.changeConfig(1, change);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Fault::ControlUnavailable);
  EXPECT_NE(refused.error().text.find("board 2"), std::string::npos) << refused.error().text;
  EXPECT_EQ(f.script->written.size(), sent);
  // Board 3 has no edits of the operator: still taken.
  EXPECT_TRUE(guest.changeConfig(2, mask));
  // Written by the operator, board 2 is free again.
  ASSERT_TRUE(app::writeConfig(m));
  EXPECT_TRUE(guest.changeConfig(1, change));
  EXPECT_EQ(f.script->written.back(), "MSxT82T01SE3S10S00S00S00S00X");
}

// The window's broadcast wrote every chip; the chip at 0x83 is missing.
// Discharge off writes each address it knows without a DCC bit and reads it
// back: two verified, one unreachable. Asked for every address, the ones
// nobody answers are unreachable too, and nothing is written to them.
TEST(ClientSteps, DischargeOffNamesEachBoardVerifiedOrUnreachable) {
  test::MonitorFixture f;
  sim::SimOptions o;
  o.addresses = {0x81, 0x82};
  context::Monitor& m = f.startOnSimulator(o);
  app::chooseBoards(m, 3);
  app::setBroadcast(m, 5, true);
  app::setDischarge(m, 1, true);
  app::setDischarge(m, 12, true);
  ASSERT_TRUE(app::writeConfig(m));
  ASSERT_EQ(f.script->written.back(), "MSxT01SE0S01S08S00S00S00X");
  Session guest(m, {});
  const OperatorsView before = OperatorsView::of(m);

  auto r = guest.dischargeOff(false);
  ASSERT_TRUE(r) << r.error().text;
  ASSERT_EQ(r->boards.size(), 3u);
  EXPECT_EQ(commands::describe(*r), "0x81 verified, 0x82 verified, 0x83 unreachable");
  EXPECT_FALSE(r->allVerified());
  for (const char* written : {"MSxT81T01SE0S00S00S00S00S00X", "MSxT82T01SE0S00S00S00S00S00X"})
    EXPECT_GE(f.script->count(written), 1) << written;
  EXPECT_EQ(OperatorsView::of(m), before);

  f.script->written.clear();
  auto every = guest.dischargeOff(true);
  ASSERT_TRUE(every);
  ASSERT_EQ(every->boards.size(), 16u);
  int verified = 0;
  for (const DischargeOffBoard& b : every->boards) verified += b.verdict == DischargeOffVerdict::Verified;
  EXPECT_EQ(verified, 2);
  // Written only where a base is known: the three the broadcast wrote.
  std::set<std::string> writtenTo;
  for (const std::string& w : f.script->written)
    if (w.find("T01S") == 6) writtenTo.insert(w.substr(4, 2));
  EXPECT_EQ(writtenTo, (std::set<std::string>{"81", "82", "83"}));
}

// A controller that closed switches of its own accord: every end but a lost
// bridge opens them through the same routine.
TEST(ClientSteps, TheProgramsEndOpensTheSwitchesAControllerClosed) {
  for (const int status : {0, context::kExitRefused}) {
    test::MonitorFixture f;
    context::Monitor& m = simulatedStack(f, 2);
    Session guest(m, {});
    ConfigChange on;
    on.discharge = 0x0FFF;
    ASSERT_TRUE(guest.changeConfig(1, on));
    m.writtenConfigs.noteClosedOnItsOwn();
    f.script->written.clear();
    m.end(status);
    EXPECT_EQ(f.script->count("MSxT82T01SE0S00S00S00S00S00X"), status == 0 ? 1 : 0) << status;
  }
}

}  // namespace
}  // namespace kestrav::headless
