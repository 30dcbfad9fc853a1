/*
 * Holds one worksheet's cells and writes them as an .xls file. Held rows keep their cells in
 * rows_, with each text stored once in texts_ and numbers in numbers_; a block of rows set by
 * setRowSource is formed afresh on every visitRows pass. visitRows merges the two, laying held
 * formats over formed values, and is the one path by which autoFitColumns and survey read rows.
 * autoFitColumns records the block's texts, use counts and extent in blockSurvey_, so survey need
 * not form the block again; setRowSource drops that record. save streams the BIFF8 stream to a
 * temporary file and writes the compound-file header last.
 */
#include "datalog/xls/Workbook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "datalog/xls/Biff8Writer.h"
#include "datalog/xls/ColumnWidth.h"
#include "datalog/xls/CompoundFile.h"
#include "datalog/xls/SheetSurvey.h"
#include "datalog/xls/Utf8.h"
#include "files/AtomicReplace.h"
#include "files/FileCalls.h"

namespace kestrav::datalog::xls {

// Empties all three vectors so one RowValues can be reused for every formed row; otherwise a
// cell's index could point at a text or number left from the previous row.
void RowValues::clear() {
  cells_.clear();
  texts_.clear();
  numbers_.clear();
}

// Returns null for a column outside 0..255. Otherwise it grows the row until the column exists,
// leaving skipped columns as blank holes: setting column 3 of an empty row makes 4 cells, with 0
// to 2 blank.
Cell* RowValues::cell(int column) {
  if (column < 0 || column >= Workbook::kMaxColumns) return nullptr;
  if (static_cast<std::size_t>(column) >= cells_.size()) cells_.resize(static_cast<std::size_t>(column) + 1);
  return &cells_[static_cast<std::size_t>(column)];
}

void RowValues::setText(int column, std::string text) {
  Cell* c = cell(column);
  if (!c) return;
  // An empty text resets the whole cell, format included; a formed row's formats come from the
  // held row, which visitRows ORs in after the source runs.
  if (text.empty()) {
    *c = Cell{};
    return;
  }
  c->kind = Cell::Kind::Text;
  // Texts are not pooled within a row: each call appends, so setting one column twice leaves the
  // first text unused until clear.
  c->value = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(std::move(text));
}

void RowValues::setNumber(int column, double value) {
  Cell* c = cell(column);
  if (!c) return;
  c->kind = Cell::Kind::Number;
  c->value = static_cast<std::uint32_t>(numbers_.size());
  numbers_.push_back(value);
}

Workbook::Workbook(std::string sheetName) : sheetName_(std::move(sheetName)) {
  // An empty name becomes "Sheet1", and a longer one is cut to its first 31 bytes.
  if (sheetName_.empty()) sheetName_ = "Sheet1";
  if (sheetName_.size() > 31) sheetName_.resize(31);
}

Cell* Workbook::cell(int row, int column) {
  if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return nullptr;
  // Rows and columns grow on demand, so a cell touched only by addFormat still extends rowCount.
  if (static_cast<std::size_t>(row) >= rows_.size()) rows_.resize(static_cast<std::size_t>(row) + 1);
  auto& cells = rows_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
  return &cells[static_cast<std::size_t>(column)];
}

std::uint32_t Workbook::textIndex(std::string&& text) {
  // The lookup comes before the move into texts_. The key is then taken from texts_.back(), whose
  // address a deque keeps fixed as texts are added, so the string_view keys stay valid. Writing
  // "V" twice yields index 0 both times.
  const auto it = textIndex_.find(text);
  if (it != textIndex_.end()) return it->second;
  const auto index = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(std::move(text));
  textIndex_.emplace(texts_.back(), index);
  return index;
}

void Workbook::setText(int row, int column, std::string text) {
  Cell* c = cell(row, column);
  if (!c) return;
  // An empty text makes the cell blank but keeps its format; the text it replaced stays in the
  // pool.
  c->kind = text.empty() ? Cell::Kind::Blank : Cell::Kind::Text;
  c->value = text.empty() ? 0 : textIndex(std::move(text));
}

void Workbook::setNumber(int row, int column, double value) {
  Cell* c = cell(row, column);
  if (!c) return;
  // A cell already holding a number overwrites its own slot. Any other cell takes a new slot, so
  // switching a cell between text and number again and again keeps growing numbers_.
  if (c->kind != Cell::Kind::Number) {
    c->value = static_cast<std::uint32_t>(numbers_.size());
    numbers_.push_back(value);
  } else {
    numbers_[c->value] = value;
  }
  c->kind = Cell::Kind::Number;
}

void Workbook::addFormat(int row1, int column1, int row2, int column2, std::uint8_t bits) {
  // Corners may come in any order and are clipped to the sheet: (5, 3, 2, 1) formats rows 2 to 5
  // and columns 1 to 3. A rectangle wholly outside gives an empty loop, so cell() never returns
  // null here.
  if (row1 > row2) std::swap(row1, row2);
  if (column1 > column2) std::swap(column1, column2);
  for (int r = std::max(row1, 0); r <= std::min(row2, kMaxRows - 1); ++r)
    for (int c = std::max(column1, 0); c <= std::min(column2, kMaxColumns - 1); ++c) cell(r, c)->format |= bits;
}

// The texts of the source's rows in order of first use, with their uses
// (the cells of the block name them by position here), and their extent
// with the formats they had then.
struct Workbook::BlockSurvey {
  // A deque, so that the string_views into it that autoFitColumns uses as keys survive later
  // additions; uses runs parallel to texts.
  std::deque<std::string> texts;
  std::vector<std::uint32_t> uses;
  Extent extent;
};

void Workbook::setRowSource(int first, int count, RowSource source) {
  // A survey made for an earlier source no longer describes the rows, so it is dropped until the
  // next fit.
  blockSurvey_.reset();
  sourceFirst_ = std::clamp(first, 0, kMaxRows);
  // The block is clipped to the sheet: first 65000 with count 1000 keeps 536 rows. Without a
  // callable source, the block is empty.
  sourceCount_ = std::clamp(count, 0, kMaxRows - sourceFirst_);
  source_ = std::move(source);
  if (!source_) sourceCount_ = 0;
}

int Workbook::rowCount() const {
  // Held rows count even when they lie inside or past the block, and so do block rows beyond the
  // held ones.
  return std::max(static_cast<int>(rows_.size()), sourceCount_ > 0 ? sourceFirst_ + sourceCount_ : 0);
}

void Workbook::visitRows(const std::function<void(int row, const RowView& view)>& visit) const {
  // Both views are built once, and only cells_ changes per row, which is why a view is valid only
  // during its call. stored leaves rowTexts_ null, so text() reads the book's texts; formed reads
  // the reused RowValues.
  static const std::vector<Cell> kNoCells;
  RowView stored;
  stored.bookTexts_ = &texts_;
  stored.numbers_ = &numbers_;
  RowValues values;
  RowView formed;
  formed.cells_ = &values.cells_;
  formed.rowTexts_ = &values.texts_;
  formed.numbers_ = &values.numbers_;
  const int count = rowCount();
  for (int r = 0; r < count; ++r) {
    // Rows past the held ones, such as block rows beyond rows_, see an empty cell list.
    const std::vector<Cell>& cells = r < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(r)] : kNoCells;
    if (r < sourceFirst_ || r >= sourceFirst_ + sourceCount_) {
      stored.cells_ = &cells;
      visit(r, stored);
      continue;
    }
    values.clear();
    // Held values inside the block are never shown: the source's values replace them, and only the
    // held formats are laid over them.
    source_(r - sourceFirst_, values);
    // The row's formats lie on the formed values, and on blank cells past them.
    if (values.cells_.size() < cells.size()) values.cells_.resize(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) values.cells_[c].format |= cells[c].format;
    visit(r, formed);
  }
}

