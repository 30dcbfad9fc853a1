// The telemetry's pieces that need no broker: the command line's options,
// the journal read back as the spool, and the payloads consumers rely on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/TelemetryArguments.h"
#include "context/JournalFile.h"
#include "headless/LogCommandLine.h"
#include "telemetry/JournalReader.h"
#include "telemetry/Payloads.h"
#include "telemetry/Publisher.h"

namespace kestrav::telemetry {
namespace {

// mqtt maps to tcp with 1883 when no port is given, and mqtts maps to ssl; the user is kept apart
// and left out of shown(). The refused cases are a missing or foreign scheme, an empty host, ports
// 0 and 70000, a non-numeric port, an empty user, a path and a space.
TEST(BrokerUrl, TakesSchemesUsersAndPortsAndRefusesTheRest) {
  Result<BrokerAddress> a = parseBrokerUrl("mqtt://broker.lab");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->serverUri(), "tcp://broker.lab:1883");
  a = parseBrokerUrl("mqtts://ana@10.0.0.7:8884");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->serverUri(), "ssl://10.0.0.7:8884");
  EXPECT_EQ(a->user, "ana");
  EXPECT_EQ(a->shown(), "mqtts://10.0.0.7:8884");
  for (const char* bad : {"broker.lab", "http://x", "mqtt://", "mqtt://h:0", "mqtt://h:70000", "mqtt://h:1x",
                          "mqtt://@h", "mqtt://h/x", "mqtt://a b"}) {
    const Result<BrokerAddress> refused = parseBrokerUrl(bad);
    ASSERT_FALSE(refused.ok()) << bad;
    EXPECT_EQ(refused.error().kind, Fault::OutOfRange) << bad;
  }
  // A password in the URL would show in the process list.
  const Result<BrokerAddress> withPassword = parseBrokerUrl("mqtt://ana:secret@h");
  // The refusal points to the KESTRAV_MQTT_PASSWORD variable and must not repeat the password it
  // was given.
  ASSERT_FALSE(withPassword.ok());
  EXPECT_EQ(withPassword.error().text.find("secret"), std::string::npos);
  EXPECT_NE(withPassword.error().text.find("KESTRAV_MQTT_PASSWORD"), std::string::npos);
}

// The host name is kept up to its first dot and '+' becomes '-', so lab-pc.example.org gives
// lab-pc and pc+1 gives pc-1.
TEST(BenchName, CheckedAndMadeFromTheHostName) {
  EXPECT_TRUE(validBenchName("rack-3_b"));
  EXPECT_FALSE(validBenchName(""));
  EXPECT_FALSE(validBenchName("a/b"));
  EXPECT_FALSE(validBenchName("a+b"));
  EXPECT_EQ(benchNameFromHost("lab-pc.example.org"), "lab-pc");
  EXPECT_EQ(benchNameFromHost("pc+1"), "pc-1");
  EXPECT_TRUE(validBenchName(defaultBenchName()));
}

