#pragma once
// What every chip on the bus was last told: the six configuration bytes of
// the last WRCFG that reached each address this run, whoever sent it (the
// window's addressed or broadcast WRITE CONFIG, a client's write, the
// discharge switches opened). The window's prepared bytes say what the
// operator means to write; these say what the chips were given, which is
// what a later write that changes one field must start from.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrav::state {

using ConfigBytes = std::array<std::uint8_t, 6>;  // CFGR0..CFGR5

inline constexpr int kLowestAddress = 0x80;
inline constexpr int kHighestAddress = 0x8F;
inline constexpr int kAddresses = kHighestAddress - kLowestAddress + 1;

class WrittenConfigs {
 public:
  // `byWindow`: the window's own WRITE CONFIG, the operator's prepared bytes.
  void record(int address, const ConfigBytes& bytes, bool byWindow) {
    if (address < kLowestAddress || address > kHighestAddress) return;
    Slot& s = slots_[static_cast<std::size_t>(address - kLowestAddress)];
    s.last = bytes;
    if (byWindow) s.byWindow = bytes;
  }
  // The bytes last written to `address` by anyone, nothing before the first.
  std::optional<ConfigBytes> last(int address) const { return slot(address).last; }
  // ... by the window's own WRITE CONFIG.
  std::optional<ConfigBytes> lastByWindow(int address) const { return slot(address).byWindow; }
  // Every address written this run, lowest first.
  std::vector<int> addresses() const {
    std::vector<int> out;
    for (int a = kLowestAddress; a <= kHighestAddress; ++a)
      if (slot(a).last) out.push_back(a);
    return out;
  }

  // A controller that closes discharge switches of its own accord (not at
  // the operator's or a client's order) says so, and the program's ends
  // open them again (commands/DischargeOff).
  void noteClosedOnItsOwn() { closedOnItsOwn_ = true; }
  bool closedOnItsOwn() const { return closedOnItsOwn_; }
  void switchesOpened() { closedOnItsOwn_ = false; }

 private:
  struct Slot {
    std::optional<ConfigBytes> last, byWindow;
  };
  const Slot& slot(int address) const {
    static const Slot none;
    if (address < kLowestAddress || address > kHighestAddress) return none;
    return slots_[static_cast<std::size_t>(address - kLowestAddress)];
  }
  std::array<Slot, kAddresses> slots_{};
  bool closedOnItsOwn_ = false;
};

}  // namespace kestrav::state
