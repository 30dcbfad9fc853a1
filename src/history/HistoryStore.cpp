/*
 * Keeps each kind of reading in its own bounded ring, as the raw codes with a time in
 * milliseconds, and turns codes into volts only when a query reads them back. Every feed drops a
 * board outside 0..kHistoryBoards-1, takes mutex_, pushes a point and raises revision_, so a view
 * can tell that something changed. cellsRead also replaces that board's latest sample and
 * settings, which summaries, stackTotal and settings answer from without scanning a ring. Status
 * paints are compared with the last statuses kept per board, and only a change becomes a point.
 */
#include "history/HistoryStore.h"

#include <algorithm>
#include <chrono>

namespace kestrav::history {

namespace {

// duration_cast truncates toward zero, so a time 1234.9 ms past the epoch is kept as 1234 and
// comes back from timeOf without its fraction.
std::int64_t msOf(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
TimePoint timeOf(std::int64_t ms) { return TimePoint(std::chrono::milliseconds(ms)); }

// The per-board arrays are indexed with the board right after this check, so every feed and query
// on one board must pass it first.
bool validBoard(int board) { return board >= 0 && board < kHistoryBoards; }

}  // namespace

HistoryStore::HistoryStore(std::size_t pointsPerKind)
    : cells_(pointsPerKind), temperatures_(pointsPerKind), flags_(pointsPerKind), statusChanges_(pointsPerKind) {}

void HistoryStore::cellsRead(TimePoint t, int board, const std::array<std::uint16_t, 12>& codes,
                             const context::BoardSettings& settings) {
  if (!validBoard(board)) return;
  // The point is built before the lock is taken; the settings' tenCells flag goes with it so that
  // later queries know how many cells were measured.
  const CellPoint p{msOf(t), codes, static_cast<std::uint8_t>(board), settings.tenCells};
  std::lock_guard lock(mutex_);
  cells_.push(p);
  // Settings and the latest sample follow the last call, not the latest time, so a clock set back
  // still replaces them.
  settings_[static_cast<std::size_t>(board)] = settings;
  latestCells_[static_cast<std::size_t>(board)] = sampleOf(p);
  ++revision_;
}

void HistoryStore::temperaturesRead(TimePoint t, int board, const std::array<std::uint16_t, 3>& codes) {
  if (!validBoard(board)) return;
  std::lock_guard lock(mutex_);
  temperatures_.push({msOf(t), codes, static_cast<std::uint8_t>(board)});
  ++revision_;
}

void HistoryStore::flagsRead(TimePoint t, int board, const std::array<std::uint8_t, 3>& flags) {
  if (!validBoard(board)) return;
  std::lock_guard lock(mutex_);
  flags_.push({msOf(t), flags, static_cast<std::uint8_t>(board)});
  ++revision_;
}

void HistoryStore::statusesShown(TimePoint t, int boards, std::span<const int> statuses) {
  // statuses holds twelve codes per board, board 0 first.
  boards = std::clamp(boards, 0, kHistoryBoards);
  std::lock_guard lock(mutex_);
  for (int b = 0; b < boards; ++b) {
    // A span too short for board b stops the loop: with 30 statuses, boards 0 and 1 are taken, and
    // board 2 needs 36, so it ends there.
    if (statuses.size() < static_cast<std::size_t>((b + 1) * 12)) break;
    std::array<std::uint8_t, 12> now{};
    for (std::size_t n = 0; n < 12; ++n)
      now[n] = static_cast<std::uint8_t>(std::clamp(statuses[static_cast<std::size_t>(b) * 12 + n], 0, 255));
    auto& present = statuses_[static_cast<std::size_t>(b)];
    if (now == present) continue;  // painted every step; kept only when it changed
    present = now;
    statusChanges_.push({msOf(t), now, static_cast<std::uint8_t>(b)});
    ++revision_;
  }
}

// All twelve codes are converted even for a ten-cell point; cells() tells a reader to use only the
// first ten.
CellSample HistoryStore::sampleOf(const CellPoint& p) {
  CellSample s;
  s.time = timeOf(p.ms);
  s.tenCells = p.tenCells;
  for (std::size_t n = 0; n < 12; ++n) s.volts[n] = voltsOfCode(p.codes[n]);
  return s;
}

// from later than to, or a board never fed, gives an empty result.
std::vector<CellSample> HistoryStore::cells(int board, TimePoint from, TimePoint to) const {
  std::vector<CellSample> out;
  const std::int64_t lo = msOf(from), hi = msOf(to);
  std::lock_guard lock(mutex_);
  // A plain scan rather than a search by time: a clock set back must not
  // hide the readings that came after it.
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const CellPoint& p = cells_[i];
    if (p.board == board && p.ms >= lo && p.ms <= hi) out.push_back(sampleOf(p));
  }
  return out;
}

std::vector<TemperatureSample> HistoryStore::temperatures(int board, TimePoint from, TimePoint to) const {
  std::vector<TemperatureSample> out;
  const std::int64_t lo = msOf(from), hi = msOf(to);
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < temperatures_.size(); ++i) {
    const TemperaturePoint& p = temperatures_[i];
    if (p.board != board || p.ms < lo || p.ms > hi) continue;
    TemperatureSample s;
    s.time = timeOf(p.ms);
    for (std::size_t k = 0; k < 3; ++k) s.volts[k] = voltsOfCode(p.codes[k]);
    out.push_back(s);
  }
  return out;
}

std::vector<FlagSample> HistoryStore::flags(int board, TimePoint from, TimePoint to) const {
  std::vector<FlagSample> out;
  const std::int64_t lo = msOf(from), hi = msOf(to);
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    const FlagPoint& p = flags_[i];
    if (p.board == board && p.ms >= lo && p.ms <= hi) out.push_back({timeOf(p.ms), p.flags});
  }
  return out;
}

