// kestrav._core: the headless session for Python. Readings out as small
// read-only classes with named fields, the package's exception classes
// raised; the interpreter's lock is released
// for every bridge transaction, so other Python threads run meanwhile.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "display/CellStatusCodes.h"
#include "headless/Session.h"
#include "sim/Simulator.h"
#include "state/ChipFacts.h"

namespace py = pybind11;
using namespace kestrav::headless;
using kestrav::Done;
using kestrav::Error;
using kestrav::Fault;
using kestrav::Result;

namespace {

// A failure on its way to the Python exception that names it.
struct SessionFailure : std::exception {
  // Keeps the whole Error, not just its text, so the translator can rebuild the typed Python
  // exception with its board, command, PEC values and attempts; what() lends the text's buffer,
  // valid only while this object lives.
  explicit SessionFailure(Error f) : failure(std::move(f)) {}
  const char* what() const noexcept override { return failure.text.c_str(); }
  Error failure;
};

// Builds the Error for failures found here in the binding, before or instead of any Session call.
Error failure(Fault kind, std::string text) { return kestrav::error(kind, std::move(text)); }

// Sets the Python exception that names the failure: a value out of range
// and a file not read or written are Python's own ValueError and OSError,
// everything the stack could not do is one of the package's (kestrav._errors).
void raise(const Error& f) {
  // Imported when a failure is raised rather than at module load, so kestrav._errors need only be
  // importable by the time a failure occurs.
  py::module_ errors = py::module_::import("kestrav._errors");
  const auto gaveUp = [&](const char* name) {
    // Error holds the board from 0 and Python numbers from 1, so board 0 is passed as 1; the six
    // arguments are text, board, command, received PEC, computed PEC and attempts.
    return errors.attr(name)(f.text, f.board + 1, f.command, f.received, f.computed, f.attempts);
  };
  py::object exc;
  // OutOfRange and Io set a built-in exception from the text and return; every other kind builds
  // an instance of a package class and falls through to PyErr_SetObject.
  switch (f.kind) {
    case Fault::OutOfRange:
      PyErr_SetString(PyExc_ValueError, f.text.c_str());
      return;
    case Fault::Io:
      PyErr_SetString(PyExc_OSError, f.text.c_str());
      return;
    case Fault::BridgeRefused:
      exc = errors.attr("BridgeRefused")(f.text);
      break;
    case Fault::BridgeLost:
      exc = errors.attr("BridgeLost")(f.text);
      break;
    case Fault::BridgeUnavailable:
      exc = errors.attr("BridgeUnavailable")(f.text);
      break;
    case Fault::PecGaveUp:
      exc = gaveUp("PecError");
      break;
    case Fault::BoardAbsent:
      exc = gaveUp("BoardAbsent");
      break;
    case Fault::ConfigMismatch:
      // The error names no board (only a read that gave up does): the text says which.
      exc = errors.attr("ConfigMismatch")(py::none(), py::none(), f.text);
      break;
    case Fault::NotTaken:
      exc = errors.attr("NotTaken")(f.text);
      break;
    case Fault::ControlUnavailable:
      exc = errors.attr("ControlUnavailable")(f.text);
      break;
    case Fault::Locked:
      exc = errors.attr("Locked")(f.text);
      break;
  }
  // Passing the instance itself, with its type, makes Python see the object built above with its
  // attributes, rather than one rebuilt from a message.
  PyErr_SetObject(exc.get_type().ptr(), exc.ptr());
}

// The session of one stack; closed, every call raises.
class Stack {
 public:
  // Session::open runs without the interpreter's lock; the optional lets its Result be built
  // inside that scope and read after it.
  Stack(const std::string& uri, bool pecMatchOnly, const std::string& trace, int settleMs) {
    SessionOptions o;
    o.pecMatchOnly = pecMatchOnly;
    o.tracePath = trace;
    o.settleMs = settleMs;
    std::optional<Result<std::unique_ptr<Session>>> opened;
    {
      py::gil_scoped_release nogil;
      opened.emplace(Session::open(uri, o));
    }
    // Thrown after the release scope ends, so the lock is held again when the translator sets the
    // Python exception.
    if (!*opened) throw SessionFailure(opened->error());
    s_ = std::move(**opened);
  }

