// The options of kestrav-log: what it accepts, what it refuses with status 2.

#include <gtest/gtest.h>

#include "datalog/TempFolder.h"
#include "headless/LogCommandLine.h"
#include "headless/LogRun.h"

namespace kestrav::headless {
namespace {

using Strings = std::vector<std::string>;

// Each option is taken both as "--name value" and as "--name=value"; this run names a serial
// bridge with its baud, the stack size, the run length, the workbook and both thresholds, and asks
// to keep going.
TEST(LogCommandLine, TakesTheRunAndTheBridge) {
  test::TempFolder folder;
  const std::string out = folder.file("run1.xls");
  LogCommandLine c = parseLogCommandLine(
      {"--port", "/dev/pts/4", "--baud=9600", "--boards", "3", "--seconds=3600", "--out", out, "--vuv", "3.1",
       "--vov=4.2", "--keep-going"});
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.port.kind, app::PortKind::Serial);
  EXPECT_EQ(c.options.port.path, "/dev/pts/4");
  EXPECT_EQ(c.options.port.baud, 9600);
  EXPECT_EQ(c.options.boards, 3);
  EXPECT_DOUBLE_EQ(c.options.seconds, 3600.0);
  EXPECT_EQ(c.options.out, out);
  EXPECT_EQ(c.options.vuv, "3.1");
  EXPECT_EQ(c.options.vov, "4.2");
  EXPECT_TRUE(c.options.keepGoing);

  // --simulate=4 sets how many boards the simulator has, apart from --boards 10. A run of 0.8
  // seconds is taken here, while 0.7 is refused further down. Thresholds left out stay empty, and
  // keep-going is off unless named.
  c = parseLogCommandLine({"--simulate=4", "--boards", "10", "--seconds", "0.8", "--out", out});
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.port.kind, app::PortKind::Simulator);
  EXPECT_EQ(c.options.port.boards, 4);
  EXPECT_FALSE(c.options.vuv.has_value());
  EXPECT_FALSE(c.options.keepGoing);

  EXPECT_EQ(parseLogCommandLine({"--simulate", "--boards", "1", "--seconds", "1", "--out", out, "--trace", "t.tsv"})
                .options.tracePath,
            "t.tsv");
  // --trace as the last word has no file to name, so the line is an error.
  EXPECT_EQ(parseLogCommandLine({"--simulate", "--boards", "1", "--seconds", "1", "--out", out, "--trace"}).action,
            LogAction::Error);
  // A word that starts with "--" is not taken as the file of the --trace before it, so --trace is
  // left without its file.
  EXPECT_EQ(parseLogCommandLine({"--simulate", "--boards", "1", "--seconds", "1", "--trace", "--out", out}).action,
            LogAction::Error);

  // --help wins over everything else on the line, even an unknown option that would otherwise be
  // an error.
  EXPECT_EQ(parseLogCommandLine({"--boards", "2", "--help", "--bogus"}).action, LogAction::Help);
  EXPECT_EQ(parseLogCommandLine({"--version"}).action, LogAction::Version);
}

// The stack configuration gives the stack size; its thresholds are the
// file's, so --vuv/--vov cannot come with it.
TEST(LogCommandLine, ConfigFileStandsForBoardsAndThresholds) {
  test::TempFolder folder;
  const std::string out = folder.file("run.xls");
  // With --config and no --boards, boards stays 0: the stack size is left for the file to give.
  LogCommandLine c = parseLogCommandLine({"--simulate", "--config", "rig.json", "--seconds", "2", "--out", out});
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.configPath, "rig.json");
  EXPECT_EQ(c.options.boards, 0);
  // --boards may still come with --config, and its number is kept.
  c = parseLogCommandLine({"--config=rig.json", "--boards", "3", "--seconds", "2", "--out", out});
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.boards, 3);

  c = parseLogCommandLine({"--config", "rig.json", "--seconds", "2", "--out", out, "--vuv", "3.1", "--vov", "4.2"});
  EXPECT_EQ(c.action, LogAction::Error);
  EXPECT_EQ(c.error, "--config and --vuv/--vov do not go together: the file holds the thresholds");
  // --config followed by another option, or "--config=" with nothing after it, names no file and
  // is an error.
  EXPECT_EQ(parseLogCommandLine({"--config", "--seconds", "2", "--out", out}).action, LogAction::Error);
  EXPECT_EQ(parseLogCommandLine({"--config=", "--seconds", "2", "--out", out}).action, LogAction::Error);
}

