// The headless session on the simulator: the steps with plain results, and
// every failure as a returned reason instead of a box or the end.

#include <gtest/gtest.h>

#include "config/Thresholds.h"
#include "headless/Session.h"
#include "link/TransactionObserver.h"
#include "link/ports/SimulatedPort.h"
#include "sim/Simulator.h"

namespace kestrav::headless {
namespace {

std::unique_ptr<Session> openOk(const std::string& uri, SessionOptions o = {}) {
  auto s = Session::open(uri, o);
  EXPECT_TRUE(s) << s.error().text;
  return s ? std::move(*s) : nullptr;
}

TEST(Session, ConfiguresWritesAndReadsOneBoard) {
  auto s = openOk("sim:4?seed=7");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->identification().substr(0, 9), "KESTRAV-2");
  ASSERT_TRUE(s->setBoards(4));
  EXPECT_EQ(s->boards(), 4);
  EXPECT_EQ(s->address(1), 0x82);

  ASSERT_TRUE(s->setThresholds(1, 3.1, 4.2));
  ASSERT_TRUE(s->setDischarge(1, 1u << 2));       // cell 3
  ASSERT_TRUE(s->setMask(1, (1u << 10) | (1u << 11)));  // cells 11, 12
  ASSERT_TRUE(s->setCdc(1, 2));
  ASSERT_TRUE(s->setConfigFlag(1, ConfigFlag::Gpio1, true));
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

  ASSERT_TRUE(s->writeConfig(1, false));
  auto read = s->readConfig(1);
  ASSERT_TRUE(read);
  const ConfigReading& c = *read;
  EXPECT_EQ(c.registers[4], 129);
  EXPECT_EQ(c.registers[5], 175);
  EXPECT_TRUE(c.matchesPrepared);
  EXPECT_TRUE(c.pec.ok);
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
    EXPECT_NEAR(cells.volts[i], cells.codes[i] * 6.144 / 4095, 1e-5);
  }
  auto t = s->readTemps(1, true);
  ASSERT_TRUE(t);
  EXPECT_GT(t->itmp, 2.0);
  auto f = s->readFlags(1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->uv, 0);
  EXPECT_EQ(f->ov, 0);
  auto st = s->statuses(1);
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)[0], "OK");
  EXPECT_EQ((*st)[2], "DC");
  EXPECT_EQ((*st)[10], "MI");

  auto all = s->readAll();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 4u);
  EXPECT_EQ((*all)[3].address, "84");
}

TEST(Session, RefusedValuesChangeNothingAndTellTheWindowsText) {
  auto s = openOk("sim:2");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->setBoards(11).error().kind, Fault::OutOfRange);
  ASSERT_TRUE(s->setBoards(2));
  ASSERT_TRUE(s->setAllThresholds(3.1, 4.2));
  Done f = s->setThresholds(0, 4.2, 3.1);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind, Fault::OutOfRange);
  EXPECT_EQ(f.error().text, config::kThresholdOrderMessage);
  EXPECT_EQ(s->setAllThresholds(3.0, 6.2).error().text, config::kThresholdRangeMessage);
  EXPECT_EQ(s->setThresholds(1, std::nullopt, 3.0).error().text, config::kThresholdOrderMessage);  // below the kept VUV
  auto p = s->prepared(1);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->vuv, 3.096, 1e-6);
  EXPECT_NEAR(p->vov, 4.2, 1e-6);
  EXPECT_EQ(s->readCells(2, true).error().kind, Fault::OutOfRange);
  EXPECT_EQ(s->setAddress(0, 0x90).error().kind, Fault::OutOfRange);
  EXPECT_EQ(s->setDischarge(0, 1u << 12).error().kind, Fault::OutOfRange);
}

TEST(Session, ReadsGiveUpOrTellTheMismatchAsPecMatchOnlySays) {
  auto s = openOk("sim:2");
  ASSERT_TRUE(s);
  s->simulator()->setFaultShares(1.0, 0, 0);
  auto gaveUp = s->readCells(0, true);
  ASSERT_FALSE(gaveUp);
  const Error& f = gaveUp.error();
  ASSERT_EQ(f.kind, Fault::PecGaveUp);
  EXPECT_EQ(f.command, "RDCV");
  EXPECT_EQ(f.attempts, 10);
  EXPECT_NE(f.received, f.computed);
  EXPECT_FALSE(s->lost());  // the session goes on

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
  s->monitor().link.setObserver(&link);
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
  s->monitor().link.setObserver(nullptr);
}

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
  EXPECT_EQ(refused.error().text.substr(0, 9), "KESTRAV-3");

  for (const char* bad : {"sim:0", "sim:16", "sim:4?seed=x", "sim:4?speed=1", "tty:", "usb:3", "sim4"}) {
    auto why = Session::open(bad, {});
    ASSERT_FALSE(why) << bad;
    EXPECT_EQ(why.error().kind, Fault::OutOfRange) << bad;
  }
}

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

}  // namespace
}  // namespace kestrav::headless
