/*
 * Turns the arguments into a CommandLine. --help and --version end the reading at once, and
 * --trace is taken here. Every other argument is offered to the port group and then to the
 * telemetry group. Each group checks its own options after the last argument, before they are
 * copied out. Any failure becomes Action::Error with its text.
 */
#include "gui/CommandLine.h"

#include "app/PortArguments.h"
#include "app/TelemetryArguments.h"

namespace kestrav::gui {

namespace {

CommandLine fail(std::string error) {
  CommandLine c;
  c.action = Action::Error;
  c.error = std::move(error);
  return c;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  app::PortArguments port;
  app::TelemetryArguments telemetry;
  app::ArgumentReader r(args);
  while (r.next()) {
    if (r.arg() == "--help" || r.arg() == "-h") {
      c.action = Action::Help;
      return c;
    }
    if (r.arg() == "--version") {
      c.action = Action::Version;
      return c;
    }
    if (r.name() == "--trace") {
      const auto path = r.value();
      if (!path || path->empty()) return fail("--trace needs the path of a file");
      c.tracePath = *path;
      continue;
    }
    // false means the group does not know the option, true that it took it, and an error that it
    // knew it but could not read it; only an option unknown to the port group is offered to
    // telemetry.
    Result<bool> taken = port.take(r);
    if (taken && !*taken) taken = telemetry.take(r);
    if (!taken) return fail(taken.error().text);
    if (!*taken) return fail("unknown option " + std::string(r.arg()));
  }
  // The checks come after the loop, so they judge the options together rather than in the order
  // given.
  if (const Done d = port.check(); !d) return fail(d.error().text);
  c.options = port.options;
  if (const Done d = telemetry.check(); !d) return fail(d.error().text);
  c.telemetry = telemetry.options;
  return c;
}

std::string usageText(const std::string& program) {
  return "Usage: " + program +
         " [--port PATH [--baud N] | --simulate[=N]] [--trace FILE]\n"
         "Monitor for a stack of up to ten KESTRAV-2 battery-monitor boards.\n"
         "\n" +
         app::portUsageLines() +
         "  --trace FILE     write every bridge transaction to FILE, one line each\n" +
         app::telemetryUsageLines() +
         "  --help           show this text\n"
         "  --version        show the version\n";
}

}  // namespace kestrav::gui