TEST(TelemetryCommandLine, OptionsOfKestravLog) {
  using headless::LogAction;
  const std::vector<std::string> base{"--simulate", "--boards", "1", "--seconds", "2", "--out", "/tmp/x.xls"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return headless::parseLogCommandLine(args);
  };
  // The password is taken from the environment while the line is parsed, so the variable is set
  // only around this one call; t.password later shows it was read then.
  setenv("KESTRAV_MQTT_PASSWORD", "pw", 1);
  const auto ok = with({"--mqtt", "mqtts://u@h", "--mqtt-cafile", "/ca.pem", "--bench", "b7", "--mqtt-discovery",
                        "--mqtt-buffer", "50"});
  unsetenv("KESTRAV_MQTT_PASSWORD");
  ASSERT_EQ(ok.action, LogAction::Run) << ok.error;
  const TelemetryOptions& t = ok.options.telemetry;
  ASSERT_TRUE(t.broker);
  EXPECT_EQ(t.bench, "b7");
  EXPECT_EQ(t.caFile, "/ca.pem");
  EXPECT_TRUE(t.discovery);
  EXPECT_EQ(t.bufferedMessages, 50);
  EXPECT_EQ(t.password, "pw");
  // Without --mqtt there is no broker, and with one but no --bench the bench falls back to
  // defaultBenchName().
  EXPECT_FALSE(with({}).options.telemetry.broker);
  EXPECT_EQ(with({"--mqtt", "mqtt://h"}).options.telemetry.bench, defaultBenchName());
  // Refused: a URL with no scheme, --mqtt with no value, a dotted bench, a buffer of 0, a CA file
  // for a plain mqtt broker, and --bench or --mqtt-discovery without --mqtt; each error must fit
  // on one line.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"--mqtt", "h:1883"},
                                                              {"--mqtt"},
                                                              {"--mqtt", "mqtt://h", "--bench", "a.b"},
                                                              {"--mqtt", "mqtt://h", "--mqtt-buffer", "0"},
                                                              {"--mqtt", "mqtt://h", "--mqtt-cafile", "/ca.pem"},
                                                              {"--bench", "b7"},
                                                              {"--mqtt-discovery"}}) {
    const auto line = with(bad);
    EXPECT_EQ(line.action, LogAction::Error) << bad[0];
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

TEST(JournalReader, ReadsWholeQuotedRecordsFromWhereItStopped) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  // Doubled quotes in a quoted field stand for one quote, quoted fields may hold commas and
  // newlines, a trailing comma gives an empty last field, and records end with CRLF; the last
  // record never closes its quote.
  const std::string text = "a,\"b,\"\"c\"\"\",\r\n\"x\ny\",2\r\n\"open";
  ASSERT_TRUE(nextCsvRecord(text, pos, fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b,\"c\"", ""}));
  ASSERT_TRUE(nextCsvRecord(text, pos, fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"x\ny", "2"}));
  const std::size_t before = pos;
  EXPECT_FALSE(nextCsvRecord(text, pos, fields));  // still being written
  // Because pos is left where it was, a later call retries the whole record once more text has
  // arrived.
  EXPECT_EQ(pos, before);

  // The folder is named after the process id so that concurrent test runs do not share a journal.
  const auto dir = std::filesystem::temp_directory_path() / ("kestrav-journal-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "run.csv").string();
  {
    context::JournalFile f;
    ASSERT_TRUE(f.create(path).ok());
    // Each data line's third field holds a comma and quotes, so the quoting is exercised on a real
    // file.
    ASSERT_TRUE(f.appendLine({"ISO TIME", "SAMPLE", "TIME STAMP"}).ok());
    for (int s = 1; s <= 120; ++s)
      ASSERT_TRUE(f.appendLine({"t" + std::to_string(s), std::to_string(s), "a, \"quoted\" stamp"}).ok());
  }
  JournalReader r(path);
  std::vector<long long> seqs;
  // Calls next until it returns an empty batch; only samples 100 to 120 come back, 21 of the 120
  // lines.
  for (auto piece = r.next(100, 7); !piece.empty(); piece = r.next(100, 7))
    for (const auto& l : piece) seqs.push_back(l.seq);
  ASSERT_EQ(seqs.size(), 21u);
  EXPECT_EQ(seqs.front(), 100);
  EXPECT_EQ(seqs.back(), 120);
  EXPECT_EQ(r.header()[1], "SAMPLE");
  // Lines appended later are found by the next call.
  {
    std::ofstream more(path, std::ios::app | std::ios::binary);
    more << "t121,121,x\r\nt122,1";
  }
  // The reader resumes where it stopped: of the appended text only t121 ends in CRLF, so one line
  // comes back and the unfinished t122 waits.
  const auto tail = r.next(100, 7);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail[0].fields[2], "x");
  std::filesystem::remove_all(dir);
}

TEST(Payloads, SampleCarriesTheJournalTextsUnderTheirTitles) {
  std::vector<std::string> header{"ISO TIME", "SAMPLE", "TIME STAMP"}, line{"2026-12-07T14:05:09.250+01:00", "42", "st"};
  for (int b = 1; b <= 2; ++b)
    for (int k = 1; k <= 20; ++k) {
      header.push_back("(" + std::to_string(b) + ") C" + std::to_string(k));
      line.push_back(std::to_string(b * 100 + k));
    }
  // Columns titled "(b) Ck" are grouped by board with the prefix dropped and their journal text
  // kept, so board 2's C20 is "220", while SAMPLE's "42" becomes the number 42.
  const auto j = samplePayload("run.csv", header, line, {"0x81", "0x82"});
  EXPECT_EQ(j["run"], "run.csv");
  EXPECT_EQ(j["seq"], 42);
  EXPECT_EQ(j["time"], line[0]);
  ASSERT_EQ(j["boards"].size(), 2u);
  EXPECT_EQ(j["boards"][1]["board"], 2);
  EXPECT_EQ(j["boards"][1]["address"], "0x82");
  EXPECT_EQ(j["boards"][1]["columns"].size(), 20u);
  EXPECT_EQ(j["boards"][1]["columns"]["C20"], "220");
}

