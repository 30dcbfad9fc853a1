// Discovery as a session step on a simulated bus with gaps and a doubled
// address, and a port that cannot be opened told with its reason.

#include <gtest/gtest.h>

#include "app/UserSteps.h"
#include "headless/Session.h"
#include "headless/SessionInternals.h"
#include "link/ports/SimulatedPort.h"
#include "sim/Simulator.h"
#include "support/ScriptedPort.h"

namespace kestrav::headless {
namespace {

using commands::AddressAnswer;

// Chips at 81, 83 (two of them), 84 and 8A. The two at 83 were written
// apart before their jumpers were set alike, so they hold different bytes.
struct GappyBus {
  std::shared_ptr<sim::Simulator> simulator;
  std::unique_ptr<Session> session;

  explicit GappyBus(std::vector<int> addresses = {0x81, 0x83, 0x83, 0x84, 0x8A}) {
    sim::SimOptions o;
    o.addresses = std::move(addresses);
    simulator = std::make_shared<sim::Simulator>(o);
    auto s = Session::open(std::make_unique<link::SimulatedPort>(simulator, false), simulator, {});
    EXPECT_TRUE(s) << s.error().text;
    if (s) session = std::move(*s);
  }
  void doubledChipsHoldDifferentBytes() {
    simulator->setConfig(1, {0xE1, 0x0F, 0x00, 0x00, 0x5A, 0xA0});
    simulator->setConfig(2, {0xE8, 0xF0, 0x00, 0x00, 0x4B, 0xA0});
  }
};

// What the operator sees of the stack and its selection.
struct WindowState {
  int boards = 0, selected = 0;
  std::vector<int> addresses;
  std::string rdcfgReply;
  std::vector<std::string> readBack;  // Text5: the configuration read from the chip
  bool operator==(const WindowState&) const = default;
};

WindowState windowOf(Session& s) {
  context::Monitor& m = SessionInternals::monitor(s);
  WindowState w;
  w.boards = s.boards();
  w.selected = m.stack.BRDnumber;
  for (int b = 0; b < state::kBoards; ++b) w.addresses.push_back(s.address(b));
  w.rdcfgReply = m.link.reply(state::ReadCommand::RDCFG);
  for (const context::Control& c : m.ui.Text5) w.readBack.push_back(c.text());
  return w;
}

TEST(SessionDiscovery, FindsGapsAndADoubledAddressAndLeavesTheWindowAsItWas) {
  GappyBus bus;
  ASSERT_TRUE(bus.session);
  bus.doubledChipsHoldDifferentBytes();
  Session& s = *bus.session;
  ASSERT_TRUE(s.setBoards(3));
  ASSERT_TRUE(s.readConfig(0));  // something in the read-back row and the reply buffer
  ASSERT_TRUE(app::selectBoard(SessionInternals::monitor(s), 1));
  const WindowState before = windowOf(s);

  const auto found = s.discover(false);
  ASSERT_TRUE(found) << found.error().text;
  ASSERT_EQ(found->size(), 16u);
  for (const commands::AddressFinding& f : *found) {
    SCOPED_TRACE(f.address);
    switch (f.address) {
      case 0x81:
      case 0x84:
      case 0x8A:
        EXPECT_EQ(f.answer, AddressAnswer::Valid);
        EXPECT_EQ(f.attempts, 1);
        EXPECT_EQ(f.registers, (state::ConfigBytes{0xE0, 0, 0, 0, 0, 0}));  // as they woke up
        break;
      case 0x83:
        EXPECT_EQ(f.answer, AddressAnswer::Garbled);
        EXPECT_EQ(f.attempts, 3);
        break;
      default:
        EXPECT_EQ(f.answer, AddressAnswer::Silent);
        EXPECT_EQ(f.attempts, 3);
    }
  }
  EXPECT_EQ(windowOf(s), before);
}

TEST(SessionDiscovery, AdoptingTakesTheAddressesThatAnsweredAndKeepsTheSelection) {
  GappyBus bus;
  ASSERT_TRUE(bus.session);
  bus.doubledChipsHoldDifferentBytes();
  Session& s = *bus.session;
  ASSERT_TRUE(s.setBoards(4));
  ASSERT_TRUE(app::selectBoard(SessionInternals::monitor(s), 1));

  ASSERT_TRUE(s.discover(true));
  EXPECT_EQ(s.boards(), 3);
  EXPECT_EQ(s.address(0), 0x81);
  EXPECT_EQ(s.address(1), 0x84);
  EXPECT_EQ(s.address(2), 0x8A);
  EXPECT_EQ(SessionInternals::monitor(s).stack.BRDnumber, 1);
  // The stack now reads the boards that are there.
  const auto last = s.readConfig(2);
  ASSERT_TRUE(last) << last.error().text;
  EXPECT_TRUE(last->pec.ok);

  // A selection beyond the new stack falls to its last board.
  ASSERT_TRUE(s.setBoards(5));
  ASSERT_TRUE(app::selectBoard(SessionInternals::monitor(s), 4));
  ASSERT_TRUE(s.discover(true));
  EXPECT_EQ(s.boards(), 3);
  EXPECT_EQ(SessionInternals::monitor(s).stack.BRDnumber, 2);
}

TEST(SessionDiscovery, NothingToAdoptOrNoBridgeIsAReason) {
  GappyBus doubledOnly({0x83, 0x83});
  ASSERT_TRUE(doubledOnly.session);
  doubledOnly.doubledChipsHoldDifferentBytes();
  Session& s = *doubledOnly.session;
  ASSERT_TRUE(s.setBoards(2));
  const WindowState before = windowOf(s);
  const auto none = s.discover(true);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, Fault::NotTaken);
  EXPECT_EQ(none.error().text, "no address answered with a valid PEC: the stack was left as it was");
  EXPECT_EQ(windowOf(s), before);

  // Sixteen silent addresses of a bridge that is gone are no empty bus.
  doubledOnly.simulator->unplug();
  const auto gone = s.discover(false);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, Fault::BridgeUnavailable);
  EXPECT_EQ(gone.error().text, "the simulated bridge is unplugged");
  EXPECT_TRUE(s.lost());
}

TEST(SessionOpen, APortThatCannotBeOpenedGivesTheSystemsReason) {
  const auto missing = Session::open("tty:/nonexistent/kestrav-tty", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, Fault::BridgeUnavailable);
  EXPECT_EQ(missing.error().text,
            "the bridge on /nonexistent/kestrav-tty could not be opened: No such file or directory");

  // A port of the caller's choice: its own words.
  auto script = std::make_shared<test::PortScript>();
  script->unplugged = true;
  script->openFailure = "Permission denied";
  const auto denied = Session::open(test::scriptedPort(script), nullptr, {});
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().kind, Fault::BridgeUnavailable);
  EXPECT_EQ(denied.error().text, "Permission denied");
  // A port that opens and stays silent is a refusal, as it always was.
  script->openFailure.clear();
  const auto silent = Session::open(test::scriptedPort(script), nullptr, {});
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().kind, Fault::BridgeRefused);
}

}  // namespace
}  // namespace kestrav::headless
