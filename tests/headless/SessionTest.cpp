// The headless session on the simulator: the steps with plain results, and
// every failure as a returned reason instead of a box or the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/Thresholds.h"
#include "context/ReadingObserver.h"
#include "context/RunObserver.h"
#include "datalog/TempFolder.h"
#include "headless/SessionInternals.h"
#include "support/FakeDesktop.h"
#include "support/MonitorFixture.h"
#include "headless/Session.h"
#include "link/TransactionObserver.h"
#include "link/ports/SimulatedPort.h"
#include "sim/Simulator.h"

namespace kestrav::headless {
namespace {

// Opens a session from a URI. On failure it records a non-fatal failure carrying the session's own
// reason and returns null, so each caller follows with ASSERT_TRUE to stop the test there.
std::unique_ptr<Session> openOk(const std::string& uri, SessionOptions o = {}) {
  auto s = Session::open(uri, o);
  EXPECT_TRUE(s) << s.error().text;
  return s ? std::move(*s) : nullptr;
}

// Board 1 of a four-board stack is prepared, written and read back. The other boards stay as
// opened, which shows that each setting is kept per board.
TEST(Session, ConfiguresWritesAndReadsOneBoard) {
  auto s = openOk("sim:4?seed=7");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->identification().substr(0, 9), "KESTRAV-2");
  ASSERT_TRUE(s->setBoards(4));
  EXPECT_EQ(s->boards(), 4);
  // Board indices map to addresses one above 0x80 each. Board 1 is 0x82 here, board 3 is "84" in
  // readAll below, and boards 0 to 2 are 81 to 83 in the fast-pass test.
  EXPECT_EQ(s->address(1), 0x82);

  ASSERT_TRUE(s->setThresholds(1, 3.1, 4.2));
  ASSERT_TRUE(s->setDischarge(1, 1u << 2));       // cell 3
  ASSERT_TRUE(s->setMask(1, (1u << 10) | (1u << 11)));  // cells 11, 12
  ASSERT_TRUE(s->setCdc(1, 2));
  ASSERT_TRUE(s->setConfigFlag(1, ConfigFlag::Gpio1, true));
  // prepared reports the settings as the session holds them. VUV asked as 3.1 comes back as 3.096,
  // so thresholds are compared with a tolerance and never exactly.
  auto prepared = s->prepared(1);
  ASSERT_TRUE(prepared);
  const PreparedConfig& p = *prepared;
  EXPECT_EQ(p.discharge, 1u << 2);
  EXPECT_EQ(p.mask, (1u << 10) | (1u << 11));
  EXPECT_EQ(p.cdc, 2);
  EXPECT_TRUE(p.gpio1);
  EXPECT_NEAR(p.vuv, 3.096, 1e-6);
  EXPECT_NEAR(p.vov, 4.2, 1e-6);
  auto other = s->prepared(0);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->vov, 0.0);  // per-board thresholds

  // Registers 4 and 5 are checked after the write and read-back, and matchesPrepared must hold for
  // the chip's bytes to count as the prepared configuration.
  ASSERT_TRUE(s->writeConfig(1, false));
  auto read = s->readConfig(1);
  ASSERT_TRUE(read);
  const ConfigReading& c = *read;
  EXPECT_EQ(c.registers[4], 129);
  EXPECT_EQ(c.registers[5], 175);
  EXPECT_TRUE(c.matchesPrepared);
  EXPECT_TRUE(c.pec.ok);
  // Board 0 was never written, yet its read still passes PEC: a read needs no earlier write.
  auto unwritten = s->readConfig(0);
  ASSERT_TRUE(unwritten);
  EXPECT_TRUE(unwritten->pec.ok);

