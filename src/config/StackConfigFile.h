#pragma once
// Stack configurations as files: JSON, UTF-8, one object (the layout is in
// the README, section "Stack configuration files"). Reading is all or
// nothing: a file that is not a valid configuration gives no configuration
// and a reason naming the file, the field and what is wrong. Writing goes
// to a temporary file in the same folder that is flushed to the disk and
// then renamed over the target, so the target is either the old file or
// the whole new one.
//
// Versions. Version 2 is version 1 with room for optional top-level
// sections that later programs define ("thermistors", "alarms",
// "balancing"). Such a section carries safety settings, so a program
// refuses a file with a section it does not implement, naming it, rather
// than open the rest and drop the setting unseen; this program implements
// none of them yet. Any other key it does not know is ignored, in either
// version. A section a file does not have leaves that setting as it is:
// opening a file changes only what the file holds. Save writes version 1
// while the configuration holds no section (so an older program, which
// refuses a version it does not know, still opens it) and version 2 only
// when a section is present. Saving and opening again gives the same
// configuration.

#include <array>
#include <string>

#include "config/StackConfig.h"
#include "state/Result.h"

namespace kestrav::config {

inline constexpr const char* kStackConfigFormat = "kestrav-stack-config";
// The newest version this program reads; a newer one is refused.
inline constexpr int kStackConfigVersion = 2;
// What Save writes for a configuration without any section.
inline constexpr int kStackConfigVersionWithoutSections = 1;
// The optional sections of version 2; none of them implemented here yet.
inline constexpr std::array<const char*, 3> kStackConfigSections{"thermistors", "alarms", "balancing"};
// For the desktop's file dialogs.
inline constexpr const char* kStackConfigFilter = "Stack configuration (*.json)|*.json";

// The JSON text of a configuration, pretty-printed, ending in a newline.
std::string stackConfigJson(const StackConfig& c);
// The configuration a JSON text holds, checked field by field; or why not,
// as Fault::NotTaken ("board 2 \"vuv\": Only Enter Values ..."; the caller
// puts the file's name in front).
Result<StackConfig> parseStackConfig(const std::string& text);

// Reads and checks the file. The error reads "<path>: <field>: <reason>":
// Fault::Io when the file cannot be read, Fault::NotTaken when it holds no
// configuration this program takes.
Result<StackConfig> readStackConfigFile(const std::string& path);

// Writes the configuration, unless it would be refused when read back (then
// Fault::NotTaken says why and nothing is written). A failed write leaves
// the old file as it was; the Fault::Io error names the file and the
// system's reason.
Done writeStackConfigFile(const std::string& path, const StackConfig& c);

// The text a threshold box shows for a code, without its "V ": "4.200".
std::string thresholdText(int code);

}  // namespace kestrav::config
