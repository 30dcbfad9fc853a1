/*
 * Round-trips a stack configuration through its JSON text and through files on disk. It checks
 * that every field comes back equal, that each malformed or inconsistent document is refused with
 * a message naming the field and the reason, and that a save replaces the old file only with text
 * the reader accepts. varied builds one configuration set as widely as the format allows.
 * validJson turns it into a JSON object that each test breaks in one place, and faultOf parses the
 * broken text and returns the refusal. File tests work inside a TempFolder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "config/StackConfigFile.h"
#include "datalog/TempFolder.h"

namespace kestrav::config {
namespace {

using Json = nlohmann::ordered_json;
using test::TempFolder;

// Reads the whole file as raw bytes, so a file left alone by a refused save compares equal byte
// for byte.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of this statement, so the bytes are on disk before the
// next call reads the file.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Three boards set as differently as the format allows.
StackConfig varied() {
  // Only three boards are in use, but all kBoards addresses are set, because the round trip
  // compares the whole struct and the file lists every address.
  StackConfig c;
  c.boards = 3;
  for (int b = 0; b < state::kBoards; ++b) c.addresses[b] = state::defaultAddress(b);
  c.addresses[2] = "81";  // two boards may share an address
  c.addresses[9] = "80";
  c.broadcast = {false, true, false, true, false, true};
  c.pecMatchOnly = false;
  c.globalThresholds = false;
  BoardConfig a;
  a.cdc = 7;
  a.cell10 = true;
  a.lvlpl = true;
  a.gpio1 = false;
  a.spare = false;
  // Cell numbers run from 1 to 12; these sets also shape the CFGR bytes that the file must agree
  // with.
  a.discharge = {1, 8, 9, 12};
  a.mask = {4, 5, 11, 12};  // 11 and 12 kept in ten-cell mode too
  // Codes 0 and 255 are the ends of the range; 255 is written as 6.12 V.
  a.vuvCode = 0;
  a.vovCode = 255;
  BoardConfig b;
  // At 0.024 V per code, 129 is 3.096 V and 175 is 4.2 V.
  b.vuvCode = 129;
  b.vovCode = 175;
  BoardConfig d;
  d.cdc = 1;
  // 254 under 255 is the narrowest valid pair: VUV one code below VOV.
  d.vuvCode = 254;
  d.vovCode = 255;
  c.board = {a, b, d};
  return c;
}

// Built fresh on each call; tests reassign it to undo an earlier edit, so each check breaks
// exactly one thing.
Json validJson() { return Json::parse(stackConfigJson(varied())); }

std::string faultOf(const Json& j) {
  // A refusal is expected; on success the empty string returned below also fails the caller's
  // comparison.
  const Result<StackConfig> p = parseStackConfig(j.dump());
  EXPECT_FALSE(p.ok()) << j.dump();
  return p.ok() ? std::string() : p.error().text;
}

TEST(StackConfigFile, WhatIsWrittenReadsBackTheSame) {
  const StackConfig c = varied();
  // Parsing the writer's own text must give back an equal configuration, with nothing lost or
  // defaulted.
  const Result<StackConfig> p = parseStackConfig(stackConfigJson(c));
  ASSERT_TRUE(p.ok()) << p.error().text;
  EXPECT_EQ(*p, c);

  const Json j = Json::parse(stackConfigJson(c));
  EXPECT_EQ(j["format"], "kestrav-stack-config");
  EXPECT_EQ(j["version"], 1);
  // The struct holds the address without a prefix; the file writes it with "0x".
  EXPECT_EQ(j["addresses"][2], "0x81");
  EXPECT_EQ(j["addresses"][9], "0x80");
  EXPECT_EQ(j["broadcast"]["WRCFG"], true);
  EXPECT_EQ(j["broadcast"]["PLADC"], false);
  // globalThresholds false is written as the "per_board" mode.
  EXPECT_EQ(j["threshold_mode"], "per_board");
  // Each board's six CFGR bytes are written as two-digit upper-case hex strings alongside the
  // named fields they come from.
  EXPECT_EQ(j["board"][0]["cfgr"], Json::parse(R"(["5F","81","89","C1","00","FF"])"));
  EXPECT_EQ(j["board"][1]["cfgr"], Json::parse(R"(["E0","00","00","00","81","AF"])"));
  EXPECT_EQ(j["board"][0]["discharge"], Json::parse("[1,8,9,12]"));
  // Volts as the boxes show them, to three decimals.
  EXPECT_EQ(j["board"][1]["vuv"].dump(), "3.096");
  // A JSON number drops trailing zeros: code 175 is the box text "4.200" but the file holds 4.2.
  EXPECT_EQ(j["board"][1]["vov"].dump(), "4.2");
  EXPECT_EQ(j["board"][0]["vov"].dump(), "6.12");
}

TEST(StackConfigFile, EveryThresholdCodeSurvivesItsVolts) {
  // Codes run only to 254 so that VOV, one code higher, stays within 255 and stays above VUV; each
  // pair must come back as the same codes after passing through volts.
  for (int code = 0; code < 255; ++code) {
    StackConfig c = varied();
    c.board[1].vuvCode = code;
    c.board[1].vovCode = code + 1;
    const Result<StackConfig> p = parseStackConfig(stackConfigJson(c));
    ASSERT_TRUE(p.ok()) << code << ": " << p.error().text;
    EXPECT_EQ(p->board[1].vuvCode, code);
    EXPECT_EQ(p->board[1].vovCode, code + 1);
  }
  // thresholdText keeps all three decimals, unlike the JSON number.
  EXPECT_EQ(thresholdText(175), "4.200");
  EXPECT_EQ(thresholdText(129), "3.096");
  EXPECT_EQ(thresholdText(0), "0.000");
}

TEST(StackConfigFile, RefusesWhatIsNotAConfiguration) {
  // rfind with position 0 checks only the prefix; the parser's own wording after it is not pinned.
  EXPECT_EQ(parseStackConfig("{\"format\": ").error().text.rfind("not JSON: ", 0), 0u);
  EXPECT_EQ(parseStackConfig("[1, 2]").error().text, "it holds no JSON object");

  Json j = validJson();
  j["format"] = "kestrav-datalog";
  EXPECT_EQ(faultOf(j), "\"format\": must be \"kestrav-stack-config\", not \"kestrav-datalog\"");
  j = validJson();
  j["version"] = 3;
  // The reader takes versions up to 2; the message names both numbers.
  EXPECT_EQ(faultOf(j), "\"version\": version 3 is newer than this program reads (2)");
  j["version"] = 0;
  // Version 0 is refused too; only the field name in the message is checked.
  EXPECT_NE(faultOf(j).find("\"version\""), std::string::npos);
}

// Version 2 may carry sections of settings this program does not have; it
// must not open such a file and drop them unseen.
TEST(StackConfigFile, Version2OpensUnlessItHasASectionThisProgramDoesNotImplement) {
  Json j = validJson();
  j["version"] = 2;
  j["comment"] = "rig B";  // other unknown keys are ignored, as in version 1
  Result<StackConfig> p = parseStackConfig(j.dump());
  ASSERT_TRUE(p.ok()) << p.error().text;
  EXPECT_EQ(*p, varied());

  for (const char* section : {"thermistors", "alarms", "balancing"}) {
    j = validJson();
    j["version"] = 2;
    // An empty object is enough: the mere presence of the key refuses a version 2 file.
    j[section] = Json::object();
    EXPECT_EQ(faultOf(j), "it has a \"" + std::string(section) + "\" section this program does not implement");
    // Version 1 defined no sections: such a key was ignored, and still is.
    j["version"] = 1;
    p = parseStackConfig(j.dump());
    ASSERT_TRUE(p.ok()) << p.error().text;
    EXPECT_EQ(*p, varied());
  }

  // Opening from disk puts the path in front of the same message and marks the fault as NotTaken.
  TempFolder folder;
  const std::string path = folder.file("rig.json");
  j = validJson();
  j["version"] = 2;
  j["balancing"] = Json::parse(R"({"start": 4.1})");
  writeText(path, j.dump());
  const Result<StackConfig> r = readStackConfigFile(path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, Fault::NotTaken);
  EXPECT_EQ(r.error().text, path + ": it has a \"balancing\" section this program does not implement");
}

TEST(StackConfigFile, RefusesAMissingFieldNamingIt) {
  // Every top-level key is required; the message quotes the missing key.
  for (const char* key : {"format", "version", "boards", "addresses", "broadcast", "pec_match_only",
                          "threshold_mode", "board"}) {
    Json j = validJson();
    j.erase(key);
    EXPECT_EQ(faultOf(j), "\"" + std::string(key) + "\": is missing");
  }
  for (const char* key : {"cdc", "cell10", "lvlpl", "gpio1", "gpio2", "discharge", "mask", "vuv", "vov", "cfgr"}) {
    Json j = validJson();
    // Board numbers in messages count from 1, so index 1 is "board 2".
    j["board"][1].erase(key);
    EXPECT_EQ(faultOf(j), "board 2 \"" + std::string(key) + "\": is missing");
  }
  Json j = validJson();
  // "broadcast" is an object keyed by command name, and each name must be present.
  j["broadcast"].erase("STTMPAD");
  EXPECT_EQ(faultOf(j), "\"broadcast\" \"STTMPAD\": is missing");
}

TEST(StackConfigFile, RefusesValuesOutOfRange) {
  // The same wording the threshold boxes show when a value is out of range.
  const std::string range = "Only Enter Values Between 0.000V and 6.120V.";
  Json j = validJson();
  j["board"][1]["vuv"] = 7;
  // The message repeats both values as they stand in the file.
  EXPECT_EQ(faultOf(j), "board 2 \"vuv\" and \"vov\": " + range + " (vuv 7, vov 4.2)");
  j = validJson();
  j["board"][0]["vov"] = 6.13;
  // 6.13 is just above 6.12 V, the volts of code 255.
  EXPECT_NE(faultOf(j).find(range), std::string::npos);
  j = validJson();
  // One 0.024 V step below zero is already out of range.
  j["board"][1]["vuv"] = -0.024;
  EXPECT_NE(faultOf(j).find(range), std::string::npos);

  // The boxes' rule on the codes: 4.19 V and 4.2 V both keep code 175.
  j = validJson();
  j["board"][1]["vuv"] = 4.19;
  EXPECT_EQ(faultOf(j), "board 2 \"vuv\" and \"vov\": VUV must be less than VOV (vuv 4.19, vov 4.2)");
  j["board"][1]["vuv"] = 4.2;
  j["board"][1]["vov"] = 3.1;
  EXPECT_NE(faultOf(j).find("VUV must be less than VOV"), std::string::npos);

  j = validJson();
  j["board"][1]["discharge"] = Json::parse("[3, 13]");
  EXPECT_EQ(faultOf(j), "board 2 \"discharge\": holds 13, not a cell number 1 to 12");
  j["board"][1]["discharge"] = Json::parse("[0]");
  EXPECT_NE(faultOf(j).find("holds 0"), std::string::npos);
  j = validJson();
  // A duplicate is refused even though the configuration keeps cells in a set.
  j["board"][2]["mask"] = Json::parse("[2, 2]");
  EXPECT_EQ(faultOf(j), "board 3 \"mask\": lists cell 2 twice");

  j = validJson();
  j["addresses"][3] = "0x90";
  // Addresses need the "0x" prefix and a value from 80 to 8F; entries count from 1.
  EXPECT_EQ(faultOf(j), "\"addresses\" entry 4: \"0x90\" is not a board address from \"0x80\" to \"0x8F\"");
  j["addresses"][3] = "0x7F";
  EXPECT_NE(faultOf(j).find("\"0x7F\" is not a board address"), std::string::npos);
  j["addresses"][3] = "84";
  // A bare "84", the form the struct holds, is refused in the file.
  EXPECT_NE(faultOf(j).find("\"84\" is not a board address"), std::string::npos);
  j = validJson();
  j["addresses"].erase(9);
  // All ten addresses are required whatever "boards" says.
  EXPECT_NE(faultOf(j).find("must list the ten board addresses"), std::string::npos);

  j = validJson();
  j["boards"] = 11;
  EXPECT_EQ(faultOf(j), "\"boards\": must be a whole number from 1 to 10, not 11");
  j = validJson();
  j["boards"] = 2;  // the list still holds three
  // The count in "boards" must equal the length of the "board" list.
  EXPECT_EQ(faultOf(j), "\"board\": must list 2 boards (\"boards\"), not 3");
  j = validJson();
  j["board"][0]["cdc"] = 8;
  EXPECT_EQ(faultOf(j), "board 1 \"cdc\": must be a whole number from 0 to 7, not 8");
  j = validJson();
  // The type is checked: 1 is not taken as true.
  j["board"][0]["cell10"] = 1;
  EXPECT_EQ(faultOf(j), "board 1 \"cell10\": must be true or false, not 1");
  j = validJson();
  j["threshold_mode"] = "both";
  EXPECT_NE(faultOf(j).find("\"threshold_mode\": must be \"global\" or \"per_board\""), std::string::npos);
}

TEST(StackConfigFile, RefusesRegisterBytesThatDisagreeWithTheFields) {
  Json j = validJson();
  j["board"][1]["cfgr"][1] = "08";  // cell 4's discharge, which "discharge" does not list
  EXPECT_EQ(faultOf(j), "board 2 \"cfgr\": CFGR1 is 08 but the named fields give 00");
  j = validJson();
  j["board"][1]["cfgr"][5] = "AE";
  EXPECT_EQ(faultOf(j), "board 2 \"cfgr\": CFGR5 is AE but the named fields give AF");
  j = validJson();
  j["board"][0]["cfgr"][0] = "5E";  // CDC 6 where "cdc" says 7
  EXPECT_EQ(faultOf(j), "board 1 \"cfgr\": CFGR0 is 5E but the named fields give 5F");
  j = validJson();
  j["board"][0]["cfgr"][0] = "XY";
  EXPECT_NE(faultOf(j).find("not two hex digits"), std::string::npos);
  // The unused bit 7 of CFGR0 is named by no field: "cfgr" carries it.
  j = validJson();
  // Lower-case hex is accepted; DF differs from 5F only in bit 7 (0x80), which lands in spare.
  j["board"][0]["cfgr"][0] = "df";
  const Result<StackConfig> p = parseStackConfig(j.dump());
  ASSERT_TRUE(p.ok()) << p.error().text;
  EXPECT_TRUE(p->board[0].spare);
}

TEST(StackConfigFile, OpeningNamesTheFileTheFieldAndTheReason) {
  TempFolder folder;
  const std::string path = folder.file("rig.json");
  Json j = validJson();
  j["board"][1]["vuv"] = 7;
  writeText(path, j.dump());
  const Result<StackConfig> r = readStackConfigFile(path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text.rfind(path + ": board 2 \"vuv\" and \"vov\": Only Enter Values", 0), 0u) << r.error().text;

  // A missing file reports the system's error text after the path.
  EXPECT_EQ(readStackConfigFile(folder.file("none.json")).error().text, folder.file("none.json") + ": No such file or directory");
  EXPECT_EQ(readStackConfigFile(folder.path()).error().text, folder.path() + ": is a folder");
  // 2u << 20 is 2 MiB of blanks, over the reader's size limit before any parsing.
  writeText(path, std::string(2u << 20, ' '));
  EXPECT_NE(readStackConfigFile(path).error().text.find("larger than 1 MiB"), std::string::npos);
  // These bytes cannot begin a JSON document, so the refusal is a parse error prefixed by the
  // path.
  writeText(path, "\xff\xfe{}");
  EXPECT_EQ(readStackConfigFile(path).error().text.rfind(path + ": not JSON: ", 0), 0u);
}

TEST(StackConfigFile, SaveWritesOnlyWhatOpenAccepts) {
  TempFolder folder;
  const std::string path = folder.file("rig.json");
  // Boards sharing an address are a valid stack.
  StackConfig c = varied();
  c.addresses[1] = c.addresses[0];
  // A save that succeeds must read back equal.
  ASSERT_TRUE(writeStackConfigFile(path, c).ok());
  const Result<StackConfig> back = readStackConfigFile(path);
  ASSERT_TRUE(back.ok()) << back.error().text;
  EXPECT_EQ(*back, c);

  // Equal thresholds (the start-up codes 0 and 0) cannot be typed, so a file
  // cannot hold them: the save says why and the old file stays.
  const std::string before = readText(path);
  StackConfig bad = c;
  bad.board[2].vuvCode = bad.board[2].vovCode = 0;
  // The save parses its own output before replacing the file, so a configuration the reader would
  // refuse never reaches disk and no temporary file is left.
  const Done r = writeStackConfigFile(path, bad);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text, path + ": not saved, it could not be opened again: board 3 \"vuv\" and \"vov\": "
                            "VUV must be less than VOV (vuv 0.0, vov 0.0)");
  EXPECT_EQ(readText(path), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"rig.json"});
}

TEST(StackConfigFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  TempFolder folder;
  const std::string path = folder.file("rig.json");
  writeText(path, "old contents");
  // A file size limit makes the write fail part-way (as a full disk would).
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // 64 bytes is far less than the configuration's text, so the write stops part-way.
  limit.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &limit);
  const Done r = writeStackConfigFile(path, varied());
  // Both are restored before any ASSERT, which would return early and leave later writes limited.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text, path + ": File too large; the file is unchanged");
  EXPECT_EQ(readText(path), "old contents");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"rig.json"});

  // A missing folder fails with the system's error text.
  EXPECT_NE(writeStackConfigFile(folder.file("missing/rig.json"), varied()).error().text.find("No such file or directory"),
            std::string::npos);
  // With room again, the new file replaces the old one whole.
  ASSERT_TRUE(writeStackConfigFile(path, varied()).ok());
  // The file holds exactly the writer's text, with nothing left over from the old contents.
  EXPECT_EQ(readText(path), stackConfigJson(varied()));
  // Owner read-write, group and others read-only (0644).
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

TEST(StackConfigFile, TheShippedExampleOpens) {
  // The macro's string is joined to the literal at compile time to locate the example file.
  const Result<StackConfig> r = readStackConfigFile(KESTRAV_SOURCE_DIR "/examples/stack-config.json");
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_EQ(r->boards, 3);
  // Read from the file's "0x" form and stored without the prefix.
  EXPECT_EQ(r->addresses[2], "8F");
  EXPECT_EQ(r->board[1].discharge, std::set<int>{3});
  EXPECT_EQ(r->board[1].mask, (std::set<int>{11, 12}));
  EXPECT_EQ(r->board[2].vuvCode, 104);
}

}  // namespace
}  // namespace kestrav::config