  // Every binding reaches the session through here, so after close() each method, property and sim
  // control raises ControlUnavailable instead of using a null pointer.
  Session& s() {
    if (!s_) throw SessionFailure(failure(Fault::ControlUnavailable, "the stack is closed"));
    return *s_;
  }
  // Destroys the session at once; a second close is harmless, as resetting an empty pointer does
  // nothing.
  void close() { s_.reset(); }
  bool closed() const { return !s_; }

  // Runs `step` without the interpreter's lock, raises its failure and
  // gives back its value.
  template <class Step>
  auto run(Step&& step) {
    // Fetched before the lock is released, so a closed stack raises without leaving Python.
    Session& session = s();
    using R = decltype(step(session));
    // R is the Result type of the step; the optional lets it be built inside the release scope.
    // The step runs without the lock, so it must not touch Python objects.
    std::optional<R> r;
    {
      py::gil_scoped_release nogil;
      r.emplace(step(session));
    }
    // A failure is thrown only once the lock is back.
    if (!*r) throw SessionFailure(r->error());
    // A Done result carries no value, so run then returns void; any other Result gives up its
    // value, moved out, e.g. the CellsReading of readCells.
    if constexpr (!std::is_same_v<R, Done>) return std::move(**r);
  }

  // Only a session opened on a simulated stack has a simulator; any other raises
  // ControlUnavailable.
  kestrav::sim::Simulator& sim() {
    kestrav::sim::Simulator* simulator = s().simulator();
    if (!simulator) throw SessionFailure(failure(Fault::ControlUnavailable, "this stack is not simulated"));
    return *simulator;
  }

  // The simulator, once board `board` (from 1) and cell `cell` are known to
  // be in it: it ignores any other, which would pass for a change made.
  kestrav::sim::Simulator& simCell(int board, int cell) {
    kestrav::sim::Simulator& simulator = sim();
    // Checked from 1: with 10 boards, 0 and 11 raise ValueError, and callers then pass board - 1
    // as the chip index.
    if (board < 1 || board > simulator.boards())
      throw SessionFailure(failure(Fault::OutOfRange, "the simulator has boards 1 to " +
                                                          std::to_string(simulator.boards())));
    if (cell < 1 || cell > 12) throw SessionFailure(failure(Fault::OutOfRange, "cells are numbered 1 to 12"));
    return simulator;
  }