TEST(Payloads, BoardSummarisesTheMeasuredCells) {
  BoardReadings b;
  b.board = 3;
  b.address = "0x83";
  b.tenCells = true;
  b.cellCodes.fill(2333);  // 3.500 V
  b.cellCodes[4] = 2000;   // 3.001 V
  b.cellCodes[11] = 4095;  // not measured in ten-cell mode
  b.statuses.fill(1);
  b.statuses[4] = 3;
  b.statuses[6] = 4;
  // Only the ten measured cells count: total 9 × 3.5 + 3.001 = 34.501 and spread 3.5 − 3.001 = 499
  // mV. The minimum is cell 5, one above its index; status 3 at index 4 puts cell 5 under uv and
  // status 4 at index 6 puts cell 7 under ov, while status keeps all 12 entries.
  const auto j = boardPayload(b);
  EXPECT_EQ(j["cells_v"].size(), 10u);
  EXPECT_DOUBLE_EQ(j["min_v"].get<double>(), 3.001);
  EXPECT_EQ(j["min_cell"], 5);
  EXPECT_DOUBLE_EQ(j["max_v"].get<double>(), 3.5);
  EXPECT_DOUBLE_EQ(j["spread_mv"].get<double>(), 499.0);
  EXPECT_DOUBLE_EQ(j["total_v"].get<double>(), 34.501);
  EXPECT_EQ(j["uv"], nlohmann::json({5}));
  EXPECT_EQ(j["ov"], nlohmann::json({7}));
  EXPECT_EQ(j["status"][4], "UV");
  EXPECT_EQ(j["status"].size(), 12u);
}

TEST(Payloads, DiscoveryForHomeAssistant) {
  const auto configs = discoveryConfigs("b7", 2, "0x82");
  ASSERT_EQ(configs.size(), 19u);  // 7 summaries and 12 cells
  // Topics and ids join the bench and board number; summaries leave enabled_by_default unset,
  // while the last config, for the twelfth cell, is disabled and reads cells_v by index.
  EXPECT_EQ(configs[0].first, "homeassistant/sensor/kestrav_b7_b2/min_v/config");
  const auto first = nlohmann::json::parse(configs[0].second);
  EXPECT_EQ(first["state_topic"], "kestrav/b7/board/2");
  EXPECT_EQ(first["availability_topic"], "kestrav/b7/status");
  EXPECT_EQ(first["device_class"], "voltage");
  EXPECT_EQ(first["unique_id"], "kestrav_b7_b2_min_v");
  EXPECT_FALSE(first.contains("enabled_by_default"));
  EXPECT_EQ(nlohmann::json::parse(configs[2].second)["unit_of_measurement"], "mV");
  const auto cell = nlohmann::json::parse(configs.back().second);
  EXPECT_EQ(cell["enabled_by_default"], false);
  EXPECT_EQ(cell["value_template"], "{{ value_json.cells_v[11] }}");
}

TEST(Publisher, StateFolderFollowsXdg) {
  // XDG_STATE_HOME is used when set; otherwise the folder falls under HOME/.local/state. Both end
  // in the program name and the bench joined by a hyphen.
  setenv("XDG_STATE_HOME", "/var/x", 1);
  EXPECT_EQ(Publisher::stateFolder("kestrav-log", "b7"), "/var/x/kestrav-monitor/mqtt/kestrav-log-b7");
  unsetenv("XDG_STATE_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(Publisher::stateFolder("kestrav-gui", "b7"), "/home/u/.local/state/kestrav-monitor/mqtt/kestrav-gui-b7");
}

}  // namespace
}  // namespace kestrav::telemetry