  auto read1 = s->readCells(1, true);
  ASSERT_TRUE(read1);
  const CellsReading& cells = *read1;
  EXPECT_TRUE(cells.pec.ok);
  for (int i = 0; i < 12; ++i) {
    EXPECT_GT(cells.volts[i], 3.4) << i;
    EXPECT_LT(cells.volts[i], 3.8) << i;
    // Each voltage is its code scaled by 6.144/4095. For example, code 2400 gives 2400 * 6.144 /
    // 4095 ≈ 3.601 V, which lies inside the 3.4 to 3.8 V band the simulator gives.
    EXPECT_NEAR(cells.volts[i], cells.codes[i] * 6.144 / 4095, 1e-5);
  }
  auto t = s->readTemps(1, true);
  ASSERT_TRUE(t);
  EXPECT_GT(t->itmp, 2.0);
  auto f = s->readFlags(1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->uv, 0);
  EXPECT_EQ(f->ov, 0);
  // Statuses are indexed by cell from zero. Cell 1 is OK, cell 3 shows DC from the discharge bit
  // set above, and cell 11 shows MI from the mask.
  auto st = s->statuses(1);
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)[0], "OK");
  EXPECT_EQ((*st)[2], "DC");
  EXPECT_EQ((*st)[10], "MI");

  // readAll returns one snapshot per board in use, with the address as two-digit hex text.
  auto all = s->readAll();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 4u);
  EXPECT_EQ((*all)[3].address, "84");
}

// Each refused call returns its kind and the same message text the window shows, and leaves the
// prepared values as they were.
TEST(Session, RefusedValuesChangeNothingAndTellTheWindowsText) {
  auto s = openOk("sim:2");
  ASSERT_TRUE(s);
  // Eleven boards is refused, and the stack is then set to two for the checks that follow.
  EXPECT_EQ(s->setBoards(11).error().kind, Fault::OutOfRange);
  ASSERT_TRUE(s->setBoards(2));
  ASSERT_TRUE(s->setAllThresholds(3.1, 4.2));
  Done f = s->setThresholds(0, 4.2, 3.1);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind, Fault::OutOfRange);
  EXPECT_EQ(f.error().text, config::kThresholdOrderMessage);
  EXPECT_EQ(s->setAllThresholds(3.0, 6.2).error().text, config::kThresholdRangeMessage);
  // With VUV left out, the kept VUV (3.096 from setAllThresholds) is the bound, so a VOV of 3.0
  // below it is refused as an order error.
  EXPECT_EQ(s->setThresholds(1, std::nullopt, 3.0).error().text, config::kThresholdOrderMessage);  // below the kept VUV
  auto p = s->prepared(1);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->vuv, 3.096, 1e-6);
  EXPECT_NEAR(p->vov, 4.2, 1e-6);
  // Board 2 is one past the last index of a two-board stack, and bit 12 is one past the twelve
  // cells (bits 0 to 11).
  EXPECT_EQ(s->readCells(2, true).error().kind, Fault::OutOfRange);
  EXPECT_EQ(s->setAddress(0, 0x90).error().kind, Fault::OutOfRange);
  EXPECT_EQ(s->setDischarge(0, 1u << 12).error().kind, Fault::OutOfRange);
}

TEST(Session, ReadsGiveUpOrTellTheMismatchAsPecMatchOnlySays) {
  auto s = openOk("sim:2");
  ASSERT_TRUE(s);
  // With the first fault share at 1.0, every reply fails its PEC. The read retries 10 times, then
  // returns PecGaveUp with both checksums, and the session is not lost.
  s->simulator()->setFaultShares(1.0, 0, 0);
  auto gaveUp = s->readCells(0, true);
  ASSERT_FALSE(gaveUp);
  const Error& f = gaveUp.error();
  ASSERT_EQ(f.kind, Fault::PecGaveUp);
  EXPECT_EQ(f.command, "RDCV");
  EXPECT_EQ(f.attempts, 10);
  EXPECT_NE(f.received, f.computed);
  EXPECT_FALSE(s->lost());  // the session goes on

  // With PecMatchOnly off, the same bad reply is handed back as a reading with pec.ok false
  // instead of an error.
  ASSERT_TRUE(s->setPecMatchOnly(false));
  auto cells = s->readCells(0, true);
  ASSERT_TRUE(cells);
  EXPECT_FALSE(cells->pec.ok);
  EXPECT_NE(cells->pec.received, cells->pec.computed);

  s->simulator()->setFaultShares(0, 0, 0);
  cells = s->readCells(0, true);
  ASSERT_TRUE(cells);
  EXPECT_TRUE(cells->pec.ok);
}