// The workbook's first cell holds the full path, as a save dialog gives it.
TEST(LogCommandLine, TheWorkbookPathIsMadeAbsolute) {
  // The relative "./run.XLS" is joined to the current folder, and the upper-case extension is
  // accepted and kept as typed.
  const LogCommandLine c = parseLogCommandLine({"--boards", "1", "--seconds", "2", "--out", "./run.XLS"});
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.out, (std::filesystem::current_path() / "run.XLS").string());
}

TEST(LogCommandLine, RefusesWhatItCannotUse) {
  test::TempFolder folder;
  const std::string out = folder.file("run.xls");
  // A valid run. Each refused case below either drops one of its required options or appends
  // something to it, so the added words are what the check is judging.
  const Strings run{"--boards", "2", "--seconds", "10", "--out", out};
  auto with = [&run](Strings extra) {
    Strings args = run;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Every set here must give an Error with a message, never a run. The sets cover missing required
  // options, unknown words, counts and times out of range or badly written, bad or equal threshold
  // pairs, a workbook that is not .xls or whose folder is missing, and a port given together with
  // --simulate.
  for (const Strings& args :
       {Strings{}, Strings{"--seconds", "10", "--out", out}, Strings{"--boards", "2", "--out", out},
        Strings{"--boards", "2", "--seconds", "10"}, with({"--bogus"}), with({"extra"}), with({"--boards", "0"}),
        with({"--boards", "11"}), with({"--boards", "2.5"}), with({"--seconds", "0.7"}), with({"--seconds", "-5"}),
        with({"--seconds", "1e3"}), with({"--seconds", "10s"}), with({"--seconds"}), with({"--vuv", "3.1"}),
        with({"--vov", "4.2"}), with({"--vuv", "4.2", "--vov", "4.2"}), with({"--vuv", "4.3", "--vov", "4.2"}),
        with({"--vuv", "3", "--vov", "6.13"}), with({"--vuv", "-1", "--vov", "4"}), with({"--vuv", "3,1", "--vov", "4"}),
        with({"--out", folder.file("run.csv")}), with({"--out", folder.file("nowhere/run.xls")}), with({"--out="}),
        with({"--simulate", "--port", "/dev/pts/1"}), with({"--baud", "9600"}), with({"--simulate=16"}),
        with({"--keep-going=yes"}), with({"--port", "--simulate"}), with({"--pace", "slow"}), with({"--pace"}),
        with({"--settle-ms", "-1"}), with({"--settle-ms", "10001"}), with({"--settle-ms", "5ms"}),
        Strings{"--boards", "2", "--seconds", "10", "--out", "--keep-going"},
        // Two decimal points: the boxes would have swallowed the second.
        with({"--seconds", "1.2.3"}), with({"--vuv", "3.1.1", "--vov", "4"}), with({"--vuv", "3", "--vov", "4.2."}),
        // Longer than about 115 days, or than any clock holds.
        with({"--seconds", "10000000.1"}), with({"--seconds", "9223372036"}), with({"--seconds", "10000000000"}),
        with({"--seconds", std::string(400, '9')}),
        // No name before ".xls".
        with({"--out", folder.file(".xls")}), with({"--out", folder.file(".XLS")})}) {
    const LogCommandLine c = parseLogCommandLine(args);
    std::string shown;
    // The arguments are joined into one line, so a failing expectation shows which set slipped
    // through.
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(c.action, LogAction::Error) << shown;
    EXPECT_FALSE(c.error.empty()) << shown;
  }
}

// Exactly 10000000 seconds is accepted and kept as 1e7. A tenth more is refused with the limit in
// its message.
TEST(LogCommandLine, TheLongestRunIsTenMillionSeconds) {
  test::TempFolder folder;
  const LogCommandLine c =
      parseLogCommandLine({"--boards", "1", "--seconds", "10000000", "--out", folder.file("long.xls")});
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_DOUBLE_EQ(c.options.seconds, 1e7);
  EXPECT_EQ(parseLogCommandLine({"--boards", "1", "--seconds", "10000000.1", "--out", folder.file("long.xls")}).error,
            "--seconds takes at most 10000000 (about 115 days)");
}

// A pair is judged on the codes the chips get, 0.024 V a step, halves
// rounded to the even code as the boxes round them: the boxes must take
// every pair the options pass, or the run would write half of it.
TEST(LogCommandLine, ThresholdPairsAreJudgedOnTheirCodes) {
  test::TempFolder folder;
  // Builds a run that is valid in every other respect, so only the pair of thresholds can make it
  // fail.
  auto pair = [&folder](const std::string& vuv, const std::string& vov) {
    return parseLogCommandLine(
        {"--boards", "1", "--seconds", "1", "--out", folder.file("t.xls"), "--vuv", vuv, "--vov", vov});
  };
  // Each volt value becomes a code by dividing by 0.024 and rounding. For example 3.001 gives
  // 125.04 and 3.002 gives 125.08, so both are code 125, and equal codes are refused even though
  // the volts differ.
  for (const auto& [vuv, vov] : std::vector<std::pair<std::string, std::string>>{
           {"3.001", "3.002"},  // both code 125
           {"4.19", "4.2"},     // both 175
           {"0.05", "0.06"},    // 2.08 and 2.5: both 2, the half to the even code
           {"0.000", "0.000"},  {"6.12", "6.12"}}) {
    const LogCommandLine c = pair(vuv, vov);
    EXPECT_EQ(c.action, LogAction::Error) << vuv << " " << vov;
    // The message repeats both values exactly as typed and names the step and the rounding rule.
    EXPECT_EQ(c.error, "--vuv " + vuv + " --vov " + vov +
                           ": VUV must be less than VOV (in steps of 0.024 V, rounded half to even)");
  }
  // Accepted pairs. 0.06 / 0.024 = 2.5 rounds to the even 2, and 0.07 gives 2.92, which rounds to
  // 3, so VUV is below VOV. At the top, 6.096 is code 254 and 6.12 is code 255.
  for (const auto& [vuv, vov] : std::vector<std::pair<std::string, std::string>>{
           {"0.06", "0.07"},  // 2.5 gives 2, below 3 (rounding halves up would give 3 and 3)
           {"3.000", "3.024"}, {"0", "6.120"}, {"6.096", "6.12"}}) {
    const LogCommandLine c = pair(vuv, vov);
    EXPECT_EQ(c.action, LogAction::Run) << vuv << " " << vov << ": " << c.error;
  }
  // A value outside 0.000 to 6.120 gets its own range message, not the pair message.
  EXPECT_EQ(pair("3", "6.121").error, "--vov needs volts from 0.000 to 6.120");
}

TEST(LogCommandLine, UsageStartsWithTheUsageLine) {
  const std::string usage = logUsageText();
  // The whole first line is compared, so any option added to or renamed in the usage text must
  // appear here too.
  EXPECT_EQ(usage.substr(0, usage.find('\n')),
            "Usage: kestrav-log [--port PATH [--baud N] | --simulate[=N]] --boards N --seconds T --out FILE.xls "
            "[--vuv V --vov V | --config FILE] [--keep-going] [--trace FILE] [--pace fast|window] [--settle-ms N]");
}

TEST(LogCommandLine, PaceIsTheWindowsUnlessFastIsAskedFor) {
  test::TempFolder folder;
  const Strings run{"--simulate", "--boards", "2", "--seconds", "10", "--out", folder.file("run.xls")};
  // With no pace options, the pace is the window's and there is no settle time.
  LogCommandLine c = parseLogCommandLine(run);
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.pace, LogPace::Window);
  EXPECT_EQ(c.options.settleMs, 0);
  Strings fast = run;
  fast.insert(fast.end(), {"--pace", "fast", "--settle-ms=25"});
  c = parseLogCommandLine(fast);
  ASSERT_EQ(c.action, LogAction::Run) << c.error;
  EXPECT_EQ(c.options.pace, LogPace::Fast);
  EXPECT_EQ(c.options.settleMs, 25);
  // Fast passes fill the largest ring, whatever T is.
  EXPECT_EQ(intervalAnswer(c.options), "26213.6");
  // These are appended after the fast options and win, so a later repeat of --pace or --settle-ms
  // replaces the earlier one.
  fast.insert(fast.end(), {"--pace=window", "--settle-ms", "0"});
  c = parseLogCommandLine(fast);
  EXPECT_EQ(c.options.pace, LogPace::Window);
  EXPECT_EQ(c.options.settleMs, 0);
  // Back at the window's pace, the answer is the run length as typed.
  EXPECT_EQ(intervalAnswer(c.options), "10");
}

// Longer than the ring: the prompt gets the longest interval it holds.
TEST(LogCommandLine, IntervalAnswerIsCappedAtTheLongestRing) {
  LogOptions o;
  o.secondsText = "3600";
  o.seconds = 3600;
  // Below the cap, the answer is the run length itself. At exactly 26213.6 it is unchanged, and
  // 86400 is cut to 26213.6.
  EXPECT_EQ(intervalAnswer(o), "3600");
  o.secondsText = "26213.6";
  o.seconds = 26213.6;
  EXPECT_EQ(intervalAnswer(o), "26213.6");
  o.secondsText = "86400";
  o.seconds = 86400;
  EXPECT_EQ(intervalAnswer(o), "26213.6");
}

}  // namespace
}  // namespace kestrav::headless
