/*
 * Reads and writes a stack configuration as JSON. stackConfigJson writes it, parseStackConfig
 * reads it back, and the file functions wrap both with file checks. Parsing runs from parseRoot
 * down to parseBoard through Fields, whose getters throw a Refusal naming the field by its path,
 * such as board 2 "cdc". parseStackConfig catches the Refusal as a NotTaken error, so the first
 * wrong field ends the parse. Each board's register bytes must agree with its named fields, and
 * writeStackConfigFile parses its own output before replacing the file, so no text the parser
 * refuses is saved.
 */
#include "config/StackConfigFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "config/Thresholds.h"
#include "files/AtomicReplace.h"
#include "state/ChipFacts.h"
#include "state/ConfigBits.h"
#include "state/HexText.h"

namespace kestrav::config {

namespace {

using Json = nlohmann::ordered_json;

// A configuration is a few kilobytes; anything far bigger is not one, and
// is not read into memory whole.
constexpr std::uintmax_t kLargestFile = 1u << 20;

// Why a file is refused: the field and the reason. Thrown inside the
// parser only; parseStackConfig turns it into its result.
struct Refusal {
  // When field is empty, the refusal concerns the file as a whole and only the reason is shown.
  std::string field;
  std::string reason;
};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

class Fields {
 public:
  // Holds a reference to the JSON object, so the object must outlive the Fields. where is prefixed
  // to every field name.
  Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

  // With where "board 2 " and key "cdc", the name is board 2 "cdc".
  std::string field(const std::string& key) const { return where_ + quoted(key); }

  const Json& get(const std::string& key) const {
    const auto it = object_.find(key);
    // A missing key is refused rather than given a default.
    if (it == object_.end()) throw Refusal{field(key), "is missing"};
    return *it;
  }
  bool boolean(const std::string& key) const {
    const Json& v = get(key);
    if (!v.is_boolean()) throw Refusal{field(key), "must be true or false, not " + v.dump()};
    return v.get<bool>();
  }
  int whole(const std::string& key, int lowest, int highest) const {
    const Json& v = get(key);
    // A number with a fraction such as 3.5 is refused. The range is checked on the long long value
    // before it is narrowed to int.
    if (!v.is_number_integer() || v.get<long long>() < lowest || v.get<long long>() > highest)
      throw Refusal{field(key), "must be a whole number from " + std::to_string(lowest) + " to " +
                                    std::to_string(highest) + ", not " + v.dump()};
    return static_cast<int>(v.get<long long>());
  }
  double number(const std::string& key) const {
    const Json& v = get(key);
    // Whole numbers pass as well, so 4 reads as 4.0 volts.
    if (!v.is_number()) throw Refusal{field(key), "must be a number of volts, not " + v.dump()};
    return v.get<double>();
  }
  std::string text(const std::string& key) const {
    const Json& v = get(key);
    if (!v.is_string()) throw Refusal{field(key), "must be a text, not " + v.dump()};
    return v.get<std::string>();
  }
  std::set<int> cells(const std::string& key) const {
    const Json& v = get(key);
    if (!v.is_array()) throw Refusal{field(key), "must be a list of cell numbers 1 to 12, not " + v.dump()};
    std::set<int> cells;
    for (const Json& cell : v) {
      // Each entry must be a whole number from 1 to kCellsPerBoard. Because std::set sorts, the
      // order in the file does not matter.
      if (!cell.is_number_integer() || cell.get<long long>() < 1 || cell.get<long long>() > state::kCellsPerBoard)
        throw Refusal{field(key), "holds " + cell.dump() + ", not a cell number 1 to 12"};
      // A repeated cell is refused rather than merged.
      if (!cells.insert(static_cast<int>(cell.get<long long>())).second)
        throw Refusal{field(key), "lists cell " + cell.dump() + " twice"};
    }
    return cells;
  }

