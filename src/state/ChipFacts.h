#pragma once
// What the KESTRAV-2 chip is, as every part of the program must agree on
// it: its commands (code, name, register bytes a read returns), the scale
// of its 12-bit readings and the step of its voltage thresholds. Where each
// setting sits in the configuration registers is in ConfigBits.h.
//
// The simulator (sim/) keeps its own copies on purpose, so that a wrong
// value here cannot cancel out in the end-to-end tests; a test of its own
// holds the two together.

#include <array>
#include <cstddef>
#include <utility>

namespace kestrav::state {

// The four read commands, also the index of their per-command tables.
enum class ReadCommand { RDCFG = 0, RDCV = 1, RDFLG = 2, RDTMP = 3 };
constexpr int kReadCommands = 4;
constexpr int index(ReadCommand c) { return static_cast<int>(c); }

// The six commands that can go out as a broadcast, in the order of the
// broadcast check boxes; also the index into BCASTflag.
enum class Broadcastable { PLADC = 0, PLINT = 1, STCVAD = 2, STOWAD = 3, STTMPAD = 4, WRCFG = 5 };
constexpr int kBroadcastables = 6;
constexpr int index(Broadcastable c) { return static_cast<int>(c); }

// A command byte as the chip takes it and the mnemonic it goes by.
struct ChipCommand {
  int code;
  const char* name;
};

// By ReadCommand, with the register bytes each returns before its PEC.
inline constexpr std::array<ChipCommand, kReadCommands> kReadCommandFacts{{
    {0x02, "RDCFG"},
    {0x04, "RDCV"},
    {0x06, "RDFLG"},
    {0x08, "RDTMP"},
}};
inline constexpr std::array<int, kReadCommands> kRegisterBytes{6, 18, 3, 5};

// By Broadcastable.
inline constexpr std::array<ChipCommand, kBroadcastables> kBroadcastableFacts{{
    {0x40, "PLADC"},
    {0x50, "PLINT"},
    {0x10, "STCVAD"},
    {0x20, "STOWAD"},
    {0x30, "STTMPAD"},
    {0x01, "WRCFG"},
}};

constexpr int commandCode(ReadCommand c) { return kReadCommandFacts[index(c)].code; }
constexpr const char* mnemonic(ReadCommand c) { return kReadCommandFacts[index(c)].name; }
constexpr int registerCount(ReadCommand c) { return kRegisterBytes[index(c)]; }
constexpr int commandCode(Broadcastable c) { return kBroadcastableFacts[index(c)].code; }
constexpr const char* mnemonic(Broadcastable c) { return kBroadcastableFacts[index(c)].name; }

// Every command the program sends the chip, in the order of their codes:
// WRCFG, RDCFG, RDCV, RDFLG, RDTMP, STCVAD, STOWAD, STTMPAD, PLADC, PLINT.
constexpr std::array<ChipCommand, kReadCommands + kBroadcastables> chipCommandsByCode() {
  std::array<ChipCommand, kReadCommands + kBroadcastables> all{};
  std::size_t n = 0;
  for (const ChipCommand& c : kReadCommandFacts) all[n++] = c;
  for (const ChipCommand& c : kBroadcastableFacts) all[n++] = c;
  for (std::size_t i = 1; i < all.size(); ++i)
    for (std::size_t j = i; j > 0 && all[j - 1].code > all[j].code; --j) std::swap(all[j - 1], all[j]);
  return all;
}
inline constexpr auto kChipCommands = chipCommandsByCode();

// A chip answers at 0x80 | A3..A0, the levels of its four address pins.
constexpr int kLowestAddress = 0x80;
constexpr int kHighestAddress = 0x8F;
constexpr int kAddresses = kHighestAddress - kLowestAddress + 1;

// Cell and temperature readings: 12-bit codes, full scale 4095 = 6.144 V,
// about 1.5 mV a step.
constexpr int kFullScaleCode = 4095;
constexpr double kFullScaleVolts = 6.144;

// The volts of a reading's code in double precision (2383 -> 3.5753728937).
// Product first, then quotient: the order the window's values were always
// worked out in, so codeToVolts below keeps every one of them.
constexpr double readingVolts(int code) { return code * kFullScaleVolts / kFullScaleCode; }

// What the reading tables (READINGvolts) hold and the window shows: the
// same volts kept in single precision.
constexpr float codeToVolts(int code) { return static_cast<float>(readingVolts(code)); }

// The under- and over-voltage thresholds (CFGR4, CFGR5): 8-bit codes in
// steps of 24 mV, 0 to 6.120 V.
constexpr int kThresholdStepMillivolts = 24;
constexpr int kHighestThresholdCode = 255;

// A threshold code's volts as closely as a double holds them (175 -> 4.2).
constexpr double thresholdVolts(int code) { return code * kThresholdStepMillivolts / 1000.0; }

// One threshold step in single precision: the window turns typed volts
// into codes, and codes into the volts its boxes show, in single precision.
constexpr float kThresholdStepSingle = kThresholdStepMillivolts / 1000.0f;
static_assert(kThresholdStepSingle == 0.024f);

}  // namespace kestrav::state