void Workbook::autoFitColumns(int first, int last) {
  // widths_ grows with zeros, the default width, so every fitted column has a slot.
  first = std::max(first, 0);
  last = std::min(last, kMaxColumns - 1);
  if (first > last) return;
  if (widths_.size() <= static_cast<std::size_t>(last)) widths_.resize(static_cast<std::size_t>(last) + 1, 0);
  std::vector<double> widest(static_cast<std::size_t>(last - first + 1), 0.0);
  const int blockEnd = sourceFirst_ + sourceCount_;
  // Only a source gets a block survey; with none, the null pointer stored at the end also clears
  // any earlier survey.
  auto block = sourceCount_ > 0 ? std::make_shared<BlockSurvey>() : nullptr;
  // Every text is looked up once per cell: measured once per font however
  // many cells show it, and counted for the block's shared strings. The
  // keys name texts held by the book or by the block's survey.
  constexpr std::uint32_t kNotInBlock = 0xFFFFFFFFu;
  struct Seen {
    double width[2] = {-1, -1};  // plain, bold; below 0 until measured
    std::uint32_t blockOrder = kNotInBlock;
  };
  std::unordered_map<std::string_view, Seen> seen;
  std::u16string shown;
  visitRows([&](int r, const RowView& row) {
    const auto& cells = row.cells();
    const bool inBlock = block && r >= sourceFirst_ && r < blockEnd;
    if (inBlock) block->extent.add(r, cells);
    // Block rows are walked over all their columns, because every text in the block must be
    // counted for the shared strings; held rows are walked over first..last only. An empty row
    // gives -1 and no pass.
    const int lastColumn = inBlock ? static_cast<int>(cells.size()) - 1 : std::min(last, static_cast<int>(cells.size()) - 1);
    for (int c = inBlock ? 0 : first; c <= lastColumn; ++c) {
      const Cell& cell = cells[static_cast<std::size_t>(c)];
      if (cell.kind == Cell::Kind::Blank) continue;
      // Cells outside first..last are counted but never measured.
      const bool fitted = c >= first && c <= last;
      const bool bold = (cell.format & kBold) != 0;
      double width = 0;
      if (cell.kind == Cell::Kind::Text) {
        const std::string& text = row.text(cell);
        auto it = seen.find(text);
        if (it == seen.end()) {
          // A formed text lasts only as long as its row: the block keeps it.
          it = seen.emplace(inBlock ? std::string_view(block->texts.emplace_back(text)) : std::string_view(text), Seen{})
                   .first;
          if (inBlock) {
            it->second.blockOrder = static_cast<std::uint32_t>(block->uses.size());
            block->uses.push_back(0);
          }
        } else if (inBlock && it->second.blockOrder == kNotInBlock) {  // shown in a held row first
          it->second.blockOrder = static_cast<std::uint32_t>(block->uses.size());
          // The map key keeps viewing the book's text, while the block gets its own copy in its
          // order of first use.
          block->texts.push_back(text);
          block->uses.push_back(0);
        }
        Seen& s = it->second;
        // Uses count every cell of the block, whether or not it is measured.
        if (inBlock) ++block->uses[s.blockOrder];
        if (!fitted) continue;
        // The width slot is picked by bold (0 plain, 1 bold), so each text is measured at most
        // once per font.
        if (s.width[bold] < 0) s.width[bold] = textWidth(utf16FromUtf8(text), bold);
        width = s.width[bold];
      } else {
        if (!fitted) continue;
        char buf[32];
        // Numbers are measured as "%.10g" shows them; for example, 3.14159265358979 becomes
        // "3.141592654". The ASCII bytes widen one for one into UTF-16.
        std::snprintf(buf, sizeof buf, "%.10g", row.number(cell));
        shown.assign(buf, buf + std::strlen(buf));
        width = textWidth(shown, bold);
      }
      double& w = widest[static_cast<std::size_t>(c - first)];
      w = std::max(w, width);
    }
  });
  for (int c = first; c <= last; ++c) {
    const double w = widest[static_cast<std::size_t>(c - first)];
    // A column with nothing measured keeps the width it had: 0, the default, unless an earlier fit
    // set one.
    if (w > 0) widths_[static_cast<std::size_t>(c)] = columnWidthFor(w);
  }
  blockSurvey_ = std::move(block);
}