 private:
  const Json& object_;
  std::string where_;
};

std::string addressText(const std::string& brdAddress) { return "0x" + brdAddress; }

// "0x81" -> "81"; upper or lower case; 0x80..0x8F only.
std::string boardAddress(const Json& v, const std::string& field) {
  // A value that is not text becomes empty text, which fails the length check and gets the same
  // refusal.
  const std::string s = v.is_string() ? v.get<std::string>() : std::string();
  // Exactly four characters are required. "0x8f" and "0X8F" are both accepted, since only the last
  // digit varies.
  const bool ok = s.size() == 4 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && s[2] == '8' &&
                  state::hexDigitValue(s[3]) >= 0;
  if (!ok) throw Refusal{field, v.dump() + " is not a board address from \"0x80\" to \"0x8F\""};
  // Both cases of the last digit give the same value, so they are stored as the same text, without
  // "0x".
  return state::hexByte(state::kLowestAddress + state::hexDigitValue(s[3]));
}

Registers registerBytes(const Json& v, const std::string& field) {
  Registers r{};
  // Exactly r.size() entries are required.
  if (!v.is_array() || v.size() != r.size())
    throw Refusal{field, "must be the six register bytes as texts such as \"E0\", not " + v.dump()};
  for (std::size_t k = 0; k < r.size(); ++k) {
    const std::string s = v[k].is_string() ? v[k].get<std::string>() : std::string();
    // Each entry must be exactly two hex digits, so "E" and "0E0" are refused.
    if (s.size() != 2 || state::hexDigitValue(s[0]) < 0 || state::hexDigitValue(s[1]) < 0)
      throw Refusal{field, "holds " + v[k].dump() + ", not two hex digits such as \"E0\""};
    r[k] = static_cast<std::uint8_t>(state::leadingHexValue(s));
  }
  return r;
}

BoardConfig parseBoard(const Json& v, int number) {
  const std::string where = "board " + std::to_string(number) + " ";
  // A board that is not an object is reported under "board" with its number in the reason.
  if (!v.is_object()) throw Refusal{"\"board\"", "board " + std::to_string(number) + " is not an object"};
  const Fields f(v, where);
  BoardConfig b;
  b.cdc = f.whole("cdc", 0, 7);
  b.cell10 = f.boolean("cell10");
  b.lvlpl = f.boolean("lvlpl");
  b.gpio1 = f.boolean("gpio1");
  b.gpio2 = f.boolean("gpio2");
  b.discharge = f.cells("discharge");
  b.mask = f.cells("mask");

  const double vuv = f.number("vuv");
  const double vov = f.number("vov");
  // The rule the threshold boxes apply to a typed pair.
  if (const Done pair = thresholdPair(static_cast<float>(vuv), static_cast<float>(vov)); !pair)
    throw Refusal{f.field("vuv") + " and " + quoted("vov"),
                  pair.error().text + " (vuv " + f.get("vuv").dump() + ", vov " + f.get("vov").dump() + ")"};
  // The codes come from the same float values that the pair check accepted.
  b.vuvCode = thresholdCode(static_cast<float>(vuv));
  b.vovCode = thresholdCode(static_cast<float>(vov));

  // The register bytes must say what the named fields say. Bit 7 of CFGR0
  // is used by no setting, so no field names it: it comes from "cfgr".
  const Registers cfgr = registerBytes(f.get("cfgr"), f.field("cfgr"));
  // The spare bit is taken from the file before packing, so the comparison below includes it.
  b.spare = ((cfgr[0] >> state::kSpareBit) & 1u) != 0;
  const Registers named = packRegisters(b);
  // Any byte that differs is refused with both values, e.g. "CFGR0 is E1 but the named fields give
  // E0".
  for (std::size_t k = 0; k < cfgr.size(); ++k)
    if (cfgr[k] != named[k])
      throw Refusal{f.field("cfgr"), "CFGR" + std::to_string(k) + " is " + state::hexByte(cfgr[k]) +
                                         " but the named fields give " + state::hexByte(named[k])};
  return b;
}

StackConfig parseRoot(const Json& root) {
  // An empty field makes the message just the reason.
  if (!root.is_object()) throw Refusal{"", "it holds no JSON object"};
  const Fields f(root, "");
  // f.text refuses a format that is not text before any comparison is made.
  if (f.text("format") != kStackConfigFormat)
    throw Refusal{f.field("format"), "must be " + quoted(kStackConfigFormat) + ", not " + f.get("format").dump()};
  const Json& version = f.get("version");
  // A version that is not a whole number, or is below 1, is refused before the check for being too
  // new.
  if (!version.is_number_integer() || version.get<long long>() < 1)
    throw Refusal{f.field("version"), "must be a whole number from 1, not " + version.dump()};
  if (version.get<long long>() > kStackConfigVersion)
    throw Refusal{f.field("version"), "version " + version.dump() + " is newer than this program reads (" +
                                          std::to_string(kStackConfigVersion) + ")"};
  // Version 1 defined no sections: a key of that name there was ignored
  // like any unknown key, and still is.
  if (version.get<long long>() >= 2)
    for (const char* section : kStackConfigSections)
      if (root.contains(section))
        throw Refusal{"", "it has a " + quoted(section) + " section this program does not implement"};

  StackConfig c;
  // Between 1 and kBoards boards inclusive.
  c.boards = f.whole("boards", 1, state::kBoards);

  const Json& addresses = f.get("addresses");
  // Every address is required whatever "boards" says, so addresses for boards outside the stack
  // are kept too.
  if (!addresses.is_array() || addresses.size() != c.addresses.size())
    throw Refusal{f.field("addresses"), "must list the ten board addresses, not " + addresses.dump()};
  for (std::size_t i = 0; i < c.addresses.size(); ++i)
    c.addresses[i] = boardAddress(addresses[i], f.field("addresses") + " entry " + std::to_string(i + 1));

  const Json& broadcast = f.get("broadcast");
  if (!broadcast.is_object()) throw Refusal{f.field("broadcast"), "must be an object, not " + broadcast.dump()};
  const Fields b(broadcast, f.field("broadcast") + " ");
  // Each broadcastable command must be present, as true or false, under its name from
  // kBroadcastableFacts.
  for (int i = 0; i < state::kBroadcastables; ++i) c.broadcast[i] = b.boolean(state::kBroadcastableFacts[static_cast<std::size_t>(i)].name);

  c.pecMatchOnly = f.boolean("pec_match_only");
  const std::string mode = f.text("threshold_mode");
  if (mode != "global" && mode != "per_board")
    throw Refusal{f.field("threshold_mode"), "must be \"global\" or \"per_board\", not " + quoted(mode)};
  // Any text other than the two modes has already been refused, so false here means "per_board".
  c.globalThresholds = mode == "global";

  const Json& boards = f.get("board");
  // The board list must hold exactly "boards" entries. The message shows the count for an array,
  // or the value itself otherwise.
  if (!boards.is_array() || boards.size() != static_cast<std::size_t>(c.boards))
    throw Refusal{f.field("board"), "must list " + std::to_string(c.boards) + " boards (\"boards\"), not " +
                                        (boards.is_array() ? std::to_string(boards.size()) : boards.dump())};
  for (int i = 0; i < c.boards; ++i) c.board.push_back(parseBoard(boards[i], i + 1));
  return c;
}

// The platform's text for an errno value.
std::string systemReason(int error) { return std::strerror(error); }

std::string fileError(const std::string& path, const std::string& field, const std::string& reason) {
  // Gives e.g. "stack.json: is a folder", with the field part left out when empty.
  return path + ": " + (field.empty() ? "" : field + ": ") + reason;
}

}  // namespace

std::string thresholdText(int code) {
  // In whole millivolts, so that no locale puts a comma in: 175 -> "4.200".
  const int millivolts = code * state::kThresholdStepMillivolts;
  // The fraction is padded with leading zeros to three digits: 4005 millivolts gives "5", then
  // "005", so "4.005".
  const std::string fraction = std::to_string(millivolts % 1000);
  return std::to_string(millivolts / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

std::string stackConfigJson(const StackConfig& c) {
  Json root;
  root["format"] = kStackConfigFormat;
  // Writes kStackConfigVersionWithoutSections rather than kStackConfigVersion.
  root["version"] = kStackConfigVersionWithoutSections;
  root["boards"] = c.boards;
  Json addresses = Json::array();
  for (const std::string& a : c.addresses) addresses.push_back(addressText(a));
  root["addresses"] = addresses;
  Json broadcast = Json::object();
  for (int i = 0; i < state::kBroadcastables; ++i) broadcast[state::kBroadcastableFacts[static_cast<std::size_t>(i)].name] = c.broadcast[i];
  root["broadcast"] = broadcast;
  root["pec_match_only"] = c.pecMatchOnly;
  root["threshold_mode"] = c.globalThresholds ? "global" : "per_board";
  Json boards = Json::array();
  for (const BoardConfig& b : c.board) {
    Json j;
    j["cdc"] = b.cdc;
    j["cell10"] = b.cell10;
    j["lvlpl"] = b.lvlpl;
    j["gpio1"] = b.gpio1;
    j["gpio2"] = b.gpio2;
    // A std::set is written as an array in ascending order.
    j["discharge"] = b.discharge;
    j["mask"] = b.mask;
    // The volts the boxes show, 0.024 V per code to three decimals; JSON
    // writes the shortest form of the number ("4.200" as 4.2).
    j["vuv"] = state::thresholdVolts(b.vuvCode);
    j["vov"] = state::thresholdVolts(b.vovCode);
    Json cfgr = Json::array();
    // The bytes are packed from the fields, so they pass parseBoard's comparison when read back.
    for (std::uint8_t byte : packRegisters(b)) cfgr.push_back(state::hexByte(byte));
    j["cfgr"] = cfgr;
    boards.push_back(j);
  }
  root["board"] = boards;
  // ordered_json keeps keys in the order they were set, indented by two, with a final newline.
  return root.dump(2) + "\n";
}

Result<StackConfig> parseStackConfig(const std::string& text) {
  Json root;
  try {
    // Syntax errors are caught on their own so the library's tag can be removed from the message.
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, ..." without its tag.
    std::string what = e.what();
    if (const std::size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    return error(Fault::NotTaken, "not JSON: " + what);
  }
  try {
    return parseRoot(root);
  } catch (const Refusal& r) {
    // Gives e.g. board 2 "cdc": must be a whole number from 0 to 7, not 9.
    return error(Fault::NotTaken, (r.field.empty() ? "" : r.field + ": ") + r.reason);
  }
}

Result<StackConfig> readStackConfigFile(const std::string& path) {
  std::error_code ec;
  // A folder gets its own reason before any open. An error during the check is left in ec, and the
  // open below then reports whatever fails.
  if (std::filesystem::is_directory(path, ec)) return error(Fault::Io, fileError(path, "", "is a folder"));
  std::ifstream in(path, std::ios::binary);
  // The reason comes from errno after the failed open.
  if (!in) return error(Fault::Io, fileError(path, "", systemReason(errno)));
  std::string text;
  char chunk[8192];
  // Reads in 8192-byte chunks. The last, partial chunk makes read() false but leaves gcount()
  // above 0, so it is appended too.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // The read stops as soon as the text passes kLargestFile, so no more than one chunk beyond the
    // limit is held.
    if (text.size() > kLargestFile)
      return error(Fault::Io, fileError(path, "", "is larger than 1 MiB; a stack configuration is a few kilobytes"));
  }
  // bad() separates a failed read from reaching the end of the file.
  if (in.bad()) return error(Fault::Io, fileError(path, "", "could not be read"));
  Result<StackConfig> parsed = parseStackConfig(text);
  // A parse refusal is reported with the path in front, as NotTaken.
  if (!parsed.ok()) return error(Fault::NotTaken, path + ": " + parsed.error().text);
  return parsed;
}

Done writeStackConfigFile(const std::string& path, const StackConfig& c) {
  const std::string text = stackConfigJson(c);
  // What Open would refuse is not written: the same check on the same text.
  if (const Result<StackConfig> check = parseStackConfig(text); !check.ok())
    return error(Fault::NotTaken, path + ": not saved, it could not be opened again: " + check.error().text);
  // On failure the message adds that the file is unchanged.
  if (const Done saved = files::replaceFile(path, "cfg", text); !saved.ok())
    return error(Fault::Io, path + ": " + saved.error().text + "; the file is unchanged");
  return {};
}

}  // namespace kestrav::config
