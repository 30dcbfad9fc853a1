/*
 * Forwards each call to the one BridgeFirmware it owns, built from the options kept beside it.
 * Test controls reach a chip through the firmware's chain by its index, and faults go through the
 * firmware's fault injector.
 */
#include "sim/Simulator.h"

#include "sim/BridgeFirmware.h"

namespace kestrav::sim {

void useUsbBridgeLine(SimOptions& options) {
  options.lineBaud = kUsbBridgeBaud;
  options.usbLatencyMs = kUsbBridgeLatencyMs;
}

// The initialiser reads options_, not the moved-from parameter; it is correct only because
// options_ is declared before firmware_ and so is initialised first.
Simulator::Simulator(SimOptions options)
    : options_(std::move(options)), firmware_(std::make_unique<BridgeFirmware>(options_)) {}

// Defaulted here, where BridgeFirmware is a complete type, as unique_ptr needs to destroy it.
Simulator::~Simulator() = default;

std::string Simulator::process(std::string_view bytes) { return firmware_->process(bytes); }

void Simulator::resetParser() { firmware_->resetParser(); }

int Simulator::boards() const { return static_cast<int>(firmware_->chain().size()); }

void Simulator::setCellVolts(int board, int cell, double volts) {
  // Indices run 0 to boards() - 1; with 10 chips, board 10 returns without touching anything.
  if (board < 0 || board >= boards()) return;
  firmware_->chain().chip(static_cast<std::size_t>(board)).battery().pinCell(cell, volts);
}

void Simulator::openWire(int board, int cell) {
  if (board < 0 || board >= boards()) return;
  firmware_->chain().chip(static_cast<std::size_t>(board)).battery().breakWire(cell);
}

void Simulator::setConfig(int board, const std::array<std::uint8_t, 6>& registers) {
  if (board < 0 || board >= boards()) return;
  firmware_->chain().chip(static_cast<std::size_t>(board)).setConfig(registers);
}

void Simulator::setFaultShares(double corrupt, double shortShare, double drop) {
  firmware_->faults().setShares(corrupt, shortShare, drop);
}

void Simulator::unplug() { firmware_->faults().unplugNow(); }
bool Simulator::unplugged() const { return firmware_->faults().unplugged(); }

}  // namespace kestrav::sim