void Workbook::survey(SheetSurvey& survey) const {
  const int blockEnd = sourceFirst_ + sourceCount_;
  auto inBlock = [&](int r) { return r >= sourceFirst_ && r < blockEnd; };
  // Without a fit since the source was set, the block is formed once more here. Formed texts last
  // only for their row's call, while held texts last as long as the workbook.
  if (!blockSurvey_) {
    visitRows([&](int r, const RowView& row) {
      survey.extent.add(r, row.cells());
      for (const Cell& cell : row.cells()) {
        if (cell.kind != Cell::Kind::Text) continue;
        if (inBlock(r)) survey.strings.addFormed(row.text(cell));
        else survey.strings.addHeld(row.text(cell));
      }
    });
    return;
  }
  // The rows held here as they are now; the source's rows as the last fit
  // found them, with the formats added to them since.
  const int stored = static_cast<int>(rows_.size());
  auto addStored = [&](int r) {
    const std::vector<Cell>& cells = rows_[static_cast<std::size_t>(r)];
    if (inBlock(r)) {
      survey.extent.addFormats(r, cells);
      return;
    }
    survey.extent.add(r, cells);
    for (const Cell& cell : cells)
      if (cell.kind == Cell::Kind::Text) survey.strings.addHeld(texts_[cell.value]);
  };
  // Texts are added in row order: held rows before the block, then the block's texts in order of
  // first use with their counts. Then come the rows from the block's start on, where rows inside
  // the block give only their formats.
  for (int r = 0; r < std::min(stored, sourceFirst_); ++r) addStored(r);
  for (std::size_t i = 0; i < blockSurvey_->texts.size(); ++i)
    survey.strings.addHeld(blockSurvey_->texts[i], blockSurvey_->uses[i]);
  survey.extent.add(blockSurvey_->extent);
  for (int r = sourceFirst_; r < stored; ++r) addStored(r);
}