// Keeps the string written by each transaction. count uses rfind at position 0 as a prefix test,
// so it counts the writes that begin with head.
struct WrittenStrings : link::TransactionObserver {
  std::vector<std::string> written;
  void transactionDone(const link::Transaction& t) override { written.push_back(t.written); }
  int count(const std::string& head) const {
    int n = 0;
    for (const std::string& w : written) n += w.rfind(head, 0) == 0 ? 1 : 0;
    return n;
  }
};

// Every board in one fast pass: one broadcast start of each conversion,
// then each board's reads; a read that gives up names its board and command.
TEST(Session, ReadAllIsOneFastPassOfTheStack) {
  auto s = openOk("sim:3?seed=3");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->setBoards(3));
  WrittenStrings link;
  // Only a transaction observer is attached; the reading and run places are left empty.
  ASSERT_TRUE(s->watch({.transactions = &link}));
  auto pass = s->readAll();
  ASSERT_TRUE(pass);
  const std::vector<BoardSnapshot>& all = *pass;
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(link.count("MSxS10X"), 1);  // STCVAD to every chip at once
  EXPECT_EQ(link.count("MSxS30X"), 1);  // STTMPAD to every chip at once
  for (const char* address : {"81", "82", "83"}) {
    EXPECT_EQ(link.count(std::string("MSxT") + address + "T04"), 1) << address;  // RDCV
    EXPECT_EQ(link.count(std::string("MSxT") + address + "T08"), 1) << address;  // RDTMP
    EXPECT_EQ(link.count(std::string("MSxT") + address + "T06"), 1) << address;  // RDFLG
  }
  for (const BoardSnapshot& b : all) {
    EXPECT_TRUE(b.cells.pec.ok) << b.board;
    EXPECT_GT(b.cells.volts[0], 3.4) << b.board;
    EXPECT_GT(b.temps.itmp, 2.0) << b.board;
    EXPECT_EQ(b.statuses[0], "OK") << b.board;
  }

  // With every reply corrupted, the pass stops at the first read, board 0's RDCV, so the error
  // names that board and command.
  s->simulator()->setFaultShares(1.0, 0, 0);
  auto gaveUp = s->readAll();
  ASSERT_FALSE(gaveUp);
  const Error& f = gaveUp.error();
  EXPECT_EQ(f.kind, Fault::PecGaveUp);
  EXPECT_EQ(f.board, 0);
  EXPECT_EQ(f.command, "RDCV");
  EXPECT_EQ(f.attempts, 10);
  EXPECT_NE(f.received, f.computed);
  EXPECT_FALSE(s->lost());
  // Detaches the recorder before the local `link` goes out of scope, so the session holds no
  // pointer to it.
  ASSERT_TRUE(s->watch({}));
}

// Runs for both PEC modes. Once the simulator is unplugged, the first read reports BridgeLost and
// lost() stays set, so unrelated later steps such as setBoards and writeConfig fail the same way.
TEST(Session, ALostBridgeFailsThisAndEveryLaterStep) {
  for (const bool matchOnly : {true, false}) {
    SessionOptions o;
    o.pecMatchOnly = matchOnly;
    auto s = openOk("sim:2", o);
    ASSERT_TRUE(s);
    s->simulator()->unplug();
    EXPECT_EQ(s->readFlags(0).error().kind, Fault::BridgeLost) << matchOnly;
    EXPECT_TRUE(s->lost());
    EXPECT_EQ(s->setBoards(1).error().kind, Fault::BridgeLost);
    EXPECT_EQ(s->writeConfig(0, true).error().kind, Fault::BridgeLost);
  }
}