// The lowest and highest start at cell 1 and change only on a strict comparison, so a tie keeps
// the lower cell: volts 3.30, 3.10, 3.10 give lowestCell 2. The mean divides by 10 or 12, never by
// zero.
void HistoryStore::summarise(const CellSample& s, BoardSummary& into) {
  const int n = s.cells();
  into.lowestCell = into.highestCell = 1;
  into.lowest = into.highest = s.volts[0];
  double total = 0;
  for (int c = 0; c < n; ++c) {
    const float v = s.volts[static_cast<std::size_t>(c)];
    total += v;
    if (v < into.lowest) into.lowest = v, into.lowestCell = c + 1;
    if (v > into.highest) into.highest = v, into.highestCell = c + 1;
  }
  into.total = static_cast<float>(total);
  into.mean = static_cast<float>(total / n);
  into.time = s.time;
}

std::vector<BoardSummary> HistoryStore::summaries(TimePoint from, TimePoint to) const {
  // Every board gets an entry; a board with no cell reading keeps hasReading false and zeros.
  std::vector<BoardSummary> out(kHistoryBoards);
  std::array<double, kHistoryBoards> sums{};
  std::array<std::size_t, kHistoryBoards> cellsCounted{};
  const std::int64_t lo = msOf(from), hi = msOf(to);
  std::lock_guard lock(mutex_);
  for (int b = 0; b < kHistoryBoards; ++b) {
    out[static_cast<std::size_t>(b)].board = b;
    // The latest-reading part ignores the span; only count and the span fields depend on from and
    // to.
    if (const auto& latest = latestCells_[static_cast<std::size_t>(b)]) {
      out[static_cast<std::size_t>(b)].hasReading = true;
      summarise(*latest, out[static_cast<std::size_t>(b)]);
    }
  }
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const CellPoint& p = cells_[i];
    if (p.ms < lo || p.ms > hi) continue;
    // p.board is always a valid index here, because cellsRead drops any other board.
    BoardSummary& s = out[p.board];
    const int n = p.tenCells ? 10 : 12;
    // For a ten-cell point, codes 11 and 12 are left out of the minimum and the maximum.
    const auto [mn, mx] = std::minmax_element(p.codes.begin(), p.codes.begin() + n);
    const float lowV = voltsOfCode(*mn), highV = voltsOfCode(*mx);
    // count 0 means this is the span's first point for the board, which sets the minimum and the
    // maximum whatever they held.
    if (s.count == 0 || lowV < s.spanMin) s.spanMin = lowV;
    if (s.count == 0 || highV > s.spanMax) s.spanMax = highV;
    // The spread is taken per point and the largest kept: cells from 3.398 V to 3.412 V give 14
    // mV.
    s.spanMaxSpreadMv = std::max(s.spanMaxSpreadMv, (highV - lowV) * 1000.0f);
    // The sums are per cell, so spanMean weighs a twelve-cell point more than a ten-cell one
    // rather than averaging per point.
    for (int c = 0; c < n; ++c) sums[p.board] += voltsOfCode(p.codes[static_cast<std::size_t>(c)]);
    cellsCounted[p.board] += static_cast<std::size_t>(n);
    ++s.count;
  }
  // A board with no point in the span keeps spanMean 0.
  for (std::size_t b = 0; b < out.size(); ++b)
    if (cellsCounted[b] > 0) out[b].spanMean = static_cast<float>(sums[b] / static_cast<double>(cellsCounted[b]));
  return out;
}

// nullopt when no board has a reading; otherwise each board adds the total over its measured
// cells.
std::optional<float> HistoryStore::stackTotal() const {
  std::lock_guard lock(mutex_);
  std::optional<float> total;
  for (const auto& latest : latestCells_) {
    if (!latest) continue;
    BoardSummary s;
    summarise(*latest, s);
    total = total.value_or(0.0f) + s.total;
  }
  return total;
}

std::optional<context::BoardSettings> HistoryStore::settings(int board) const {
  if (!validBoard(board)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return settings_[static_cast<std::size_t>(board)];
}

std::array<int, 12> HistoryStore::statuses(int board) const {
  std::array<int, 12> out{};
  // An invalid board gets all zeros, the same answer as a board whose statuses were never shown.
  if (!validBoard(board)) return out;
  std::lock_guard lock(mutex_);
  for (std::size_t n = 0; n < 12; ++n) out[n] = statuses_[static_cast<std::size_t>(board)][n];
  return out;
}

std::optional<TimePoint> HistoryStore::oldest() const {
  std::lock_guard lock(mutex_);
  // Returns the time of the point at ring index 0; there is no search for the smallest time.
  if (cells_.size() == 0) return std::nullopt;
  return timeOf(cells_[0].ms);
}

std::uint64_t HistoryStore::revision() const {
  std::lock_guard lock(mutex_);
  return revision_;
}

std::size_t HistoryStore::cellPointCount() const {
  std::lock_guard lock(mutex_);
  return cells_.size();
}

std::size_t HistoryStore::bytesReserved() const {
  std::lock_guard lock(mutex_);
  return cells_.bytesReserved() + temperatures_.bytesReserved() + flags_.bytesReserved() +
         statusChanges_.bytesReserved();
}

std::size_t HistoryStore::bytesAtCapacity() const {
  // Only capacities and point sizes are used, and the lock is not taken.
  return cells_.capacity() * sizeof(CellPoint) + temperatures_.capacity() * sizeof(TemperaturePoint) +
         flags_.capacity() * sizeof(FlagPoint) + statusChanges_.capacity() * sizeof(StatusPoint);
}

}  // namespace kestrav::history
