#include "commands/AddressDiscovery.h"

#include <cctype>

#include "link/CommandStrings.h"
#include "link/Crc8.h"
#include "state/HexText.h"

namespace kestrav::commands {

namespace {

constexpr auto kRead = state::ReadCommand::RDCFG;
// Characters 1 to 4 carry what came back during the address and command
// bytes, which no chip drives; the register bytes and the PEC follow.
constexpr std::size_t kFirstByteAt = 4;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Byte k of the reply, or -1 when its two characters are not both there
// and both hex digits. Stricter than the window's cutting (which reads a
// missing or stray character as 0): an empty reply must not pass for a
// chip whose registers are all 0 and whose PEC is 0.
int strictByte(std::string_view reply, std::size_t k) {
  const std::size_t at = kFirstByteAt + 2 * k;
  if (at + 1 >= reply.size()) return -1;
  const int hi = hexDigit(reply[at]), lo = hexDigit(reply[at + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

}  // namespace

AddressAnswer judgeConfigReply(std::string_view reply) {
  constexpr std::size_t kBytes = 7;  // six registers and the PEC
  std::array<std::uint8_t, kBytes> got{};
  bool whole = true, driven = false;
  for (std::size_t k = 0; k < kBytes; ++k) {
    if (kFirstByteAt + 2 * k >= reply.size()) {  // did not arrive: says nothing
      whole = false;
      continue;
    }
    // Anything that arrived but FF was driven by somebody (stray characters too).
    const int b = strictByte(reply, k);
    if (b != 0xFF) driven = true;
    if (b < 0) whole = false;
    else got[k] = static_cast<std::uint8_t>(b);
  }
  if (!driven) return AddressAnswer::Silent;
  if (whole && link::crc8(got.data(), kBytes - 1) == got[kBytes - 1]) return AddressAnswer::Valid;
  return AddressAnswer::Garbled;
}

std::vector<AddressFinding> discoverAddresses(link::BridgeLink& link) {
  std::vector<AddressFinding> out;
  for (int address = kLowestAddress; address <= kHighestAddress; ++address) {
    AddressFinding f;
    f.address = address;
    const std::string command = link::readCommandString(state::hexByte(address), kRead);
    while (f.attempts < kDiscoveryAttempts && f.answer != AddressAnswer::Valid) {
      ++f.attempts;
      const std::string reply = link.readAside(kRead, command);
      const AddressAnswer a = judgeConfigReply(reply);
      if (a == AddressAnswer::Silent) continue;  // a garbled attempt is not undone by a silent one
      f.answer = a;
      if (a == AddressAnswer::Valid)
        for (std::size_t k = 0; k < f.registers.size(); ++k)
          f.registers[k] = static_cast<std::uint8_t>(strictByte(reply, k));
    }
    out.push_back(f);
  }
  return out;
}

std::vector<int> validAddresses(const std::vector<AddressFinding>& findings) {
  std::vector<int> out;
  for (const AddressFinding& f : findings)
    if (f.answer == AddressAnswer::Valid) out.push_back(f.address);
  return out;
}

}  // namespace kestrav::commands
