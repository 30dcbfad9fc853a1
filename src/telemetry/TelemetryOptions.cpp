/*
 * Parses and checks the telemetry values of a command line: broker URLs into BrokerAddress, bench
 * names, and a default bench name from the machine's host name. parseBrokerUrl takes off the
 * scheme, a trailing slash, the user and the port in that order, then checks what remains as the
 * host. Every failing step returns the same OutOfRange error quoting the text, except a user
 * holding a password, which gets its own message.
 */
#include "telemetry/TelemetryOptions.h"

#include <unistd.h>

#include <cctype>
#include <charconv>

namespace kestrav::telemetry {

namespace {

bool benchCharacter(char c) {
  // The cast avoids passing a negative char to isalnum, which is undefined.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// A host name or an IPv4 address; IPv6 literals are not taken.
bool validHost(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.')) return false;
  return true;
}

}  // namespace

std::string BrokerAddress::serverUri() const {
  return std::string(tls ? "ssl://" : "tcp://") + host + ":" + std::to_string(port);
}

std::string BrokerAddress::shown() const {
  return std::string(tls ? "mqtts://" : "mqtt://") + host + ":" + std::to_string(port);
}

Result<BrokerAddress> parseBrokerUrl(const std::string& text) {
  const Error bad = error(Fault::OutOfRange,
                          "--mqtt needs mqtt://[user@]host[:port] or mqtts://[user@]host[:port], not \"" + text + "\"");
  BrokerAddress a;
  std::string rest;
  if (text.rfind("mqtt://", 0) == 0) {
    rest = text.substr(7);
  } else if (text.rfind("mqtts://", 0) == 0) {
    a.tls = true;
    rest = text.substr(8);
  } else {
    return bad;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // The last "@" splits off the user, so "a@b@host" gives the user "a@b".
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    a.user = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // A password in the URL would end up in the process list.
    if (a.user.find(':') != std::string::npos)
      return error(Fault::OutOfRange, "--mqtt takes no password: set KESTRAV_MQTT_PASSWORD instead");
    if (a.user.empty()) return bad;
  }
  // The usual MQTT port of the scheme, replaced only by an explicit port.
  a.port = a.tls ? 8883 : 1883;
  if (const auto colon = rest.find(':'); colon != std::string::npos) {
    const std::string portText = rest.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The whole text must be a number: "host:", "host:80x", 0 and 65536 are all refused.
    if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535) return bad;
    a.port = port;
    rest = rest.substr(0, colon);
  }
  if (!validHost(rest)) return bad;
  a.host = rest;
  return a;
}

bool validBenchName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!benchCharacter(c)) return false;
  return true;
}

std::string benchNameFromHost(const std::string& hostName) {
  // Without a dot, find gives npos and the whole name is kept; a name starting with a dot gives an
  // empty name, hence "bench".
  std::string name = hostName.substr(0, hostName.find('.'));
  for (char& c : name)
    if (!benchCharacter(c)) c = '-';
  return name.empty() ? "bench" : name;
}

std::string defaultBenchName() {
  char host[256] = {};
  // One byte is kept back so the zeroed last byte ends the string even if a long name is cut off.
  if (gethostname(host, sizeof host - 1) != 0) return "bench";
  return benchNameFromHost(host);
}

}  // namespace kestrav::telemetry
