/*
 * Probes each bus address with up to three configuration reads and records how it answered and
 * after how many reads; validAddresses keeps the Valid ones.
 */
#include "commands/AddressDiscovery.h"

namespace kestrav::commands {

std::vector<AddressFinding> discoverAddresses(context::Monitor& m) {
  std::vector<AddressFinding> out;
  for (int address = state::kLowestAddress; address <= state::kHighestAddress; ++address) {
    AddressFinding f;
    f.address = address;
    while (f.attempts < kDiscoveryAttempts && f.answer != AddressAnswer::Valid) {
      ++f.attempts;
      const ConfigAtReading r = readConfigAt(m, address);
      // A silent attempt leaves answer unchanged, so a garbled reply stays recorded. Only a Valid
      // reply stops the retries early.
      if (r.kind == AddressAnswer::Silent) continue;
      f.answer = r.kind;
      if (r.kind == AddressAnswer::Valid) f.registers = r.bytes;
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
