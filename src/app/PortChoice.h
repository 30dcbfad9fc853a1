#pragma once
// Where the bridge ("device 0") is, as a program's command line (--port,
// --baud, --simulate) or a script's bridge address ("sim:4", "tty:PATH",
// "ftdi:") names it; the one function that builds its port; and how a
// program names it when the bridge refuses or cannot be opened. Shared by
// kestrav-gui, kestrav-log and the session.

#include <cstdint>
#include <memory>
#include <string>

#include "link/BridgePort.h"
#include "state/Result.h"

namespace kestrav::sim {
class Simulator;
}

namespace kestrav::app {

enum class PortKind { Ftdi, Serial, Simulator };

// How the simulator answers: like the bench bridge (a 115200 Bd line behind
// a USB adapter's latency timer; a short read waits out its time-out), so
// that a program meets the timing it will meet on hardware; or at once, for
// scripts and tests that want answers as fast as they can be computed.
enum class SimPacing { Bench, Immediate };

// One bridge, whichever text named it.
struct BridgeUri {
  PortKind kind = PortKind::Ftdi;
  std::string path;        // the tty of PortKind::Serial
  int baud = 115200;       // of PortKind::Serial
  int boards = 10;         // chips of PortKind::Simulator
  std::uint32_t seed = 1;  // of PortKind::Simulator: the same seed, the same readings
  SimPacing pacing = SimPacing::Bench;  // of PortKind::Simulator
};

constexpr int kMaxSimulatedBoards = 15;

// "sim:N[?seed=S&realtime=1]", "tty:PATH[?baud=N]", "ftdi:". A simulator
// named so answers at once unless realtime=1. OutOfRange, with the reason,
// for a text that names no such bridge.
Result<BridgeUri> parseBridgeUri(const std::string& text);

// A bridge's port, and the simulator when one plays the bridge (else null).
struct BuiltPort {
  std::unique_ptr<link::BridgePort> port;
  std::shared_ptr<sim::Simulator> simulator;
};

// The one place a port is built from its description.
BuiltPort makePort(const BridgeUri& bridge);

// "FTDI device 0", "/dev/ttyUSB0", "the simulator (10 boards)".
std::string portName(const BridgeUri& bridge);

// "the bridge on /dev/ttyUSB9 could not be opened: No such file or directory"
std::string unavailableText(const std::string& port, const std::string& reason);

// The one line written to standard error when the bridge does not name the
// expected chip, at start-up or at a tick:
//   kestrav-gui: the bridge on /dev/pts/3 answered "KESTRAV-3" instead of "KESTRAV-2"
// Characters that cannot be printed are shown as \xNN. When nothing answered
// because the port could not be opened (`opened`, BridgeLink::lastOpen),
// the line gives the port's reason instead:
//   kestrav-log: the bridge on /dev/ttyUSB9 could not be opened: No such file or directory
std::string refusalLine(const std::string& program, const std::string& port, const std::string& identification,
                        const Done& opened = Done());

}  // namespace kestrav::app
