/*
 * Reads a program's command line one argument at a time and takes the bridge-choosing options.
 * `ArgumentReader` holds the position, and its `value()` may use up the following argument.
 * `PortArguments::take` is offered each argument in turn and fills `options`. Once every argument
 * has been read, `check` tests the rules between the options.
 */
#include "app/PortArguments.h"

#include <charconv>

#include "link/ports/SerialPort.h"

namespace kestrav::app {

// The first call stays on index 0 and later calls advance. For {"--port", "x"}: `next()` gives i 0
// and true, `value()` moves to 1, and the following `next()` gives 2 and false.
bool ArgumentReader::next() {
  if (started_) ++i_;
  started_ = true;
  return i_ < args_.size();
}

// An inline value is everything after the first "=", so "--port=/dev/a=b" gives "/dev/a=b".
// "--port=" gives an empty string, not nothing.
std::optional<std::string> ArgumentReader::value() {
  std::string v;
  if (hasInlineValue())
    v = std::string(arg().substr(arg().find('=') + 1));
  else if (i_ + 1 < args_.size())
    v = args_[++i_];
  else
    return std::nullopt;
  // The next option is not a value: "--port --simulate" must not open a tty
  // called "--simulate".
  if (v.rfind("--", 0) == 0) return std::nullopt;
  return v;
}

// `from_chars` takes no leading "+" or spaces. The empty string and values that overflow int set
// `ec`, "12x" stops before the end, and "0" fails the `<= 0` test.
std::optional<int> positiveNumber(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value <= 0) return std::nullopt;
  return value;
}

Result<bool> PortArguments::take(ArgumentReader& r) {
  // `name()` strips any "=value", so both the spaced form and the inline form match here.
  const std::string_view name = r.name();
  if (name == "--port") {
    const auto path = r.value();
    // The empty test catches "--port=", which `value()` returns as "".
    if (!path || path->empty()) return error(Fault::OutOfRange, "--port needs the path of a tty");
    options.kind = PortKind::Serial;
    options.path = *path;
    portGiven_ = true;
    return true;
  }
  if (name == "--baud") {
    const auto text = r.value();
    const auto baud = text ? positiveNumber(*text) : std::nullopt;
    if (!baud) return error(Fault::OutOfRange, "--baud needs a positive number");
    if (!link::SerialPort::supportsBaud(*baud))
      return error(Fault::OutOfRange, "--baud " + std::to_string(*baud) + " is not a rate a tty can run at");
    options.baud = *baud;
    baudGiven_ = true;
    return true;
  }
  if (name == "--simulate") {
    // Only "--simulate=N": a bare --simulate never takes the next word.
    if (r.hasInlineValue()) {
      // "--simulate=" gives an empty text, which `positiveNumber` rejects, so it ends in the range
      // error.
      const auto boards = positiveNumber(r.arg().substr(r.arg().find('=') + 1));
      if (!boards || *boards > kMaxSimulatedBoards)
        return error(Fault::OutOfRange, "--simulate=N needs N from 1 to " + std::to_string(kMaxSimulatedBoards));
      options.boards = *boards;
    }
    // A bare --simulate keeps `BridgeUri`'s default board count of 10.
    options.kind = PortKind::Simulator;
    // A program on the simulator meets the bench's timing.
    options.pacing = SimPacing::Bench;
    simulateGiven_ = true;
    return true;
  }
  // Nothing was read, so the caller can offer the same argument to its own options.
  return false;
}

Done PortArguments::check() const {
  // The conflict is tested first, so "--port x --simulate --baud 9600" reports the exclusion.
  // "--baud 9600" alone fails the second rule.
  if (portGiven_ && simulateGiven_) return error(Fault::OutOfRange, "--port and --simulate exclude each other");
  if (baudGiven_ && !portGiven_) return error(Fault::OutOfRange, "--baud applies to --port only");
  return {};
}

std::string portUsageLines() {
  return "  (no option)      the bridge on the first FTDI USB device\n"
         "  --port PATH      the bridge on a serial tty such as /dev/ttyUSB0\n"
         "  --baud N         its baud rate (default 115200)\n"
         "  --simulate[=N]   the built-in simulator with N boards (default 10)\n";
}

}  // namespace kestrav::app
