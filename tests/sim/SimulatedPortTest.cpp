// The simulator behind the bridge port, as the link uses it.

#include <gtest/gtest.h>

#include "SimHelpers.h"
#include "link/ports/SimulatedPort.h"

namespace kestrav::sim {
namespace {

using namespace testing;

// Makes one read call of up to count characters and shrinks the buffer to what came back, so a
// short or empty read gives a shorter or empty string rather than trailing zeros.
std::string readAll(link::SimulatedPort& port, std::size_t count) {
  std::string buf(count, '\0');
  buf.resize(port.read(buf.data(), count));
  return buf;
}

// If the unread answer to the first frame survived close and open, the 18 characters read would
// begin with it and the PEC check would fail.
TEST(SimulatedPort, TransactionReadsItsOwnReplyOnly) {
  link::SimulatedPort port(std::make_shared<Simulator>(), false);
  EXPECT_TRUE(port.open().ok());
  port.setTimeouts(1000, 1000);
  port.write("MSxT01SE0S00S00S00S00S00X");  // answers "FF" that nobody reads
  port.close();

  EXPECT_TRUE(port.open().ok());
  port.write(readFrame(0x81, kRDCFG));
  const std::string reply = readAll(port, 18);
  port.close();
  EXPECT_TRUE(parseRead(reply, 6).pecOk()) << reply;
}

// The second open drops the half-written frame, so the later tail completes nothing and the
// configuration still reads E0, not the E8 the abandoned frame carried.
TEST(SimulatedPort, OpenForgetsAnUnfinishedFrame) {
  link::SimulatedPort port(std::make_shared<Simulator>(), false);
  EXPECT_TRUE(port.open().ok());
  port.write("MSxT81T01SE8S00S00");
  EXPECT_TRUE(port.open().ok());
  port.write("S00S00S00X");
  port.write(readFrame(0x81, kRDCFG));
  EXPECT_EQ(readAll(port, 18).substr(4, 2), "E0");
}

// The first read takes at most ten characters and leaves the rest pending; once everything is
// read, a further read returns nothing.
TEST(SimulatedPort, ShortOfCharactersReturnsWhatArrivedInParts) {
  link::SimulatedPort port(std::make_shared<Simulator>(), false);
  EXPECT_TRUE(port.open().ok());
  port.setTimeouts(1000, 1000);
  port.write("IZ");
  const std::string first = readAll(port, 10);
  const std::string rest = readAll(port, 50);
  EXPECT_EQ(first + rest, "KESTRAV-2 SPI BRIDGE V1.0\r\n");
  EXPECT_EQ(readAll(port, 5), "");
}

TEST(SimulatedPort, OpenFailsOnlyOnceTheBridgeIsUnplugged) {
  auto simulator = std::make_shared<Simulator>();
  link::SimulatedPort port(simulator, false);
  EXPECT_TRUE(port.open().ok());
  simulator->unplug();
  const Done opened = port.open();
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().kind, Fault::BridgeUnavailable);
  EXPECT_EQ(opened.error().text, "the simulated bridge is unplugged");
}

// Fifty writes of 20,000 characters make 1,000,000, exactly the read's request, so getting only
// kMaxPending back shows the port's cap is the limit.
TEST(SimulatedPort, BacklogIsBounded) {
  link::SimulatedPort port(std::make_shared<Simulator>(), false);
  EXPECT_TRUE(port.open().ok());
  for (int i = 0; i < 50; ++i) port.write(std::string(20'000, 'I'));
  EXPECT_EQ(readAll(port, 1'000'000).size(), link::SimulatedPort::kMaxPending);
}

}  // namespace
}  // namespace kestrav::sim