TEST(Session, ARefusedBridgeAndBadPlacesAreReasons) {
  sim::SimOptions so;
  so.identity = "KESTRAV-3";
  auto simulator = std::make_shared<sim::Simulator>(so);
  auto refused = Session::open(std::make_unique<link::SimulatedPort>(simulator, false), simulator, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Fault::BridgeRefused);
  // A refused identity is reported with the identity the bridge gave at the start of the text.
  EXPECT_EQ(refused.error().text.substr(0, 9), "KESTRAV-3");

  // Zero or sixteen boards, a non-numeric seed, an unknown parameter, an empty tty path, an
  // unknown scheme and a missing colon are all OutOfRange.
  for (const char* bad : {"sim:0", "sim:16", "sim:4?seed=x", "sim:4?speed=1", "tty:", "usb:3", "sim4"}) {
    auto why = Session::open(bad, {});
    ASSERT_FALSE(why) << bad;
    EXPECT_EQ(why.error().kind, Fault::OutOfRange) << bad;
  }
}

// Returns an all-zero array when the read fails, so a failed read cannot make both sides compare
// equal unnoticed: EXPECT_TRUE flags it first.
TEST(Session, ASeedGivesTheSameReadingsEveryRun) {
  auto read = [](const std::string& uri) {
    auto s = openOk(uri);
    auto c = s->readCells(0, true);
    EXPECT_TRUE(c);
    return c ? c->codes : std::array<int, 12>{};
  };
  EXPECT_EQ(read("sim:1?seed=7"), read("sim:1?seed=7"));
  EXPECT_NE(read("sim:1?seed=7"), read("sim:1?seed=8"));
}

