/*
 * Turns a script's bridge address text into a `BridgeUri`, builds the port (and a simulator when
 * one plays the bridge) from that description, and forms the texts a program uses to name the
 * bridge and its refusal. `parseBridgeUri` checks each "?key=value" option against the kind of
 * bridge the scheme chose. `makePort` and `portName` switch on the same kind. `refusalLine`
 * chooses between the port's open failure and the bridge's escaped identification.
 */
#include "app/PortChoice.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "app/Startup.h"
#include "link/ports/FtdiPort.h"
#include "link/ports/SerialPort.h"
#include "link/ports/SimulatedPort.h"
#include "sim/Simulator.h"

namespace kestrav::app {

namespace {

// Unlike `positiveNumber`, this accepts 0 and negatives ("-1" gives -1). Each caller checks its
// own range.
std::optional<int> wholeNumber(std::string_view s) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

Error notABridge(std::string why) { return error(Fault::OutOfRange, std::move(why)); }

// One "key=value" of the text after "?"; the reason when the bridge takes
// no such option.
Done takeOption(BridgeUri& uri, const std::string& scheme, const std::string& pair) {
  // A pair without "=" has the whole pair as key and an empty value, which `wholeNumber` rejects,
  // so "seed" alone is refused.
  const std::size_t eq = pair.find('=');
  const std::string key = pair.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
  const auto n = wholeNumber(value);
  // Each option belongs to one kind: realtime and seed to the simulator, baud to a tty. So
  // "tty:/dev/x?seed=3" is refused, and "ftdi:" takes no option.
  const bool sim = uri.kind == PortKind::Simulator;
  if (sim && key == "realtime" && n && (*n == 0 || *n == 1)) {
    uri.pacing = *n == 1 ? SimPacing::Bench : SimPacing::Immediate;
  } else if (sim && key == "seed" && n && *n >= 0) {
    uri.seed = static_cast<std::uint32_t>(*n);
  } else if (uri.kind == PortKind::Serial && key == "baud" && n && *n > 0) {
    uri.baud = *n;
  } else {
    return notABridge("\"" + pair + "\" is not an option of " + scheme + ":");
  }
  return {};
}

}  // namespace

// Splits at the first ":" and then at the first "?". "sim:4?seed=7&realtime=1" gives scheme "sim",
// rest "4" and query "seed=7&realtime=1", which ends as 4 boards, seed 7 and Bench pacing.
Result<BridgeUri> parseBridgeUri(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return notABridge("\"" + text + "\" names no bridge: use sim:N, tty:PATH or ftdi:");
  const std::string scheme = text.substr(0, colon);
  std::string rest = text.substr(colon + 1);
  std::string query;
  if (const std::size_t q = rest.find('?'); q != std::string::npos) {
    query = rest.substr(q + 1);
    rest.erase(q);
  }
  BridgeUri uri;
  if (scheme == "sim") {
    uri.kind = PortKind::Simulator;
    // A script's simulator answers as fast as it can, unless realtime=1.
    uri.pacing = SimPacing::Immediate;
    // "sim:" with nothing after it keeps the default of 10 boards.
    if (!rest.empty()) {
      const auto n = wholeNumber(rest);
      if (!n || *n < 1 || *n > kMaxSimulatedBoards)
        return notABridge("the simulator takes 1 to " + std::to_string(kMaxSimulatedBoards) + " boards, not \"" +
                          rest + "\"");
      uri.boards = *n;
    }
  } else if (scheme == "tty") {
    uri.kind = PortKind::Serial;
    if (rest.empty()) return notABridge("tty: needs the path of the serial device");
    uri.path = rest;
  } else if (scheme == "ftdi") {
    uri.kind = PortKind::Ftdi;
  } else {
    return notABridge("unknown bridge \"" + scheme + ":\": use sim:N, tty:PATH or ftdi:");
  }
  // key=value pairs joined by "&".
  std::size_t pos = 0;
  // An empty query runs no pass. A trailing "&" ends the loop (pos reaches the size), but "&&"
  // yields an empty pair, which `takeOption` refuses.
  while (pos < query.size()) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    if (Done taken = takeOption(uri, scheme, query.substr(pos, amp - pos)); !taken) return taken.error();
    pos = amp + 1;
  }
  return uri;
}

// The simulator is returned beside the port so the caller can reach it. Ftdi leaves the switch and
// builds the default port below.
BuiltPort makePort(const BridgeUri& bridge) {
  switch (bridge.kind) {
    case PortKind::Serial:
      return {std::make_unique<link::SerialPort>(bridge.path, bridge.baud), nullptr};
    case PortKind::Simulator: {
      sim::SimOptions sim;
      sim.boards = bridge.boards;
      sim.seed = bridge.seed;
      // The pace of a real bench: answers travel a 115200 Bd line and wait
      // in the USB adapter's 2 ms latency timer.
      const bool bench = bridge.pacing == SimPacing::Bench;
      // Only Bench pacing sets the simulated line's timing, and the same flag goes to the
      // `SimulatedPort`.
      if (bench) sim::useUsbBridgeLine(sim);
      auto simulator = std::make_shared<sim::Simulator>(sim);
      return {std::make_unique<link::SimulatedPort>(simulator, bench), simulator};
    }
    case PortKind::Ftdi:
      break;
  }
  return {std::make_unique<link::FtdiPort>(), nullptr};
}

std::string portName(const BridgeUri& bridge) {
  switch (bridge.kind) {
    case PortKind::Serial:
      return bridge.path;
    case PortKind::Simulator:
      // One board reads "(1 board)", and any other count reads "(N boards)".
      return "the simulator (" + std::to_string(bridge.boards) + (bridge.boards == 1 ? " board)" : " boards)");
    case PortKind::Ftdi:
      break;
  }
  return "FTDI device 0";
}

std::string unavailableText(const std::string& port, const std::string& reason) {
  return "the bridge on " + port + " could not be opened: " + reason;
}

std::string refusalLine(const std::string& program, const std::string& port, const std::string& identification,
                        const Done& opened) {
  // An empty identification, or one of spaces only, counts as silent.
  const bool silent = identification.find_first_not_of(' ') == std::string::npos;
  if (silent && !opened.ok()) return program + ": " + unavailableText(port, opened.error().text);
  std::string shown;
  for (const char ch : identification) {
    const auto c = static_cast<unsigned char>(ch);
    // Printable ASCII stays as it is, but a quote and a backslash are escaped so the quoted text
    // stays unambiguous. A newline byte shows as "\x0A" and a quote as "\x22". The 8-byte buffer
    // holds the four characters and the terminator.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  const std::string expected = std::string("\"") + kExpectedChip + "\"";
  const std::string head = program + ": the bridge on " + port;
  // Silent while the open succeeded, or with the default `Done`, gives "did not answer", with the
  // spaces received shown.
  if (silent)
    return head + " did not answer (received \"" + shown + "\" instead of " + expected + ")";
  return head + " answered \"" + shown + "\" instead of " + expected;
}

}  // namespace kestrav::app
