/*
 * Turns kestrav-log's arguments into LogOptions or another action. Each argument is offered first
 * to the port reader, then to the telemetry reader, and only then matched against this file's own
 * options, with each value checked on its own as it is read. Rules that span several options
 * (required options, the threshold pair, the workbook path) are checked once at the end in
 * checkOptions. --help and --version return at once, ignoring the arguments after them. Any
 * failure becomes action Error with a one-line message, and logUsageText supplies the Help text.
 */
#include "headless/LogCommandLine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/PortArguments.h"
#include "app/TelemetryArguments.h"
#include "config/Thresholds.h"
#include "state/BoardStack.h"

namespace kestrav::headless {

namespace {

// 255 codes of 0.024 V each give 6.12 V.
constexpr float kHighestThreshold = 6.12f;  // code 255 of the comparators

// The options stay at their defaults; only action and error carry meaning.
LogCommandLine fail(std::string error) {
  LogCommandLine c;
  c.action = LogAction::Error;
  c.error = std::move(error);
  return c;
}

// Plain decimal text: digits with at most one point, nothing else. This is
// also all the threshold boxes let a user type (apart from a leading "-").
bool plainDecimal(const std::string& s) {
  // "1.5" passes with 2 digits and 1 point. "." (no digit), "1.2.3" (two points), "1e3" and "-1"
  // are all refused.
  int digits = 0, points = 0;
  for (const char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  return digits > 0 && points <= 1;
}

// The value of plain decimal text; more digits than a double holds give
// infinity, which every range check refuses.
double decimalValue(const std::string& s) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // HUGE_VAL is positive infinity, so the caller's upper bound refuses it.
  if (ec == std::errc::result_out_of_range) return HUGE_VAL;
  return v;
}

// A workbook name with something before ".xls": "dir/.xls" names none.
bool namesAWorkbook(const std::string& path) {
  // "dir/run.XLS" gives the name "run.XLS", whose lowered ending matches. A bare ".xls" is only 4
  // characters long and is refused.
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() <= 4) return false;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".xls";
}

// The rules between the options once every argument was read; OutOfRange
// with the reason when one is broken.
Done checkOptions(LogOptions& o, bool boardsGiven, bool secondsGiven) {
  const auto refuse = [](std::string reason) { return error(Fault::OutOfRange, std::move(reason)); };
  // Only --vuv is tested here; a lone --vov with --config is refused by the pairing rule below.
  if (!o.configPath.empty() && o.vuv)
    return refuse("--config and --vuv/--vov do not go together: the file holds the thresholds");
  // A --config file supplies the stack size, so --boards is required only without one.
  if (!boardsGiven && o.configPath.empty()) return refuse("--boards is needed");
  if (!secondsGiven) return refuse("--seconds is needed");
  if (o.out.empty()) return refuse("--out is needed");
  if (o.vuv.has_value() != o.vov.has_value()) return refuse("--vuv and --vov go together");
  // Judged as the boxes judge the pair typed into them, on the codes the
  // chips would get: 3.001 V and 3.002 V are one code, which the boxes
  // refuse only once the run has begun writing the thresholds.
  if (o.vuv) {
    // Each text is reduced to its leading number before thresholdPair judges the two together.
    const Done pair = config::thresholdPair(config::leadingNumber(*o.vuv), config::leadingNumber(*o.vov));
    if (!pair)
      return refuse("--vuv " + *o.vuv + " --vov " + *o.vov + ": " + pair.error().text +
                    " (in steps of 0.024 V, rounded half to even)");
  }
  if (!namesAWorkbook(o.out)) return refuse("--out needs a workbook name ending in .xls");
  std::error_code ec;
  // The error_code overloads report failures in ec instead of throwing. A missing folder makes
  // is_directory false.
  const std::filesystem::path out = std::filesystem::absolute(o.out, ec);
  if (ec || !std::filesystem::is_directory(out.parent_path(), ec)) return refuse("--out " + o.out + ": no such folder");
  // For example, "logs/../run.xls" becomes the working directory joined with "run.xls".
  o.out = out.lexically_normal().string();
  return {};
}

}  // namespace

