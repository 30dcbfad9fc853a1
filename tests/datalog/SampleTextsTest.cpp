/*
 * Checks that the compact sample ring, read back through SampleTexts, gives exactly the texts a
 * text-holding ring would have stored. The reference helpers rebuild each column's expected text
 * from the board stack and the clock. RandomStack fills the stack with edge-case register texts,
 * thresholds, statuses and readings, and COLLECT_DATA_xls stores one sample at DATApoint. The
 * random test compares every board and column of 1500 samples. The second test checks that
 * ordinary values keep no stored text and stay within a byte budget.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>
#include <set>

#include "datalog/Collection.h"
#include "datalog/DatalogScript.h"
#include "datalog/SampleTexts.h"
#include "display/CellStatusCodes.h"
#include "state/ChipFacts.h"
#include "state/HexText.h"

namespace kestrav::datalog {
namespace {

using test::MonitorFixture;

// The texts a sample was recorded as when the ring held texts: the
// reference the compact ring must give back byte for byte.
std::string referenceStamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Converts the 24-hour clock to a 12-hour one. Hours 0 and 12 both show as 12, so 00:xx is 12 AM
  // and 12:xx is 12 PM, while hour 14 gives 2, printed as 02 with PM.
  const int h = tm.tm_hour % 12;
  char buf[96];
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900 that give a MM-DD-YYYY
  // date.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s @ %02d-%02d-%04d", h == 0 ? 12 : h, tm.tm_min, tm.tm_sec,
                tm.tm_hour < 12 ? "AM" : "PM", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

// Puts ", " between the texts and nothing after the last one; a count of 0 gives an empty string.
std::string joined(const std::string* first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += first[i];
  }
  return out;
}

// Rebuilds the text a column held for board b. Column 0 is the stamp and 1 is the six CFGR texts
// with a closing period. Column 2 is the three FLGR texts, and 3 and 4 are the threshold texts.
// Columns 5 to 16 are cells 1 to 12 at three decimals, 17 is the status short names, and 18 to 20
// are temperatures 0 to 2 with a leading space. Any other column is empty.
std::string referenceText(const state::BoardStack& s, int b, int column, const std::string& stamp) {
  const state::BoardRecord& r = s.board[static_cast<std::size_t>(b)];
  if (column == 0) return stamp;
  if (column == 1) return joined(r.CFGRread.data(), 6) + ".";
  if (column == 2) return joined(r.FLGRread.data(), 3);
  if (column == 3) return r.VUVread;
  if (column == 4) return r.VOVread;
  // column - 4 maps column 5 to cell 1 and column 16 to cell 12.
  if (column <= 16) return state::fixed(s.READINGvolts[state::cellReading(b, column - 4)], 3);
  if (column == 17) {
    std::string names[state::kCellsPerBoard];
    for (int c = 1; c <= state::kCellsPerBoard; ++c)
      names[c - 1] = display::cellStatusCode(s.CELLstatus[state::statusIndex(b, c)]).shortName;
    return joined(names, state::kCellsPerBoard);
  }
  // column - 18 maps columns 18, 19 and 20 to temperature readings 0, 1 and 2.
  if (column <= 20) return " " + state::fixed(s.READINGvolts[state::temperatureReading(b, column - 18)], 3);
  return "";
}

// Seeded generator that fills a stack with values chosen to stress the compact ring. These include
// empty and odd register texts, non-numeric thresholds, out-of-range statuses, and NaN, infinite,
// negative-zero and huge readings. One seed gives the same stack on every run.
class RandomStack {
 public:
  explicit RandomStack(unsigned seed) : rng_(seed) {}

  void fill(state::BoardStack& s) {
    for (int b = 0; b < state::kBoards; ++b) {
      state::BoardRecord& r = s.board[static_cast<std::size_t>(b)];
      for (auto& t : r.CFGRread) t = registerText();
      for (auto& t : r.FLGRread) t = registerText();
      r.VUVread = thresholdText();
      r.VOVread = thresholdText();
      for (int c = 1; c <= state::kCellsPerBoard; ++c) {
        s.READINGvolts[state::cellReading(b, c)] = volts();
        // One draw in ten takes a status from -3 to 12, beyond the 0 to 6 used otherwise, so codes
        // outside the common range are covered too.
        s.CELLstatus[state::statusIndex(b, c)] = pick(0, 9) == 0 ? pick(-3, 12) : pick(0, 6);
      }
      for (int t = 0; t < 3; ++t) s.READINGvolts[state::temperatureReading(b, t)] = volts();
    }
  }

  // Any moment from 1990 to 2150, to the millisecond.
  std::chrono::system_clock::time_point moment() {
    std::uniform_int_distribution<long long> ms(631152000000LL, 5680281600000LL);
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms(rng_)));
  }
  // Both bounds are inclusive, so pick(0, 9) has ten outcomes.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  std::string registerText() {
    // Six of the ten outcomes fall to the default, a hex byte. The others are an empty text, a
    // lower-case form, a plain decimal and "G0".
    switch (pick(0, 9)) {
      case 0: return "";
      case 1: return "e" + std::to_string(pick(0, 9));  // lower case
      case 2: return std::to_string(pick(0, 999));      // one to three digits
      case 3: return "G0";
      default: return state::hexByte(pick(0, 255));
    }
  }
  std::string thresholdText() {
    switch (pick(0, 5)) {
      case 0: return "";
      case 1: return "x" + std::to_string(pick(0, 100000));
      // Four of the six outcomes give a three-decimal volt text with a trailing space; for
      // example, 100 gives "2.400V ".
      default: return state::fixed(pick(0, 255) * 0.024, 3) + "V ";
    }
  }
  float volts() {
    // Cases 6 to 11 fall to the default, so half the readings are converted codes and the other
    // half special or out-of-range floats.
    switch (pick(0, 11)) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return pick(0, 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      case 2: return -0.0004f * static_cast<float>(pick(0, 2));  // prints as -0.000
      case 3: return std::uniform_real_distribution<float>(-40.0f, 40.0f)(rng_);
      case 4: return std::uniform_real_distribution<float>(-1e9f, 1e9f)(rng_);
      case 5: return static_cast<float>(pick(-32768, 32768)) / 1000.0f;  // around the 16-bit edge
      default: return state::codeToVolts(pick(0, 4095));
    }
  }
  std::mt19937 rng_;
};

TEST(SampleTexts, FormedTextsEqualTheTextFormationOverRandomSamples) {
  // Pins the zone so the stamp stored by the collection and referenceStamp's localtime_r agree,
  // whatever machine runs the test.
  test::pinLocalTimeToUtc();
  MonitorFixture f;
  context::Monitor& m = f.start();
  RandomStack random(20261207);
  // Every round at a point of its own, so that boards beyond its stack read
  // empty there; the ring is made at its full length once.
  m.datalog.DATAlog.reset(32767);
  // Points already written. Reusing one would let an earlier round's boards beyond CARDSTACK show
  // through.
  std::set<int> used;
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    random.fill(m.stack);
    m.stack.CARDSTACK = random.pick(0, 9);
    f.clock.when = random.moment();
    // With 1500 rounds among 32767 points, the redraw loop stays short.
    int point = random.pick(1, 32767);
    while (!used.insert(point).second) point = random.pick(1, 32767);
    m.datalog.DATApoint = point;
    COLLECT_DATA_xls(m);
    const std::string stamp = referenceStamp(f.clock.when);
    const SampleTexts texts(m.datalog.DATAlog);
    for (int b = 0; b < state::SampleStore::kBoards; ++b)
      for (int c = 0; c < state::SampleStore::kColumns; ++c) {
        // Boards up to CARDSTACK are expected in full. Later boards were never written at this
        // fresh point, so every one of their columns reads empty.
        const std::string want = b <= m.stack.CARDSTACK ? referenceText(m.stack, b, c, stamp) : "";
        // ASSERT ends the test at the first mismatch, with the trace and message naming the round,
        // board and column.
        ASSERT_EQ(texts.at(b, c, point), want) << "board " << b << ", column " << c;
      }
  }
}

TEST(SampleTexts, OrdinarySamplesAreHeldAsNumbersAndCodes) {
  test::pinLocalTimeToUtc();
  MonitorFixture f;
  context::Monitor& m = f.start();
  state::BoardStack& s = m.stack;
  // CARDSTACK 9 together with the loop over 10 boards gives every board the same ordinary texts
  // and readings.
  s.CARDSTACK = 9;
  for (int b = 0; b < 10; ++b) {
    s.board[static_cast<std::size_t>(b)].CFGRread = {"E2", "00", "01", "00", "71", "AB"};
    s.board[static_cast<std::size_t>(b)].FLGRread = {"00", "10", ""};
    s.board[static_cast<std::size_t>(b)].VUVread = "3.120V ";
    // Cell c gets code 2400 + c through codeToVolts, unlike the random test's odd floats.
    for (int c = 1; c <= 12; ++c) s.READINGvolts[state::cellReading(b, c)] = state::codeToVolts(2400 + c);
    s.READINGvolts[state::temperatureReading(b, 2)] = -1.5f;
  }
  m.datalog.DATAlog.reset(50);
  for (int p = 1; p <= 50; ++p) {
    m.datalog.DATApoint = p;
    COLLECT_DATA_xls(m);
  }
  for (int b = 0; b < 10; ++b)
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(m.datalog.DATAlog.text(b, c, 50), nullptr) << b << "/" << c;
  // The budget is 64 bytes per board per point, over 50 points and 10 boards, plus 1000 bytes of
  // overhead.
  EXPECT_LE(m.datalog.DATAlog.bytes(), 50u * 10u * 64u + 1000u);
  // Column 20 is temperature 2, rebuilt with its leading space and three decimals.
  EXPECT_EQ(SampleTexts(m.datalog.DATAlog).at(3, 20, 7), " -1.500");
}

}  // namespace
}  // namespace kestrav::datalog