// Builds the whole file in memory, wrapping the BIFF8 stream as a compound file's "Workbook"
// stream.
std::vector<std::uint8_t> Workbook::fileBytes() const { return compoundFile("Workbook", biff8Stream(*this)); }

namespace {

// Names the same stream as fileBytes.
constexpr const char* kStreamName = "Workbook";
constexpr const char* kTemporaryTag = "xls";

bool writeAll(int fd, const Bytes& data) { return files::writeAll(fd, data.data(), data.size()); }

}  // namespace

std::string temporaryName(unsigned pid, unsigned n) { return files::temporaryName(kTemporaryTag, pid, n); }

Done Workbook::save(const std::string& path) const {
  return files::replaceFile(path, kTemporaryTag, [this](int fd) {
    // The stream goes to the file as it is made, after room for the header;
    // the header, which needs the stream's size, comes last.
    std::size_t streamSize = 0;
    // The zeros reserve as many bytes as compoundHeader gives for an empty stream; the real header
    // is written over them at offset 0 at the end.
    bool ok = writeAll(fd, Bytes(compoundHeader(0).size(), 0));
    writeBiff8(*this, [&](const Bytes& chunk) {
      // After a failed write the remaining writes are skipped, but chunk sizes still add up; the
      // lambda then returns false.
      if (ok) ok = writeAll(fd, chunk);
      streamSize += chunk.size();
    });
    ok = ok && writeAll(fd, compoundPadding(streamSize)) && writeAll(fd, compoundTrailer(kStreamName, streamSize));
    const Bytes head = compoundHeader(streamSize);
    return ok && files::writeAllAt(fd, head.data(), head.size(), 0);
  });
}

}  // namespace kestrav::datalog::xls
