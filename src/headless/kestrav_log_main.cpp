// kestrav-log: a datalog of the stack without a window, for test rigs and
// long unattended runs.

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/PortChoice.h"
#include "app/ProgramWatch.h"
#include "context/Clock.h"
#include "headless/Console.h"
#include "headless/HeadlessDesktop.h"
#include "headless/LogCommandLine.h"
#include "headless/LogRun.h"
#include "headless/Session.h"
#include "headless/StopSignals.h"

int main(int argc, char** argv) {
  using namespace kestrav;
  using namespace kestrav::headless;
  // First, before any thread exists: every thread inherits the blocked signals.
  StopSignals signals;

  // The arguments after the program name are parsed once; only Run goes on, and every other action
  // ends here with its own exit code.
  const LogCommandLine line = parseLogCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case LogAction::Help:
      std::cout << logUsageText();
      return kExitDone;
    case LogAction::Version:
      std::cout << "kestrav-log " << KESTRAV_VERSION << '\n';
      return kExitDone;
    case LogAction::Error: {
      const std::string usage = logUsageText();
      // Only the first line of the usage text follows the message; if the text held no line end,
      // npos + 1 would wrap to 0 and none of it would be printed.
      std::cerr << "kestrav-log: " << line.error << '\n' << usage.substr(0, usage.find('\n') + 1);
      return kExitUsage;
    }
    case LogAction::Run:
      break;
  }

  // A reader of standard error that went away must not end the run unsaved.
  signal(SIGPIPE, SIG_IGN);
  // The size stays zeroed when standard error is not a terminal, so Console is then given a width
  // of 0.
  winsize terminal{};
  const bool live = isatty(STDERR_FILENO) == 1;
  if (live) ioctl(STDERR_FILENO, TIOCGWINSZ, &terminal);
  Console console(std::cerr, live, terminal.ws_col);
  // A bare output name has an empty parent path.
  HeadlessDesktop desktop(console, "kestrav-log", std::filesystem::path(line.options.out).parent_path().string());
  context::SystemClock clock;
  auto watch = app::ProgramWatch::open(
      "kestrav-log", line.options.tracePath, line.options.telemetry, clock,
      [&console](const std::string& what) { console.line("kestrav-log: " + what + "; the datalog goes on"); });
  if (!watch.ok()) {
    std::cerr << "kestrav-log: " << watch.error().text << '\n';
    return kExitUsage;
  }
  Session session(app::makePort(line.options.port).port, desktop, clock);
  // The session is given the watch's transactions, readings and run before the run starts; a
  // refusal ends the program with kExitFailed.
  if (const Done watched = session.watch({(*watch)->transactions(), (*watch)->readings(), (*watch)->run()}); !watched) {
    std::cerr << "kestrav-log: " << watched.error().text << '\n';
    return kExitFailed;
  }
  // runLog's result goes through finish, and finish's return is the program's exit code.
  return (*watch)->finish(runLog(session, line.options, console, signals));
}