 private:
  // Null once closed; closed() and s() both test it.
  std::unique_ptr<Session> s_;
};

// Maps the package's start names onto Start kinds; any other string raises ValueError before the
// session is touched.
Start startOf(const std::string& what) {
  if (what == "cells") return Start::Cells;
  if (what == "openwire") return Start::OpenWire;
  if (what == "temps") return Start::Temps;
  if (what == "adc") return Start::PollAdc;
  if (what == "int") return Start::PollInt;
  throw SessionFailure(failure(Fault::OutOfRange, "unknown start \"" + what + "\""));
}

// Same scheme for the configuration bits set_config_flag takes.
ConfigFlag flagOf(const std::string& name) {
  if (name == "cell10") return ConfigFlag::Cell10;
  if (name == "lvlpl") return ConfigFlag::Lvlpl;
  if (name == "gpio1") return ConfigFlag::Gpio1;
  if (name == "gpio2") return ConfigFlag::Gpio2;
  throw SessionFailure(failure(Fault::OutOfRange, "unknown configuration bit \"" + name + "\""));
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The KESTRAV-2 stack monitor's headless session (use the kestrav package).";
  // The chip's facts the package shares with the core.
  py::tuple broadcastable(kestrav::state::kBroadcastables);
  // The tuple's index i holds the name of broadcastable command i, in the core's own order.
  for (int i = 0; i < kestrav::state::kBroadcastables; ++i)
    broadcastable[static_cast<std::size_t>(i)] = kestrav::state::kBroadcastableFacts[static_cast<std::size_t>(i)].name;
  m.attr("BROADCASTABLE") = broadcastable;
  m.def("reading_volts", &kestrav::state::readingVolts, py::arg("code"),
        "The volts of a 12-bit cell or temperature code (code x 6.144 / 4095).");
  // Only SessionFailure is caught; any other exception escapes this catch and pybind11 passes it
  // on to its other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const SessionFailure& e) {
      // raise() sets the Python error indicator, which pybind11 then reports to the interpreter.
      raise(e.failure);
    }
  });

  m.attr("__version__") = KESTRAV_VERSION;
  // The cell statuses in code order, each with its status legend text.
  m.def("status_legend", [] {
    std::vector<std::pair<std::string, std::string>> out;
    // Each entry reaches Python as a (short name, legend) tuple in a list, by pybind11/stl.h.
    for (const auto& c : kestrav::display::kCellStatusCodes) out.emplace_back(c.shortName, c.statusLegend);
    return out;
  });

  // The failures of the core, and the exception each raises, for the
  // package's tests: every kind, with what a read that gave up carries.
  py::enum_<Fault>(m, "Fault")
      .value("OutOfRange", Fault::OutOfRange)
      .value("Io", Fault::Io)
      .value("BridgeRefused", Fault::BridgeRefused)
      .value("BridgeLost", Fault::BridgeLost)
      .value("BridgeUnavailable", Fault::BridgeUnavailable)
      .value("PecGaveUp", Fault::PecGaveUp)
      .value("BoardAbsent", Fault::BoardAbsent)
      .value("ConfigMismatch", Fault::ConfigMismatch)
      .value("NotTaken", Fault::NotTaken)
      .value("ControlUnavailable", Fault::ControlUnavailable)
      .value("Locked", Fault::Locked);
  // Throws through the same translator as real failures, so tests check each Fault's exception.
  // The board is taken from 1 and stored from 0, so raise() gives the same number back: 3 is
  // stored as 2 and comes back as 3.
  m.def("_raise", [](Fault kind, const std::string& text, int board, const std::string& command, int received,
                     int computed, int attempts) {
    Error e = failure(kind, text);
    // Without this shift, board 3 would come back as 4.
    e.board = board - 1;
    e.command = command;
    e.received = received;
    e.computed = computed;
    e.attempts = attempts;
    throw SessionFailure(e);
  });

  // The readings, boards numbered from 1 as the package numbers them.
  py::class_<PecCheck>(m, "PecCheck")
      .def_readonly("received", &PecCheck::received)
      .def_readonly("computed", &PecCheck::computed)
      .def_readonly("ok", &PecCheck::ok);
  // board is a computed property rather than a field: a stored 0 reads as 1.
  py::class_<CellsReading>(m, "CellsReading")
      .def_property_readonly("board", [](const CellsReading& r) { return r.board + 1; })
      .def_readonly("volts", &CellsReading::volts)
      .def_readonly("codes", &CellsReading::codes)
      .def_readonly("pec", &CellsReading::pec);
  py::class_<TempsReading>(m, "TempsReading")
      .def_property_readonly("board", [](const TempsReading& r) { return r.board + 1; })
      .def_readonly("etmp1", &TempsReading::etmp1)
      .def_readonly("etmp2", &TempsReading::etmp2)
      .def_readonly("itmp", &TempsReading::itmp)
      .def_readonly("pec", &TempsReading::pec);
  py::class_<FlagsReading>(m, "FlagsReading")
      .def_property_readonly("board", [](const FlagsReading& r) { return r.board + 1; })
      .def_readonly("uv", &FlagsReading::uv)
      .def_readonly("ov", &FlagsReading::ov)
      .def_readonly("raw", &FlagsReading::raw)
      .def_readonly("pec", &FlagsReading::pec);
  // Only matchesPrepared is renamed, to matches_prepared; the other fields keep the core's names.
  py::class_<ConfigReading>(m, "ConfigReading")
      .def_property_readonly("board", [](const ConfigReading& r) { return r.board + 1; })
      .def_readonly("registers", &ConfigReading::registers)
      .def_readonly("vuv", &ConfigReading::vuv)
      .def_readonly("vov", &ConfigReading::vov)
      .def_readonly("matches_prepared", &ConfigReading::matchesPrepared)
      .def_readonly("pec", &ConfigReading::pec);
  py::class_<PreparedConfig>(m, "PreparedConfig")
      .def_readonly("registers", &PreparedConfig::registers)
      .def_readonly("cdc", &PreparedConfig::cdc)
      .def_readonly("cell10", &PreparedConfig::cell10)
      .def_readonly("lvlpl", &PreparedConfig::lvlpl)
      .def_readonly("gpio1", &PreparedConfig::gpio1)
      .def_readonly("gpio2", &PreparedConfig::gpio2)
      .def_readonly("discharge", &PreparedConfig::discharge)
      .def_readonly("mask", &PreparedConfig::mask)
      .def_readonly("vuv", &PreparedConfig::vuv)
      .def_readonly("vov", &PreparedConfig::vov);
  py::class_<BoardSnapshot>(m, "BoardSnapshot")
      .def_property_readonly("board", [](const BoardSnapshot& r) { return r.board + 1; })
      .def_readonly("address", &BoardSnapshot::address)
      .def_readonly("cells", &BoardSnapshot::cells)
      .def_readonly("temps", &BoardSnapshot::temps)
      .def_readonly("flags", &BoardSnapshot::flags)
      .def_readonly("statuses", &BoardSnapshot::statuses);

  // What the discharge off found at each address it wrote.
  py::class_<kestrav::commands::DischargeOffBoard>(m, "DischargeOffBoard")
      .def_readonly("address", &kestrav::commands::DischargeOffBoard::address)
      .def_property_readonly("verdict",
                             [](const kestrav::commands::DischargeOffBoard& b) {
                               // Unreachable breaks to the return below, so any value that is
                               // neither Verified nor NotVerified, including one outside the enum,
                               // reads as "unreachable".
                               switch (b.verdict) {
                                 case kestrav::commands::DischargeOffVerdict::Verified: return "verified";
                                 case kestrav::commands::DischargeOffVerdict::NotVerified: return "not verified";
                                 case kestrav::commands::DischargeOffVerdict::Unreachable: break;
                               }
                               return "unreachable";
                             })
      .def_readonly("attempts", &kestrav::commands::DischargeOffBoard::attempts);

  // Python's Session wraps Stack, so close() can drop the session while the Python object lives
  // on. Plain getters call s() with the lock held; calls returning a Result go through run. Each
  // board argument is taken from 1 and passed on as b - 1.
  py::class_<Stack>(m, "Session")
      .def(py::init<const std::string&, bool, const std::string&, int>(), py::arg("uri"), py::arg("pec_match_only"),
           py::arg("trace"), py::arg("settle_ms"))
      .def("close", &Stack::close)
      .def_property_readonly("closed", &Stack::closed)
      .def_property_readonly("lost", [](Stack& st) { return st.s().lost(); })
      .def_property_readonly("identification", [](Stack& st) { return st.s().identification(); })
      .def_property_readonly("simulated", [](Stack& st) { return st.s().simulator() != nullptr; })
      .def_property_readonly("boards", [](Stack& st) { return st.s().boards(); })
      .def("set_boards", [](Stack& st, int n) { st.run([&](Session& s) { return s.setBoards(n); }); })
      .def("address", [](Stack& st, int b) { return st.s().address(b - 1); })
      .def("set_address",
           [](Stack& st, int b, int a) { st.run([&](Session& s) { return s.setAddress(b - 1, a); }); })
      .def_property(
          "pec_match_only", [](Stack& st) { return st.s().pecMatchOnly(); },
          [](Stack& st, bool on) { st.run([&](Session& s) { return s.setPecMatchOnly(on); }); })
      .def("broadcast", [](Stack& st, int c) { return st.s().broadcast(c); })
      .def("set_broadcast",
           [](Stack& st, int c, bool on) { st.run([&](Session& s) { return s.setBroadcast(c, on); }); })
      .def("prepared",
           [](Stack& st, int b) {
             // prepared returns a Result, so it goes through run and its failure raises, unlike
             // address and broadcast, which answer directly.
             return st.run([&](Session& s) { return s.prepared(b - 1); });
           })
      .def("set_cdc", [](Stack& st, int b, int mode) { st.run([&](Session& s) { return s.setCdc(b - 1, mode); }); })
      .def("set_config_flag",
           [](Stack& st, int b, const std::string& name, bool on) {
             // Parsed before run, so an unknown name raises with the lock held and the session
             // untouched.
             const ConfigFlag flag = flagOf(name);
             st.run([&](Session& s) { return s.setConfigFlag(b - 1, flag, on); });
           })
      .def("set_discharge",
           [](Stack& st, int b, unsigned cells) {
             st.run([&](Session& s) {
               // cells is a mask of cells 1..12 in bits 0..11; any higher bit, e.g. 0x1000, makes
               // the step return an OutOfRange failure, which run raises like a session's. 0xFFF,
               // every cell, passes.
               return cells >> 12 ? Done(failure(Fault::OutOfRange, "cells are numbered 1 to 12"))
                                  : s.setDischarge(b - 1, static_cast<std::uint16_t>(cells));
             });
           })
      .def("set_mask",
           [](Stack& st, int b, unsigned cells) {
             st.run([&](Session& s) {
               // The same 12-bit mask rule as set_discharge.
               return cells >> 12 ? Done(failure(Fault::OutOfRange, "cells are numbered 1 to 12"))
                                  : s.setMask(b - 1, static_cast<std::uint16_t>(cells));
             });
           })
      .def("set_thresholds",
           [](Stack& st, int b, std::optional<double> vuv, std::optional<double> vov) {
             // None from Python arrives as an empty optional, by pybind11/stl.h.
             st.run([&](Session& s) { return s.setThresholds(b - 1, vuv, vov); });
           })
      .def("set_all_thresholds",
           [](Stack& st, double vuv, double vov) { st.run([&](Session& s) { return s.setAllThresholds(vuv, vov); }); })
      .def("write_config",
           [](Stack& st, int b, bool broadcast) { st.run([&](Session& s) { return s.writeConfig(b - 1, broadcast); }); })
      .def("read_config",
           [](Stack& st, int b) {
             return st.run([&](Session& s) { return s.readConfig(b - 1); });
           })
      .def("read_cells",
           [](Stack& st, int b, bool start) {
             return st.run([&](Session& s) { return s.readCells(b - 1, start); });
           })
      .def("read_temps",
           [](Stack& st, int b, bool start) {
             return st.run([&](Session& s) { return s.readTemps(b - 1, start); });
           })
      .def("read_flags",
           [](Stack& st, int b) {
             return st.run([&](Session& s) { return s.readFlags(b - 1); });
           })
      .def("start",
           [](Stack& st, int b, const std::string& what) {
             // Parsed before run, as in set_config_flag.
             const Start kind = startOf(what);
             st.run([&](Session& s) { return s.start(b - 1, kind); });
           })
      .def("statuses",
           [](Stack& st, int b) {
             return st.run([&](Session& s) { return s.statuses(b - 1); });
           })
      .def("read_all",
           [](Stack& st) {
             return st.run([&](Session& s) { return s.readAll(); });
           })
      .def(
          "discharge_off",
          [](Stack& st, bool everyAddress) {
            // Only the per-address list of DischargeOffBoard entries is returned from the result.
            return st.run([&](Session& s) { return s.dischargeOff(everyAddress); }).boards;
          },
          py::arg("every_address"))
      // The simulator of a "sim:" stack; boards from 1, cells 1..12.
      .def("sim_set_cell",
           [](Stack& st, int b, int c, double v) {
             // The battery model ignores a volts value it cannot hold; say so.
             if (!std::isfinite(v) || v < 0.0)
               throw SessionFailure(failure(Fault::OutOfRange, "a simulated cell holds a finite 0 V or more"));
             // Sim controls skip run: they return nothing, keep the lock, and fail only through
             // the checks here and in simCell. The board is passed from 0 after simCell checked it
             // from 1.
             st.simCell(b, c).setCellVolts(b - 1, c, v);
           })
      .def("sim_open_wire", [](Stack& st, int b, int c) { st.simCell(b, c).openWire(b - 1, c); })
      .def("sim_set_shares",
           [](Stack& st, double corrupt, double shortShare, double drop) {
             // The three shares pass straight to the simulator, whose rule is each in 0..1.
             st.sim().setFaultShares(corrupt, shortShare, drop);
           })
      .def("sim_unplug", [](Stack& st) { st.sim().unplug(); })
      .def("config_json", [](Stack& st) { return st.s().configJson(); })
      .def("apply_config_json",
           [](Stack& st, const std::string& text) { st.run([&](Session& s) { return s.applyConfigJson(text); }); })
      .def("load_config",
           [](Stack& st, const std::string& path) { st.run([&](Session& s) { return s.loadConfig(path); }); })
      .def("save_config",
           [](Stack& st, const std::string& path) {
             st.run([&](Session& s) { return s.saveConfig(path); });
           })
      // The cost of one crossing into C++ and back, for the benchmark.
      .def("noop", [](Stack& st) { st.run([](Session&) { return Done{}; }); });
}
