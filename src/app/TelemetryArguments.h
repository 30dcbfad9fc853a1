#pragma once
// The lab telemetry options every program that watches the stack takes
// alike: --mqtt URL, --mqtt-cafile FILE, --bench NAME, --mqtt-discovery,
// --mqtt-buffer N. The broker's password comes from the environment
// (KESTRAV_MQTT_PASSWORD), never from the command line.

#include <string>

#include "app/PortArguments.h"
#include "state/Result.h"
#include "telemetry/TelemetryOptions.h"

namespace kestrav::app {

class TelemetryArguments {
 public:
  // Takes the reader's current argument when it is one of these options:
  // true once taken, OutOfRange with the reason for a bad value, false
  // (and nothing read) for any other argument.
  Result<bool> take(ArgumentReader& r);
  // Once every argument was read: the rules between the options
  // (OutOfRange with the reason when broken); fills in the default bench
  // name and the password from the environment.
  Done check();

  telemetry::TelemetryOptions options;

 private:
  bool telemetryOnlyGiven_ = false;
  std::string onlyName_;
};

std::string telemetryUsageLines();

}  // namespace kestrav::app
