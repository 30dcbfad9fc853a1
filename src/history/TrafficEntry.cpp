/*
 * Turns a link transaction into trace text. judge checks a read reply's PEC, addressOf and
 * commandOf pick the address and the name out of a command string, printable escapes the raw
 * fields, and traceLine joins the six fields with tabs.
 */
#include "history/TrafficEntry.h"

#include <array>
#include <cstdio>
#include <vector>

#include "history/IsoTime.h"
#include "link/Crc8.h"
#include "link/CommandStrings.h"
#include "link/ReplyBytes.h"
#include "state/ChipFacts.h"
#include "state/HexText.h"

namespace kestrav::history {

namespace {

constexpr std::size_t kEchoChars = 4;  // the address and command code come back first

}  // namespace

PecVerdict judge(const link::Transaction& t) {
  if (!t.read) return PecVerdict::None;
  // A short arrival, or a request too small to hold the echo and a PEC, is Incomplete rather than
  // judged.
  if (t.received < t.requested || t.requested < kEchoChars + 2) return PecVerdict::Incomplete;
  // Example: 18 characters requested gives (18 - 4) / 2 - 1 = 6 register bytes, read from
  // characters 4..15, with the PEC in characters 16 and 17.
  const std::size_t registerBytes = (t.requested - kEchoChars) / 2 - 1;
  std::vector<std::uint8_t> bytes(registerBytes);
  for (std::size_t k = 0; k < registerBytes; ++k) bytes[k] = link::pairValue(t.reply, kEchoChars + 2 * k);
  const std::uint8_t sent = link::pairValue(t.reply, kEchoChars + 2 * registerBytes);
  return link::crc8(bytes.data(), bytes.size()) == sent ? PecVerdict::Match : PecVerdict::Mismatch;
}

const char* verdictText(PecVerdict v) {
  switch (v) {
    case PecVerdict::Match: return "match";
    case PecVerdict::Mismatch: return "mismatch";
    case PecVerdict::Incomplete: return "incomplete";
    case PecVerdict::None: break;
  }
  return "";
}

std::string addressOf(std::string_view w) {
  // Addressed frames: "MSxT" or "MSxS", then the address 80..8F, then a
  // second token. A broadcast has the command code right after the prefix.
  if (w.size() < 9 || w.substr(0, 3) != "MSx") return {};
  // Size 9 or more guarantees that the address pair and w[6] exist; a broadcast's command code
  // sits here instead and fails the '8' test.
  const std::string_view first = w.substr(4, 2);
  if (first.size() == 2 && first[0] == '8' && (w[6] == 'T' || w[6] == 'S')) return std::string(first);
  return {};
}

std::string commandOf(std::string_view w) {
  if (w.substr(0, 2) == link::kIdentifyCommand) return link::kIdentifyCommand;
  if (w.substr(0, 3) != "MSx" || w.size() < 6) return "?";
  // An addressed frame has its code after the address and its token character, at 7; a broadcast
  // has it right after the prefix, at 4.
  const std::size_t codeAt = addressOf(w).empty() ? 4 : 7;
  if (w.size() < codeAt + 2) return "?";
  const std::string_view code = w.substr(codeAt, 2);
  for (const state::ChipCommand& c : state::kChipCommands)
    if (code == state::hexByte(c.code)) return c.name;
  return "?";
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names{link::kIdentifyCommand};
  for (const state::ChipCommand& c : state::kChipCommands) names.emplace_back(c.name);
  return names;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      // Five characters hold the backslash, the x, two hex digits and the terminator: byte 0x0A
      // becomes \x0A.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string traceLine(const TrafficEntry& e) {
  std::string line = isoLocalTime(e.time);
  line += '\t';
  line += printable(e.written);
  line += '\t';
  line += std::to_string(e.requested);
  line += '\t';
  line += std::to_string(e.received);
  line += '\t';
  line += printable(e.reply);
  line += '\t';
  // A write or the identification has the verdict None, which leaves this last field empty, but
  // the line still has all six fields.
  line += verdictText(e.verdict);
  return line;
}

}  // namespace kestrav::history
