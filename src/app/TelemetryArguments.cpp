/*
 * Parses the telemetry options into options, then checks the rules between them once every
 * argument has been read, so take must see all arguments before check runs. take matches the
 * reader's current argument by its name. For each option that only makes sense with a broker, take
 * records that it was given and under what name. check then refuses those options when no --mqtt
 * was given, and fills in the bench and the password.
 */
#include "app/TelemetryArguments.h"

#include <cstdlib>

namespace kestrav::app {

Result<bool> TelemetryArguments::take(ArgumentReader& r) {
  const std::string name(r.name());
  if (name == "--mqtt") {
    const auto url = r.value();
    if (!url) return error(Fault::OutOfRange, "--mqtt needs the broker's URL, such as mqtt://broker.lab:1883");
    Result<telemetry::BrokerAddress> address = telemetry::parseBrokerUrl(*url);
    if (!address) return address.error();
    options.broker = *address;
    return true;
  }
  // An inline value (one written onto the flag itself) makes this test fail, so take returns false
  // for that argument.
  if (name == "--mqtt-discovery" && !r.hasInlineValue()) {
    options.discovery = true;
    telemetryOnlyGiven_ = true;
    onlyName_ = name;
    return true;
  }
  if (name == "--mqtt-cafile" || name == "--bench" || name == "--mqtt-buffer") {
    // The option is marked as given before its value is judged. onlyName_ keeps the last such
    // option, and that is the one check names.
    const auto value = r.value();
    telemetryOnlyGiven_ = true;
    onlyName_ = name;
    if (name == "--mqtt-cafile") {
      if (!value || value->empty())
        return error(Fault::OutOfRange, "--mqtt-cafile needs the path of a CA certificate file");
      options.caFile = *value;
    } else if (name == "--bench") {
      if (!value || !telemetry::validBenchName(*value))
        return error(Fault::OutOfRange, "--bench needs a name of letters, digits, \"-\" and \"_\"");
      options.bench = *value;
    } else {
      // A missing value and a value positiveNumber refuses end in the same error.
      const auto n = value ? positiveNumber(*value) : std::nullopt;
      if (!n) return error(Fault::OutOfRange, "--mqtt-buffer needs a positive number of messages");
      options.bufferedMessages = *n;
    }
    return true;
  }
  return false;
}

Done TelemetryArguments::check() {
  if (!options.broker) {
    // For example, "--bench lab1" without --mqtt gives "--bench applies to --mqtt only".
    if (telemetryOnlyGiven_) return error(Fault::OutOfRange, onlyName_ + " applies to --mqtt only");
    return {};
  }
  // The CA file is judged only against the tls flag that parseBrokerUrl set from the URL.
  if (!options.caFile.empty() && !options.broker->tls)
    return error(Fault::OutOfRange, "--mqtt-cafile applies to an mqtts:// broker only");
  if (options.bench.empty()) options.bench = telemetry::defaultBenchName();
  // An unset variable leaves options.password unchanged; a variable that is set but empty is taken
  // as an empty password.
  if (const char* password = std::getenv("KESTRAV_MQTT_PASSWORD")) options.password = password;
  return {};
}

std::string telemetryUsageLines() {
  return "  --mqtt URL       publish lab telemetry to an MQTT broker: mqtt://[user@]host[:port],\n"
         "                   mqtts://... for TLS; the password from KESTRAV_MQTT_PASSWORD\n"
         "  --mqtt-cafile FILE  the CA certificate that signs an mqtts:// broker's certificate\n"
         "  --bench NAME     the bench's name in the topics kestrav/NAME/... (default: the host name)\n"
         "  --mqtt-discovery announce the boards' sensors to Home Assistant\n"
         "  --mqtt-buffer N  messages kept while the broker is away (default 10000; the journal\n"
         "                   is sent again after a reconnect, so nothing of it is lost)\n";
}

}  // namespace kestrav::app
