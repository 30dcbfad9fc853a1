// The simulator keeps its own copy of every chip fact on purpose: a wrong
// value in the core then meets a chip that does not share it, and the
// end-to-end tests see the difference. This test is what keeps the two
// copies the same chip.

#include <gtest/gtest.h>

#include <utility>

#include "sim/Registers.h"
#include "state/BoardStack.h"
#include "state/ChipFacts.h"
#include "state/ConfigBits.h"
#include "state/HexText.h"

namespace kestrav {
namespace {

using state::Broadcastable;
using state::ReadCommand;

TEST(ChipFacts, CommandsAndAddressesAreTheSimulatorsOwn) {
  const std::pair<ReadCommand, sim::Command> reads[] = {
      {ReadCommand::RDCFG, sim::kRDCFG},
      {ReadCommand::RDCV, sim::kRDCV},
      {ReadCommand::RDFLG, sim::kRDFLG},
      {ReadCommand::RDTMP, sim::kRDTMP},
  };
  for (const auto& [core, chip] : reads) {
    EXPECT_EQ(state::commandCode(core), static_cast<int>(chip)) << state::mnemonic(core);
    EXPECT_EQ(state::registerCount(core), sim::readRegisterCount(chip)) << state::mnemonic(core);
  }
  const std::pair<Broadcastable, sim::Command> broadcastables[] = {
      {Broadcastable::PLADC, sim::kPLADC},   {Broadcastable::PLINT, sim::kPLINT},
      {Broadcastable::STCVAD, sim::kSTCVAD}, {Broadcastable::STOWAD, sim::kSTOWAD},
      {Broadcastable::STTMPAD, sim::kSTTMPAD}, {Broadcastable::WRCFG, sim::kWRCFG},
  };
  for (const auto& [core, chip] : broadcastables) {
    EXPECT_EQ(state::commandCode(core), static_cast<int>(chip)) << state::mnemonic(core);
    EXPECT_EQ(sim::readRegisterCount(chip), 0) << state::mnemonic(core) << " is no read";
  }
  // The addresses a board can be set to are the ones a chip answers at.
  for (int a = 0; a <= 0xFF; ++a)
    EXPECT_EQ(sim::isAddressByte(static_cast<std::uint8_t>(a)),
              a >= state::kLowestAddress && a <= state::kHighestAddress)
        << a;
}

TEST(ChipFacts, ReadingScaleAndThresholdStepAreTheSimulatorsOwn) {
  EXPECT_EQ(state::kFullScaleCode, sim::kMaxCode);
  EXPECT_EQ(state::kFullScaleVolts, sim::kFullScaleVolts);
  for (int code = 0; code <= state::kFullScaleCode; ++code) {
    ASSERT_EQ(state::readingVolts(code), sim::codeToVolts(static_cast<std::uint16_t>(code))) << "code " << code;
    ASSERT_EQ(sim::voltsToCode(state::readingVolts(code)), code);
  }
  // The chip compares against code x step; the core shows and stores the
  // same volts for the same code.
  for (int code = 0; code <= state::kHighestThresholdCode; ++code)
    ASSERT_NEAR(state::thresholdVolts(code), code * sim::kThresholdStepVolts, 1e-12) << "code " << code;
  EXPECT_FLOAT_EQ(state::kThresholdStepSingle, static_cast<float>(sim::kThresholdStepVolts));
}

TEST(ChipFacts, ConfigurationBitsAreWhereTheSimulatorActsOnThem) {
  const auto only = [](state::RegisterBit b) {
    sim::ConfigRegs cfg{};
    cfg[static_cast<std::size_t>(b.reg)] = static_cast<std::uint8_t>(1u << b.bit);
    return cfg;
  };
  EXPECT_TRUE(sim::tenCellMode(only({0, state::kCell10Bit})));
  for (int bit = 0; bit < 8; ++bit) {
    if (bit == state::kCell10Bit) continue;
    EXPECT_FALSE(sim::tenCellMode(only({0, bit}))) << "CFGR0 bit " << bit;
  }

  for (int cell = 1; cell <= state::kCellsPerBoard; ++cell) {
    const sim::ConfigRegs discharge = only(state::dischargeBit(cell));
    EXPECT_EQ(sim::dischargeMask(discharge), 1u << (cell - 1)) << "DCC" << cell;
    const sim::ConfigRegs mask = only(state::maskBit(cell));
    for (int other = 1; other <= state::kCellsPerBoard; ++other) {
      EXPECT_EQ(sim::maskBit(mask, other - 1), other == cell) << "MCI" << cell << " seen at cell " << other;
      EXPECT_FALSE(sim::dischargeBit(mask, other - 1)) << "MCI" << cell << " seen as a discharge bit";
    }
  }

  // The configuration a board starts with in the window is the one a chip
  // wakes up with.
  const state::BoardRecord fresh;
  for (std::size_t k = 0; k < fresh.CFGRset.size(); ++k)
    EXPECT_EQ(fresh.CFGRset[k], state::hexByte(sim::kPowerUpConfig[k])) << "CFGR" << k;
}

}  // namespace
}  // namespace kestrav
