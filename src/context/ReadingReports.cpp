/*
 * Turns reads the stack has accepted back into raw codes and flag bytes and hands them to the
 * reading observer, with the settings taken from the board's record. reportAcceptedRead chooses
 * what to send by read command, and reportStatuses passes the statuses of every cell on the
 * stack's boards. Both return at once when no observer is set.
 */
#include "context/ReadingReports.h"

#include <cmath>

#include "state/ChipFacts.h"
#include "state/ConfigBits.h"
#include "state/HexText.h"

namespace kestrav::context {

namespace {

// This is the volts of one code step, so dividing stored volts by it undoes the code-to-volts
// conversion.
constexpr double kVoltsPerCode = state::kFullScaleVolts / state::kFullScaleCode;

// The stored volts came from a 12-bit code; turning them back is exact.
std::uint16_t codeOf(float volts) {
  // The value is rounded to the nearest code and clamped to 0..kFullScaleCode, so a stored value
  // out of range still fits the 16-bit result.
  const long code = std::lround(static_cast<double>(volts) / kVoltsPerCode);
  return static_cast<std::uint16_t>(code < 0 ? 0 : (code > state::kFullScaleCode ? state::kFullScaleCode : code));
}

std::uint8_t byteOf(const std::string& hex) {
  int value = 0;
  // Only the first two characters count, and reading stops at the first non-hex one: "A7" gives
  // 167, "7x" gives 7 and empty text gives 0.
  for (char ch : hex.substr(0, 2)) {
    const int d = state::hexDigitValue(ch);
    if (d < 0) break;
    value = value * 16 + d;
  }
  return static_cast<std::uint8_t>(value);
}

BoardSettings settingsOf(const state::BoardRecord& r) {
  BoardSettings s;
  // tenCells is bit kCell10Bit of the first configuration byte that was set.
  s.tenCells = ((byteOf(r.CFGRset[0]) >> state::kCell10Bit) & 1) != 0;
  s.vuvVolts = static_cast<float>(state::thresholdVolts(r.VUVcode));
  s.vovVolts = static_cast<float>(state::thresholdVolts(r.VOVcode));
  return s;
}

}  // namespace

void reportAcceptedRead(Monitor& m, state::ReadCommand c, int board) {
  ReadingObserver* o = m.readingObserver;
  // A board index outside 0..kBoards-1 is ignored, like a missing observer.
  if (o == nullptr || board < 0 || board >= state::kBoards) return;
  const state::BoardStack& s = m.stack;
  const TimePoint now = m.clock.now();
  switch (c) {
    case state::ReadCommand::RDCV: {
      std::array<std::uint16_t, 12> codes{};
      for (int n = 1; n <= state::kCellsPerBoard; ++n)
        codes[static_cast<std::size_t>(n - 1)] = codeOf(s.READINGvolts[state::cellReading(board, n)]);
      o->cellsRead(now, board, codes, settingsOf(s.board[board]));
      break;
    }
    case state::ReadCommand::RDTMP: {
      std::array<std::uint16_t, 3> codes{};
      for (int t = 0; t < 3; ++t)
        codes[static_cast<std::size_t>(t)] = codeOf(s.READINGvolts[state::temperatureReading(board, t)]);
      o->temperaturesRead(now, board, codes);
      break;
    }
    case state::ReadCommand::RDFLG: {
      std::array<std::uint8_t, 3> flags{};
      for (std::size_t k = 0; k < 3; ++k) flags[k] = byteOf(s.board[board].FLGRread[k]);
      o->flagsRead(now, board, flags);
      break;
    }
    case state::ReadCommand::RDCFG: break;  // configuration is no reading of the stack
  }
}

void reportStatuses(Monitor& m) {
  ReadingObserver* o = m.readingObserver;
  if (o == nullptr) return;
  // CARDSTACK is the last board's index, so there is one more board than its value, and the span
  // covers kCellsPerBoard statuses for each of them from the start of CELLstatus.
  const int boards = m.stack.CARDSTACK + 1;
  o->statusesShown(m.clock.now(), boards,
                   std::span<const int>(m.stack.CELLstatus.data(),
                                        static_cast<std::size_t>(boards * state::kCellsPerBoard)));
}

}  // namespace kestrav::context