LogCommandLine parseLogCommandLine(const std::vector<std::string>& args) {
  LogCommandLine c;
  LogOptions& o = c.options;
  app::PortArguments port;
  app::TelemetryArguments telemetry;
  // Zero defaults cannot show whether an option was given, so these flags record it.
  bool boardsGiven = false, secondsGiven = false;
  app::ArgumentReader r(args);
  while (r.next()) {
    const std::string name(r.name());
    if (r.arg() == "--help" || r.arg() == "-h") {
      c.action = LogAction::Help;
      return c;
    }
    if (r.arg() == "--version") {
      c.action = LogAction::Version;
      return c;
    }
    // An error from either reader ends parsing. False means the argument is not that reader's, and
    // telemetry is asked only when the port reader declined it.
    Result<bool> taken = port.take(r);
    if (taken && !*taken) taken = telemetry.take(r);
    if (!taken) return fail(taken.error().text);
    if (*taken) continue;
    // "--keep-going=x" fails this test and ends as an unknown option.
    if (name == "--keep-going" && !r.hasInlineValue()) {
      o.keepGoing = true;
    } else if (name == "--boards") {
      const auto text = r.value();
      const auto boards = text ? app::positiveNumber(*text) : std::nullopt;
      if (!boards || *boards > state::kBoards)
        return fail("--boards needs N from 1 to " + std::to_string(state::kBoards));
      o.boards = *boards;
      boardsGiven = true;
    } else if (name == "--seconds") {
      const auto text = r.value();
      if (!text || !plainDecimal(*text)) return fail("--seconds needs a number of seconds such as 3600");
      o.seconds = decimalValue(*text);
      // Written as negated comparisons: "0.5" is refused here, and "20000000" or an infinity is
      // refused by the next check.
      if (!(o.seconds >= kShortestRun)) return fail("--seconds needs at least 0.8 (one sample)");
      if (!(o.seconds <= kLongestRun)) return fail("--seconds takes at most 10000000 (about 115 days)");
      // Kept exactly as typed, so "3600.0" is not rewritten as "3600".
      o.secondsText = *text;
      secondsGiven = true;
    } else if (name == "--out") {
      const auto text = r.value();
      if (!text || text->empty()) return fail("--out needs the path of the workbook");
      o.out = *text;
    } else if (name == "--trace") {
      const auto text = r.value();
      if (!text || text->empty()) return fail("--trace needs the path of a file");
      o.tracePath = *text;
    } else if (name == "--pace") {
      const auto text = r.value();
      // Only the exact lowercase words are accepted.
      if (!text || (*text != "fast" && *text != "window")) return fail("--pace needs fast or window");
      o.pace = *text == "fast" ? LogPace::Fast : LogPace::Window;
    } else if (name == "--settle-ms") {
      const auto text = r.value();
      std::optional<int> ms;
      // "0" is tested separately because it is the one accepted value that positiveNumber does not
      // cover.
      if (text) ms = *text == "0" ? 0 : app::positiveNumber(*text);
      if (!ms || *ms > kLongestSettleMs)
        return fail("--settle-ms needs milliseconds from 0 to " + std::to_string(kLongestSettleMs));
      o.settleMs = *ms;
    } else if (name == "--config") {
      const auto text = r.value();
      if (!text || text->empty()) return fail("--config needs the path of a stack configuration file");
      o.configPath = *text;
    } else if (name == "--vuv" || name == "--vov") {
      const auto text = r.value();
      // plainDecimal already excludes a sign, so the lower bound of 0 needs no test. "6.13" is
      // refused against the 6.12 V limit.
      if (!text || !plainDecimal(*text) || !(config::leadingNumber(*text) <= kHighestThreshold))
        return fail(name + " needs volts from 0.000 to 6.120");
      (name == "--vuv" ? o.vuv : o.vov) = *text;
    } else {
      return fail("unknown option " + std::string(r.arg()));
    }
  }
  // The readers' own cross checks run only after every argument is read, port first, then
  // telemetry, then checkOptions. The first failure is the one reported.
  if (const Done d = port.check(); !d) return fail(d.error().text);
  o.port = port.options;
  if (const Done d = telemetry.check(); !d) return fail(d.error().text);
  o.telemetry = telemetry.options;
  if (const Done d = checkOptions(o, boardsGiven, secondsGiven); !d) return fail(d.error().text);
  return c;
}

std::string logUsageText() {
  // The first line is the usage line. The port and telemetry readers supply their own option
  // lines.
  return "Usage: kestrav-log [--port PATH [--baud N] | --simulate[=N]] --boards N --seconds T --out FILE.xls "
         "[--vuv V --vov V | --config FILE] [--keep-going] [--trace FILE] [--pace fast|window] [--settle-ms N]\n"
         "Datalogs a stack of KESTRAV-2 boards for T seconds without a window: the journal FILE.csv\n"
         "throughout, the last ring-full of samples (at most 32767) in the workbook FILE.xls at the end.\n"
         "\n" +
         app::portUsageLines() +
         "  --boards N       boards in the stack, 1 to 10\n"
         "  --seconds T      how long to collect, in seconds (one sample per 0.8 s), at most 10000000\n"
         "  --out FILE.xls   the workbook; the journal goes beside it\n"
         "  --vuv V --vov V  under- and over-voltage thresholds for every board, written first:\n"
         "                   0.000 to 6.120 V in steps of 0.024 V, VUV's step below VOV's\n"
         "  --config FILE    a stack configuration (as the window saves it) written to every board\n"
         "                   and read back first; it gives the stack size (--boards may be left out)\n"         "  --keep-going     restart the cycle when a read gives up, and count it; ask a garbled\n"
         "                   identification again (three times within a second) before taking the bridge for lost\n"
         "  --trace FILE     write every bridge transaction to FILE, one line each\n"
         "  --pace window    step the stack as the window does: one board step per 100 ms tick\n"
         "                   (the default; a sample per 0.8 s pass in the set-up's arithmetic)\n"
         "  --pace fast      read every board in one pass, passes back to back, one sample each;\n"
         "                   the set-up takes the largest ring (32767 samples)\n"
         "  --settle-ms N    fast pace: wait N ms after each conversion start (default 0)\n" +
         app::telemetryUsageLines() +
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 done; 1 the bridge refused or was lost, a read gave up, or a file (the trace\n"
         "too) could not be written (FILE.xls and the journal are saved); 2 bad arguments, or FILE.xls or\n"
         "its journal cannot be created in its folder; killed by SIGINT, SIGTERM or SIGHUP after saving both.\n";
}

}  // namespace kestrav::headless