// The stack's configuration through the session: what one session gives as
// JSON or saves as a file, another takes whole; a refused text or file
// leaves the prepared configuration as it was.
TEST(SessionProgramBusiness, TheConfigurationCrossesAsJsonAndAsAFile) {
  test::TempFolder folder;
  auto first = openOk("sim:3");
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->setBoards(3));
  ASSERT_TRUE(first->setAllThresholds(3.0, 4.1));  // a file holds no board without its pair
  ASSERT_TRUE(first->setThresholds(1, 3.1, 4.2));
  ASSERT_TRUE(first->setDischarge(1, 1u << 2));
  ASSERT_TRUE(first->setAddress(2, 0x8F));
  // The JSON is taken before the save, and the file is later checked against this same text
  // through the third session.
  const std::string json = first->configJson();
  const std::string path = folder.file("rig.json");
  const Done saved = first->saveConfig(path);
  ASSERT_TRUE(saved.ok()) << saved.error().text;

  auto second = openOk("sim:3");
  ASSERT_TRUE(second);
  // A fresh session differs from the prepared one before the apply, so the equality after it
  // proves the apply took effect.
  EXPECT_NE(second->configJson(), json);
  const Done applied = second->applyConfigJson(json);
  ASSERT_TRUE(applied.ok()) << applied.error().text;
  EXPECT_EQ(second->configJson(), json);
  EXPECT_EQ(second->boards(), 3);
  EXPECT_EQ(second->address(2), 0x8F);
  const Result<PreparedConfig> p = second->prepared(1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->discharge, 1u << 2);
  EXPECT_NEAR(p->vov, 4.2, 1e-6);

  auto third = openOk("sim:3");
  ASSERT_TRUE(third);
  const Done loaded = third->loadConfig(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text;
  EXPECT_EQ(third->configJson(), json);

  // A board's threshold the boxes would refuse: nothing of the text is taken.
  std::string refused = json;
  const std::size_t vuv = refused.find("\"vuv\": ");
  ASSERT_NE(vuv, std::string::npos);
  // Seven characters skip `"vuv": `, so a 9 is put before the first VUV value, for example turning
  // 3.0 into 93.0, which is out of range.
  refused.insert(vuv + 7, "9");
  const std::string before = third->configJson();
  const Done notApplied = third->applyConfigJson(refused);
  ASSERT_FALSE(notApplied.ok());
  EXPECT_EQ(notApplied.error().kind, Fault::OutOfRange);
  EXPECT_NE(notApplied.error().text.find("vuv"), std::string::npos) << notApplied.error().text;
  // The whole text is refused, including the parts that were valid: the configuration JSON is
  // unchanged.
  EXPECT_EQ(third->configJson(), before);

  // A missing file is reported as OutOfRange, not Io. A save into a missing folder is Io and does
  // not create that folder.
  const Done missing = third->loadConfig(folder.file("missing.json"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, Fault::OutOfRange);
  EXPECT_EQ(third->configJson(), before);
  const Done unwritten = third->saveConfig(folder.file("no-such-folder/rig.json"));
  ASSERT_FALSE(unwritten.ok());
  EXPECT_EQ(unwritten.error().kind, Fault::Io);
  EXPECT_FALSE(std::filesystem::exists(folder.file("no-such-folder")));
}

// Records each cells read as its board and codes, so the test can compare them with what the step
// returned, and counts the temperature and flag reads.
struct ReadingRecorder : context::ReadingObserver {
  std::vector<std::pair<int, std::array<std::uint16_t, 12>>> cells;
  int temperatures = 0, flags = 0;
  void cellsRead(context::TimePoint, int board, const std::array<std::uint16_t, 12>& codes,
                 const context::BoardSettings&) override {
    cells.emplace_back(board, codes);
  }
  void temperaturesRead(context::TimePoint, int, const std::array<std::uint16_t, 3>&) override { ++temperatures; }
  void flagsRead(context::TimePoint, int, const std::array<std::uint8_t, 3>&) override { ++flags; }
  void statusesShown(context::TimePoint, int, std::span<const int>) override {}
};

// Counts only handlerReturned; the other run notices are ignored.
struct RunRecorder : context::RunObserver {
  int handlers = 0;
  void sampleJournaled(const std::string&, int, const std::vector<std::string>&) override {}
  void handlerReturned(const context::Monitor&) override { ++handlers; }
  void ended(const context::Monitor&) override {}
};

// What watches the stack hears what the steps read, the very codes the
// step returns, until its place is emptied; a read that waits for the
// running cycle's reading is still answered while somebody watches.
TEST(SessionProgramBusiness, AttachedObserversHearTheStepsUntilDetached) {
  auto s = openOk("sim:2?seed=5");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->setBoards(2));
  ReadingRecorder readings;
  RunRecorder run;
  ASSERT_TRUE(s->watch({.readings = &readings, .run = &run}));
  const Result<CellsReading> cells = s->readCells(1, true);
  ASSERT_TRUE(cells);
  ASSERT_EQ(readings.cells.size(), 1u);
  EXPECT_EQ(readings.cells[0].first, 1);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(readings.cells[0].second[c], cells->codes[c]) << c;
  ASSERT_TRUE(s->readTemps(0, true));
  ASSERT_TRUE(s->readFlags(0));
  EXPECT_EQ(readings.temperatures, 1);
  EXPECT_EQ(readings.flags, 1);
  // A timer tick runs a handler, which reaches the run observer.
  s->timerTick();
  EXPECT_GE(run.handlers, 1);

  test::TempFolder folder;
  // Creating the datalog starts the cycle. The next read, given a callback, waits for the cycle's
  // own cell reading, and the ticks that follow must deliver it within 40.
  ASSERT_TRUE(s->createDatalog(folder.file("run.xls"), "60"));
  std::optional<Result<CellsReading>> waited;
  s->readCells(1, true, [&](Result<CellsReading> r) { waited.emplace(std::move(r)); });
  for (int tick = 0; tick < 40 && !waited; ++tick) s->timerTick();
  ASSERT_TRUE(waited);
  ASSERT_TRUE(*waited) << waited->error().text;
  EXPECT_EQ(readings.cells.back().first, 1);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(readings.cells.back().second[c], (*waited)->codes[c]) << c;

  // Emptying the places detaches both observers. Four ticks include one cells read, yet nothing
  // more is heard.
  ASSERT_TRUE(s->watch({}));
  const int handlers = run.handlers;
  const std::size_t heard = readings.cells.size();
  for (int tick = 0; tick < 4; ++tick) s->timerTick();  // the cycle reads cells once in four
  EXPECT_EQ(readings.cells.size(), heard);
  EXPECT_EQ(run.handlers, handlers);
}

