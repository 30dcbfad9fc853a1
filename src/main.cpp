// kestrav-gui: the stack monitor's window on the bridge the command line
// names (the first FTDI device by default).

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/CoreThread.h"
#include "context/Clock.h"
#include "context/Monitor.h"
#include "app/PortChoice.h"
#include "app/ProgramWatch.h"
#include "gui/CommandLine.h"
#include "gui/Look.h"
#include "gui/MainWindow.h"
#include "gui/QtDesktop.h"
#include "gui/QtWindowThread.h"
#include "gui/Run.h"
#include "gui/ViewWindows.h"
#include "history/HistoryStore.h"
#include "history/TrafficLog.h"
#include "telemetry/Publisher.h"

int main(int argc, char** argv) {
  using namespace kestrav;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const gui::CommandLine line = gui::parseCommandLine(args);
  switch (line.action) {
    case gui::Action::Help:
      std::cout << gui::usageText("kestrav-gui");
      return app::kExitDone;
    case gui::Action::Version:
      std::cout << "kestrav-gui " << KESTRAV_VERSION << '\n';
      return app::kExitDone;
    case gui::Action::Error:
      std::cerr << "kestrav-gui: " << line.error << '\n' << gui::usageText("kestrav-gui");
      return app::kExitUsage;
    case gui::Action::Run:
      break;
  }

  // Before the window system, so that a bad trace path, or a second
  // instance publishing as the same bench, is told without a display.
  context::SystemClock clock;
  auto watch = app::ProgramWatch::open("kestrav-gui", line.tracePath, line.telemetry, clock);
  if (!watch.ok()) {
    std::cerr << "kestrav-gui: " << watch.error().text << '\n';
    return app::kExitUsage;
  }

  QApplication qapp(argc, argv);
  QApplication::setApplicationName("kestrav-gui");
  QApplication::setApplicationVersion(KESTRAV_VERSION);
  gui::applyLook(qapp);

  gui::QtDesktop desktop;
  gui::QtWindowThread windowThread;
  app::CoreThread core(windowThread, desktop);
  // What the View windows and --trace show; they outlive the monitor that feeds them.
  history::HistoryStore history;
  history::TrafficLog traffic;
  (*watch)->showTraffic(traffic);
  context::Monitor monitor(app::makePort(line.options).port, core.desktop(), clock);
  (*watch)->attach(monitor, &history);
  gui::MainWindow window(core);
  windowThread.onPublished([&window] { window.render(); });
  gui::ViewWindows views(history, traffic, clock);
  views.addMenuTo(window);
  if (telemetry::Publisher* p = (*watch)->publisher()) views.setTelemetryState([p] { return p->stateText(); });
  return (*watch)->finish(gui::runWindow(monitor, core, window, desktop, app::portName(line.options), std::cerr));
}
