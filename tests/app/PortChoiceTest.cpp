// The bridge as a command line or a bridge address names it, the port built
// from it, and the line a program writes when the bridge refuses or cannot
// be opened.

#include <gtest/gtest.h>

#include "app/PortArguments.h"
#include "app/PortChoice.h"
#include "support/Verdict.h"
#include "link/ports/FtdiPort.h"
#include "link/ports/SerialPort.h"
#include "link/ports/SimulatedPort.h"
#include "sim/Simulator.h"

namespace kestrav::app {
namespace {

// Parses an address that the test expects to be accepted. On refusal it records a failure naming
// the text and the reason, then returns a default BridgeUri so the rest of the test still runs.
BridgeUri parsed(const std::string& text) {
  const Result<BridgeUri> uri = parseBridgeUri(text);
  EXPECT_TRUE(uri.ok()) << text << ": " << (uri.ok() ? "" : uri.error().text);
  return uri.ok() ? *uri : BridgeUri{};
}

// Walks every argument through PortArguments::take, then requires check() to report "done". This
// is the path a program's command line takes to the same BridgeUri that an address gives.
BridgeUri commandLine(const std::vector<std::string>& args) {
  ArgumentReader r(args);
  PortArguments p;
  while (r.next()) {
    const Result<bool> taken = p.take(r);
    // Each argument must be both valid and claimed. A result that is ok but false means the port
    // options did not take it, and that also counts as a failure.
    EXPECT_TRUE(taken.ok() && *taken) << r.arg() << ": " << test::verdict(taken);
  }
  EXPECT_EQ(test::verdict(p.check()), "done");
  return p.options;
}

TEST(BridgeUri, EveryKindOfBridgeWithItsOptions) {
  const BridgeUri tty = parsed("tty:/dev/pts/5?baud=9600");
  EXPECT_EQ(tty.kind, PortKind::Serial);
  EXPECT_EQ(tty.path, "/dev/pts/5");
  EXPECT_EQ(tty.baud, 9600);
  // With no baud option, a tty bridge gets 115200.
  EXPECT_EQ(parsed("tty:/dev/ttyUSB0").baud, 115200);

  // The number after "sim:" is the board count, and realtime=1 selects Bench pacing.
  const BridgeUri sim = parsed("sim:3?realtime=1&seed=9");
  EXPECT_EQ(sim.kind, PortKind::Simulator);
  EXPECT_EQ(sim.pacing, SimPacing::Bench);
  EXPECT_EQ(sim.seed, 9u);
  EXPECT_EQ(sim.boards, 3);

  // A bare "sim:" falls back to 10 boards, seed 1 and Immediate pacing.
  const BridgeUri plain = parsed("sim:");
  EXPECT_EQ(plain.boards, 10);
  EXPECT_EQ(plain.seed, 1u);
  EXPECT_EQ(plain.pacing, SimPacing::Immediate);
  EXPECT_EQ(parsed("sim:15?realtime=0").pacing, SimPacing::Immediate);

  EXPECT_EQ(parsed("ftdi:").kind, PortKind::Ftdi);
}

TEST(BridgeUri, ATextThatNamesNoBridgeSaysWhy) {
  // Every refusal has the kind OutOfRange, and its text is compared exactly. Boards outside 1 to
  // 15 are refused, as are malformed values, unknown options and options of another bridge kind.
  const std::pair<const char*, const char*> cases[] = {
      {"sim4", "\"sim4\" names no bridge: use sim:N, tty:PATH or ftdi:"},
      {"usb:3", "unknown bridge \"usb:\": use sim:N, tty:PATH or ftdi:"},
      {"sim:0", "the simulator takes 1 to 15 boards, not \"0\""},
      {"sim:16", "the simulator takes 1 to 15 boards, not \"16\""},
      {"sim:4?seed=x", "\"seed=x\" is not an option of sim:"},
      {"sim:4?speed=1", "\"speed=1\" is not an option of sim:"},
      {"sim:4?realtime=2", "\"realtime=2\" is not an option of sim:"},
      {"tty:", "tty: needs the path of the serial device"},
      {"tty:/dev/x?realtime=1", "\"realtime=1\" is not an option of tty:"},
      {"ftdi:?baud=9600", "\"baud=9600\" is not an option of ftdi:"},
  };
  for (const auto& [text, why] : cases) {
    const Result<BridgeUri> uri = parseBridgeUri(text);
    ASSERT_FALSE(uri.ok()) << text;
    EXPECT_EQ(uri.error().kind, Fault::OutOfRange) << text;
    EXPECT_EQ(uri.error().text, why);
  }
}

TEST(BridgeUri, CommandLinesAndAddressesMeetInOneDescription) {
  // An empty command line gives an FTDI bridge.
  EXPECT_EQ(commandLine({}).kind, PortKind::Ftdi);
  const BridgeUri tty = commandLine({"--port", "/dev/pts/5", "--baud=9600"});
  EXPECT_EQ(tty.kind, PortKind::Serial);
  EXPECT_EQ(tty.path, "/dev/pts/5");
  EXPECT_EQ(tty.baud, 9600);
  // A command-line simulator keeps the same seed of 1 that a bare "sim:" gets.
  const BridgeUri sim = commandLine({"--simulate=4"});
  EXPECT_EQ(sim.kind, PortKind::Simulator);
  EXPECT_EQ(sim.boards, 4);
  EXPECT_EQ(sim.seed, 1u);
}

// What the factory built, seen through the port it returns.
struct Paced {
  // Whether the simulated port paces its replies in real time.
  bool realTime;
  // The line baud the simulator was built with. In the test below it is 0 when replies come at
  // once and 115200 when they are paced.
  int lineBaud;
};
Paced pacingOf(const BuiltPort& built) {
  // The simulated port must hold the very simulator object that BuiltPort returns beside it.
  auto* port = dynamic_cast<link::SimulatedPort*>(built.port.get());
  EXPECT_NE(port, nullptr);
  EXPECT_EQ(&port->simulator(), built.simulator.get());
  return {port->realTime(), built.simulator->options().lineBaud};
}

// The same simulator comes out at different paces depending on its source. Plain --simulate is
// real-time at 115200 Bd, while "sim:N" answers at once unless realtime=1 is given.
TEST(MakePort, EachCallerKeepsItsSimulatorPace) {
  // A program's --simulate meets the bench's timing: a 115200 Bd line.
  const Paced program = pacingOf(makePort(commandLine({"--simulate"})));
  EXPECT_TRUE(program.realTime);
  EXPECT_EQ(program.lineBaud, 115200);
  // A script's "sim:N" answers at once unless realtime=1.
  const Paced script = pacingOf(makePort(parsed("sim:2")));
  EXPECT_FALSE(script.realTime);
  EXPECT_EQ(script.lineBaud, 0);
  const Paced realTime = pacingOf(makePort(parsed("sim:2?realtime=1")));
  EXPECT_TRUE(realTime.realTime);
  EXPECT_EQ(realTime.lineBaud, 115200);
}

TEST(MakePort, BuildsThePortTheDescriptionNames) {
  const BuiltPort sim = makePort(parsed("sim:3?seed=7"));
  ASSERT_NE(sim.simulator, nullptr);
  EXPECT_EQ(sim.simulator->boards(), 3);
  EXPECT_EQ(sim.simulator->options().seed, 7u);

  const BuiltPort tty = makePort(parsed("tty:/dev/pts/9?baud=9600"));
  // Only a simulator bridge fills BuiltPort's simulator.
  EXPECT_EQ(tty.simulator, nullptr);
  auto* serial = dynamic_cast<link::SerialPort*>(tty.port.get());
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->path(), "/dev/pts/9");