// kestrav-log counts a sample on the tick that records it, known before
// the tick runs; the cycle runs from the set-up on, at Timer1's pace.
TEST(SessionProgramBusiness, TheTickThatRecordsASampleIsKnownBeforeItRuns) {
  test::TempFolder folder;
  std::ostringstream err;
  Console console{err, false};
  HeadlessDesktop desktop{console, "kestrav-log", folder.path()};
  test::FixedClock clock;
  Session s(std::make_unique<link::SimulatedPort>(std::make_shared<sim::Simulator>(sim::SimOptions{}), false), desktop,
            clock);
  // The session must be started before boards are set. Until createDatalog, the cycle does not
  // run.
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.setBoards(2));
  EXPECT_FALSE(s.cycleRuns());
  ASSERT_TRUE(s.createDatalog(folder.file("run.xls"), "10"));
  EXPECT_TRUE(s.cycleRuns());
  EXPECT_EQ(s.tickInterval(), std::chrono::milliseconds(100));
  EXPECT_EQ(s.datalogWorkbook(), folder.file("run.xls"));
  // A reference, so each read sees the live sample count as ticks advance it.
  const int& samples = SessionInternals::monitor(s).datalog.DATApoint;
  int recorded = 0;
  for (int tick = 0; tick < 21; ++tick) {
    const bool predicted = s.tickRecordsSample();
    const int before = samples;
    s.timerTick();
    EXPECT_EQ(samples != before, predicted) << "tick " << tick;
    recorded += samples != before ? 1 : 0;
  }
  // Twenty-one ticks contain five complete groups of four (5 × 4 = 20), and each group's recording
  // tick is predicted exactly.
  EXPECT_EQ(recorded, 5);  // every fourth tick: a board's three steps, then its recording step
  EXPECT_EQ(err.str(), "");
}

// A guest on the window's Monitor leaves the window's own business alone:
// its prepared configuration, its observers and its heartbeat's patience.
// Reading the configuration out is a guest's right.
TEST(SessionProgramBusiness, AGuestLeavesTheWindowsConfigurationAndObserversAlone) {
  test::MonitorFixture f;
  context::Monitor& m = f.startOnSimulator();
  ReadingRecorder windowsHistory;
  m.readingObserver = &windowsHistory;
  // A guest session shares the window's Monitor. It may read and export, but any change to the
  // configuration, observers or retries is ControlUnavailable.
  Session guest(m, {});
  const std::string json = guest.configJson();
  std::string other = json;
  // Twenty-two characters is the length of `"pec_match_only": true`, so only that field is
  // flipped.
  other.replace(other.find("\"pec_match_only\": true"), 22, "\"pec_match_only\": false");

  EXPECT_EQ(guest.applyConfigJson(other).error().kind, Fault::ControlUnavailable);
  test::TempFolder folder;
  const std::string path = folder.file("rig.json");
  {
    std::ofstream out(path);
    out << other;
  }
  EXPECT_EQ(guest.loadConfig(path).error().kind, Fault::ControlUnavailable);
  EXPECT_EQ(guest.configJson(), json);
  // The window's AUTO check stays 1 after the refused apply and load.
  EXPECT_EQ(m.ui.Check_AUTO.value(), 1);

  ReadingRecorder stolen;
  EXPECT_EQ(guest.watch({.readings = &stolen}).error().kind, Fault::ControlUnavailable);
  // The guest's read still reaches the window's own observer, not the one the guest tried to
  // attach.
  ASSERT_TRUE(guest.readCells(0, true));
  EXPECT_EQ(windowsHistory.cells.size(), 1u);
  EXPECT_TRUE(stolen.cells.empty());
  EXPECT_EQ(guest.setIdentificationRetries(3).error().kind, Fault::ControlUnavailable);
  EXPECT_EQ(m.identificationRetries, 0);
}

}  // namespace
}  // namespace kestrav::headless
