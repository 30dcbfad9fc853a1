// Which addresses answer: one RDCFG sweep of 0x80..0x8F beside the
// window's routines, judged reply by reply.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "ReplyText.h"
#include "commands/AddressDiscovery.h"
#include "support/MonitorFixture.h"

namespace kestrav::commands {
namespace {

using test::Bytes;
using test::goodReply;
using test::replyWithPec;

const Bytes kConfig = {0xE0, 0x00, 0x00, 0x00, 0x5A, 0xA0};
const std::string kSilent = "FFFF" + std::string(14, 'F');

AddressAnswer judged(const std::string& reply) { return judgeConfigReply(reply).kind; }

TEST(AddressDiscovery, JudgesEachReplyByItsPecAndItsOnes) {
  const ConfigAtReading good = judgeConfigReply(goodReply(kConfig));
  EXPECT_EQ(good.kind, AddressAnswer::Valid);
  EXPECT_EQ(good.bytes, (state::ConfigBytes{0xE0, 0x00, 0x00, 0x00, 0x5A, 0xA0}));
  std::string lower = goodReply({0xEA, 0xBC, 0, 0, 0, 0});
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(judged(lower), AddressAnswer::Valid);
  // The echo of the address and command bytes is not the chip's.
  EXPECT_EQ(judged("8302" + std::string(14, 'F')), AddressAnswer::Silent);
  EXPECT_EQ(judged(kSilent), AddressAnswer::Silent);
  EXPECT_EQ(judged(""), AddressAnswer::Silent);
  EXPECT_EQ(judged("FFFFFFFF"), AddressAnswer::Silent);  // short, and ones as far as it came

  const ConfigAtReading bad = judgeConfigReply(replyWithPec(kConfig, 0x00));
  EXPECT_EQ(bad.kind, AddressAnswer::Garbled);
  EXPECT_EQ(bad.received, 0x00);
  EXPECT_EQ(bad.computed, test::pecOf(kConfig));
  // Nothing that arrived may pass for a chip of all-zero registers and PEC.
  EXPECT_EQ(judged("8102" + std::string(12, '0')), AddressAnswer::Garbled);
  EXPECT_EQ(judged("8102E0"), AddressAnswer::Garbled);
  EXPECT_EQ(judged("8102zzzzzzzzzzzzzz"), AddressAnswer::Garbled);
  EXPECT_EQ(judged("8102E0zz000000000000"), AddressAnswer::Garbled);
}

TEST(AddressDiscovery, ThreeAttemptsAtEveryAddressAndTheWindowsBuffersUntouched) {
  test::MonitorFixture fixture;
  auto& script = fixture.script;
  // Per address, the replies of its attempts in order; the last repeats.
  std::map<std::string, std::vector<std::string>> answers = {
      {"80", {goodReply(kConfig)}},
      {"83", {replyWithPec(kConfig, 1), replyWithPec(kConfig, 2), goodReply(kConfig)}},
      {"85", {replyWithPec(kConfig, 1)}},
      {"86", {replyWithPec(kConfig, 1), kSilent, ""}},
      {"8F", {""}},
  };
  std::map<std::string, std::size_t> asked;
  script->responder = [&](const std::string& command) {
    const std::string address = command.substr(4, 2);
    const auto it = answers.find(address);
    if (it == answers.end()) return kSilent;
    const std::size_t n = asked[address]++;
    return it->second[std::min(n, it->second.size() - 1)];
  };
  context::Monitor& m = fixture.build();

  const std::vector<AddressFinding> found = discoverAddresses(m);
  ASSERT_EQ(found.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(found[i].address, 0x80 + i);
  const auto at = [&](int address) { return found[address - 0x80]; };
  EXPECT_EQ(at(0x80).answer, AddressAnswer::Valid);
  EXPECT_EQ(at(0x80).attempts, 1);
  EXPECT_EQ(at(0x80).registers, (state::ConfigBytes{0xE0, 0x00, 0x00, 0x00, 0x5A, 0xA0}));
  EXPECT_EQ(at(0x83).answer, AddressAnswer::Valid);
  EXPECT_EQ(at(0x83).attempts, 3);
  EXPECT_EQ(at(0x85).answer, AddressAnswer::Garbled);
  EXPECT_EQ(at(0x85).attempts, 3);
  // A garbled attempt is not undone by silent ones after it.
  EXPECT_EQ(at(0x86).answer, AddressAnswer::Garbled);
  EXPECT_EQ(at(0x81).answer, AddressAnswer::Silent);
  EXPECT_EQ(at(0x81).attempts, 3);
  EXPECT_EQ(at(0x8F).answer, AddressAnswer::Silent);
  EXPECT_EQ(validAddresses(found), (std::vector<int>{0x80, 0x83}));

  // The window's own read string, 18 characters asked for.
  EXPECT_EQ(script->written.front(), "MSxT80T02RRRRRRRX");
  EXPECT_EQ(script->count("MSxT8FT02RRRRRRRX"), 3);
  // One read at 0x80, three at 0x83, three at each of the fourteen others.
  EXPECT_EQ(std::count(script->ops.begin(), script->ops.end(), "read 18"), 1 + 3 + 3 * 14);
  // Nothing of it in the reply buffer the window's RDCFG works on.
  EXPECT_EQ(m.link.reply(state::ReadCommand::RDCFG), std::string(18, ' '));
  EXPECT_EQ(m.link.lastReceived(state::ReadCommand::RDCFG), 0u);
}

}  // namespace
}  // namespace kestrav::commands
