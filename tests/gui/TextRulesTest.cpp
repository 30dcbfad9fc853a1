// The rules of the view that need no window: how captions are split for
// display, the command line, the save dialog's filter and the refusal line.

#include <gtest/gtest.h>

#include "app/PortChoice.h"
#include "context/MainWindowModel.h"
#include "gui/CommandLine.h"
#include "gui/FileFilter.h"
#include "gui/LabelText.h"

namespace kestrav::gui {
namespace {

using app::refusalLine;
using Strings = std::vector<std::string>;

// A run of three or more blanks becomes a line break, as in "BRD#10   0x8A". Runs of one or two
// stay, as in "CUSTOM  BOARD # 1" and "VOV  Overvoltage". Blanks at either end are dropped, so "
// " becomes empty.
TEST(CaptionDisplay, LongBlankRunsBreakLinesAndShortOnesStay) {
  const context::MainWindowModel ui;
  EXPECT_EQ(breakSpaceRuns(ui.Command1[10].caption()), "START\nCONTINUOUS\nREAD CELLS");
  EXPECT_EQ(breakSpaceRuns("            STOP                    CONTINUOUS              READ CELLS"),
            "STOP\nCONTINUOUS\nREAD CELLS");
  EXPECT_EQ(breakSpaceRuns(ui.Label3[1].caption()), "Enter VOV  Overvoltage\n0.000V to\n6.120V");
  EXPECT_EQ(breakSpaceRuns("BRD# 1    0x81"), "BRD# 1\n0x81");
  EXPECT_EQ(breakSpaceRuns("BRD#10   0x8A"), "BRD#10\n0x8A");
  EXPECT_EQ(breakSpaceRuns("B O A R D # 1 "), "B O A R D # 1");
  EXPECT_EQ(breakSpaceRuns("CUSTOM  BOARD # 1"), "CUSTOM  BOARD # 1");
  EXPECT_EQ(breakSpaceRuns(""), "");
  EXPECT_EQ(breakSpaceRuns("     "), "");
}

// Entries such as "CELL 9" keep their inner blank, so the legend is not split at every single
// space. There are 12 cell entries counting down from CELL12. The marks legend has 13 entries,
// with "PEC" in front of the same 12.
TEST(CaptionDisplay, OverviewLegendsHaveOneEntryPerRow) {
  const context::MainWindowModel ui;
  const Strings cells = rowLegendTokens(ui.Label9[0].caption());
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells.front(), "CELL12");
  EXPECT_EQ(cells[3], "CELL 9");
  EXPECT_EQ(cells.back(), "CELL 1");
  const Strings marks = rowLegendTokens(ui.Label9[1].caption());
  ASSERT_EQ(marks.size(), 13u);
  EXPECT_EQ(marks[0], "PEC");
  EXPECT_EQ(marks[1], "C12");
  EXPECT_EQ(marks[4], "C 9");
  EXPECT_EQ(marks.back(), "C 1");
}

// `wordTokens` splits at runs of blanks of any length. The title comes first, then one entry per
// board, giving 1 + 10 = 11. The address heading runs "81" through "8A" in entries 1 to 10.
TEST(CaptionDisplay, ColumnHeadingsHaveATitleAndOneEntryPerBoard) {
  const context::MainWindowModel ui;
  const Strings boards = wordTokens(ui.Label12.caption());
  ASSERT_EQ(boards.size(), 11u);
  EXPECT_EQ(boards[0], "BOARDS");
  EXPECT_EQ(boards[10], "10");
  EXPECT_EQ(wordTokens("BOARD#   1      2"), (Strings{"BOARD#", "1", "2"}));
  const Strings addresses = wordTokens(ui.Label15.caption());
  ASSERT_EQ(addresses.size(), 11u);
  EXPECT_EQ(addresses[1], "81");
  EXPECT_EQ(addresses[10], "8A");
}

// Each `|` separates two tokens, and blanks around a token are trimmed. A caption with no
// separators yields one token, and an empty caption yields none.
TEST(CaptionDisplay, PipeHeadingsLoseTheirSeparators) {
  const context::MainWindowModel ui;
  EXPECT_EQ(pipeTokens(ui.Label5[1].caption()),
            (Strings{"CONFIGURATION WRITTEN TO KESTRAV", "CFGR0", "CFGR1", "CFGR2", "CFGR3", "CFGR4", "CFGR5"}));
  EXPECT_EQ(pipeTokens(ui.Label4.caption()).size(), 4u);
  EXPECT_EQ(pipeTokens(ui.Label4.caption())[0], "CDC");
  EXPECT_EQ(pipeTokens(ui.Label8[0].caption()), (Strings{"KESTRAV", "CALC"}));
  EXPECT_EQ(pipeTokens(ui.Label2[2].caption()), (Strings{"FLGR2"}));
  EXPECT_TRUE(pipeTokens("").empty());
}

// Each mode gives exactly six cells, three per row. Cells that are blank inside their pipes stay
// as empty strings, so a mode whose whole second row is blank, like mode4, still has six.
TEST(CaptionDisplay, DutyCycleDescriptionsSplitIntoTwoRowsOfThreeCells) {
  // Row 1 and row 2 of a mode, written straight after one another.
  const std::string mode0 =
      "|     Comparator Off     |                 Yes                |                   N/A                  | "
      "|      Standby Mode      |                                        |                                           |  ";
  EXPECT_EQ(pipeTableCells(mode0), (Strings{"Comparator Off", "Yes", "N/A", "Standby Mode", "", ""}));
  const std::string mode1 =
      "|     Comparator Off    |                 No                  |                   12mS                | "
      "|      Monitor Mode       |                                       |           (Cell Voltage)           |  ";
  EXPECT_EQ(pipeTableCells(mode1), (Strings{"Comparator Off", "No", "12mS", "Monitor Mode", "", "(Cell Voltage)"}));
  const std::string mode4 =
      "|              500mS              |                 No                  |                   12mS            | "
      "|                                       |                                       |                                        |  ";
  EXPECT_EQ(pipeTableCells(mode4), (Strings{"500mS", "No", "12mS", "", "", ""}));
  EXPECT_TRUE(pipeTableCells("").empty());
}

// With no arguments the program runs against the FTDI bridge. `--port` switches to a serial port
// at 115200 baud unless `--baud` is given. Every option accepts both "--opt value" and
// "--opt=value". `--simulate` alone means 10 boards.
TEST(CommandLine, ChoosesTheBridge) {
  CommandLine c = parseCommandLine({});
  EXPECT_EQ(c.action, Action::Run);
  EXPECT_EQ(c.options.kind, PortKind::Ftdi);

  c = parseCommandLine({"--port", "/dev/ttyUSB0"});
  EXPECT_EQ(c.options.kind, PortKind::Serial);
  EXPECT_EQ(c.options.path, "/dev/ttyUSB0");
  EXPECT_EQ(c.options.baud, 115200);

  c = parseCommandLine({"--port=/dev/pts/7", "--baud", "9600"});
  EXPECT_EQ(c.action, Action::Run);
  EXPECT_EQ(c.options.path, "/dev/pts/7");
  EXPECT_EQ(c.options.baud, 9600);

  c = parseCommandLine({"--simulate"});
  EXPECT_EQ(c.options.kind, PortKind::Simulator);
  EXPECT_EQ(c.options.boards, 10);
  EXPECT_EQ(parseCommandLine({"--simulate=3"}).options.boards, 3);
  EXPECT_EQ(parseCommandLine({"--simulate", "--trace", "/tmp/t.tsv"}).tracePath, "/tmp/t.tsv");
  EXPECT_EQ(parseCommandLine({"--trace=out.tsv", "--port", "x"}).tracePath, "out.tsv");
  // A trace path must be present and non-empty, in either form.
  EXPECT_EQ(parseCommandLine({"--trace"}).action, Action::Error);
  EXPECT_EQ(parseCommandLine({"--trace="}).action, Action::Error);

  // `--help` wins even when it follows other valid options.
  EXPECT_EQ(parseCommandLine({"--port", "x", "--help"}).action, Action::Help);
  EXPECT_EQ(parseCommandLine({"--version"}).action, Action::Version);
}

// Each case must give Error together with a non-empty message. `--simulate` takes its count only
// after '=', so in "--simulate 3" the 3 is a stray argument. Counts of 0 and 16 are refused, while
// 3 and 10 pass. `--baud` needs `--port`, and a number such as 12345 is still refused. `--port`
// and `--simulate` cannot be combined.
TEST(CommandLine, RefusesWhatItCannotUse) {
  for (const Strings& args : {Strings{"--bogus"}, Strings{"/dev/ttyUSB0"}, Strings{"--port"}, Strings{"--port="},
                              Strings{"--simulate=0"}, Strings{"--simulate=16"}, Strings{"--simulate=two"},
                              Strings{"--simulate", "3"}, Strings{"--baud", "9600"},
                              Strings{"--port", "p", "--baud", "fast"}, Strings{"--port", "p", "--baud", "-1"},
                              Strings{"--port", "p", "--baud", "12345"}, Strings{"--port", "p", "--simulate"}}) {
    const CommandLine c = parseCommandLine(args);
    // The first one or two arguments are printed so that a failure names its case.
    EXPECT_EQ(c.action, Action::Error) << args[0] << (args.size() > 1 ? " " + args[1] : "");
    EXPECT_FALSE(c.error.empty());
  }
}

// The next option is never taken for a missing value.
TEST(CommandLine, AnOptionInPlaceOfAValueIsAMissingValue) {
  for (const Strings& args : {Strings{"--port", "--simulate"}, Strings{"--port=--simulate"},
                              Strings{"--port", "--help"}, Strings{"--port", "p", "--baud", "--simulate"},
                              Strings{"--port", "p", "--baud=--9600"}}) {
    const CommandLine c = parseCommandLine(args);
    EXPECT_EQ(c.action, Action::Error) << args[0] << " " << args.back();
    // The four-argument cases and the "--baud=" case blame `--baud`; the others blame `--port`.
    const std::string option = args.size() == 4 || args.back().rfind("--baud", 0) == 0 ? "--baud" : "--port";
    EXPECT_EQ(c.error.rfind(option + " needs", 0), 0u) << c.error;
    // The message must fit on one line.
    EXPECT_EQ(c.error.find('\n'), std::string::npos);
  }
}

// Input is read as description|pattern pairs. A description that already ends in its pattern is
// kept and trimmed of its trailing blank; a bare one gets " (pattern)" appended. The suffix comes
// from the first pattern, and "*.*" gives none.
TEST(SaveDialogFilter, DescriptionAndPatternPairs) {
  FileFilter f = parseFileFilter("Excel file (*.xls) |*.xls");
  EXPECT_EQ(f.nameFilters, (Strings{"Excel file (*.xls)"}));
  EXPECT_EQ(f.suffix, "xls");

  f = parseFileFilter("Workbook|*.xls|All files|*.*");
  EXPECT_EQ(f.nameFilters, (Strings{"Workbook (*.xls)", "All files (*.*)"}));
  EXPECT_EQ(f.suffix, "xls");

  f = parseFileFilter("All files|*.*");
  EXPECT_EQ(f.suffix, "");
}

// The ending is added unless the path already ends in ".xls", compared without regard to case.
// ".xlsx" is not such an ending, so ".xls" is appended after it. An empty suffix leaves the path
// unchanged.
TEST(SaveDialogFilter, ChosenPathGetsTheEndingOnce) {
  EXPECT_EQ(withSuffix("/tmp/run1", "xls"), "/tmp/run1.xls");
  EXPECT_EQ(withSuffix("/tmp/run1.xls", "xls"), "/tmp/run1.xls");
  EXPECT_EQ(withSuffix("/tmp/RUN1.XLS", "xls"), "/tmp/RUN1.XLS");
  EXPECT_EQ(withSuffix("/tmp/run1.xlsx", "xls"), "/tmp/run1.xlsx.xls");
  EXPECT_EQ(withSuffix("/tmp/run1", ""), "/tmp/run1");
}

// Nine blanks read as no answer and get the "did not answer" wording. Anything else is quoted as
// what the bridge answered.
TEST(RefusalLine, NamesThePortAndTheNineCharacters) {
  EXPECT_EQ(refusalLine("kestrav-gui", "/dev/pts/3", "KESTRAV-3"),
            "kestrav-gui: the bridge on /dev/pts/3 answered \"KESTRAV-3\" instead of \"KESTRAV-2\"");
  EXPECT_EQ(refusalLine("kestrav-gui", "FTDI device 0", "         "),
            "kestrav-gui: the bridge on FTDI device 0 did not answer (received \"         \" instead of \"KESTRAV-2\")");
  // The length argument keeps the embedded NUL, so all nine characters reach `refusalLine`. NUL,
  // CR, LF, quote and backslash come out as \xNN with upper-case hex, which keeps the line on a
  // single line, while the final 'x' stays as it is.
  const std::string line = refusalLine("kestrav-gui", "p", std::string("KES\0\r\n\"\\x", 9));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("KES\\x00\\x0D\\x0A\\x22\\x5Cx"), std::string::npos) << line;
}

}  // namespace
}  // namespace kestrav::gui