  const BuiltPort ftdi = makePort(parsed("ftdi:"));
  EXPECT_EQ(ftdi.simulator, nullptr);
  EXPECT_NE(dynamic_cast<link::FtdiPort*>(ftdi.port.get()), nullptr);
}

TEST(RefusalLine, APortThatCouldNotOpenGivesItsReason) {
  const Done missing = error(Fault::BridgeUnavailable, "No such file or directory");
  // The received text here is 50 blanks and the open failed, so the line gives the fault's own
  // text.
  EXPECT_EQ(refusalLine("kestrav-log", "/dev/ttyUSB9", std::string(50, ' '), missing),
            "kestrav-log: the bridge on /dev/ttyUSB9 could not be opened: No such file or directory");
  // A bridge that answered is named as before, whatever its port said.
  EXPECT_EQ(refusalLine("kestrav-log", "/dev/pts/3", "KESTRAV-3", missing),
            "kestrav-log: the bridge on /dev/pts/3 answered \"KESTRAV-3\" instead of \"KESTRAV-2\"");
  // With no error and only blanks received, the line says the bridge did not answer and quotes
  // what arrived.
  EXPECT_EQ(refusalLine("kestrav-log", "FTDI device 0", "  ", Done()),
            "kestrav-log: the bridge on FTDI device 0 did not answer (received \"  \" instead of \"KESTRAV-2\")");
}

}  // namespace
}  // namespace kestrav::app
