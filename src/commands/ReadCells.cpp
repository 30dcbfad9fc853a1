/*
 * Reads one board's cell voltage register with PEC checking and unpacks its twelve readings. The
 * reply text holds two hex characters per register byte after four echo characters. Each pair of
 * readings shares three bytes, and the two packed-reading functions pick out each reading's three
 * hex digits, most significant first. readingCode turns those digits into a code, and storeReading
 * keeps both the volts and the hex text.
 */
#include "commands/ReadCells.h"

#include "commands/PecVerification.h"
#include "context/ReadingReports.h"
#include "display/ReadingDisplays.h"
#include "link/CommandStrings.h"
#include "state/ChipFacts.h"
#include "state/HexText.h"

namespace kestrav::commands {

namespace {

constexpr std::size_t kFirstRegisterChar = 4;  // characters 0..3 echo address and command

char highDigit(std::string_view reply, int byte) {
  const std::size_t pos = kFirstRegisterChar + 2 * static_cast<std::size_t>(byte);
  // A position past the end of the reply gives a blank instead of reading out of range.
  return pos < reply.size() ? reply[pos] : ' ';
}
char lowDigit(std::string_view reply, int byte) {
  const std::size_t pos = kFirstRegisterChar + 2 * static_cast<std::size_t>(byte) + 1;
  return pos < reply.size() ? reply[pos] : ' ';
}

}  // namespace

// With bytes AB CD EF at firstByte, this gives "DAB" and secondPackedReading gives "EFC". Each
// byte's high and low digits are taken separately.
std::string firstPackedReading(std::string_view reply, int firstByte) {
  return {lowDigit(reply, firstByte + 1), highDigit(reply, firstByte), lowDigit(reply, firstByte)};
}

std::string secondPackedReading(std::string_view reply, int firstByte) {
  return {highDigit(reply, firstByte + 2), lowDigit(reply, firstByte + 2), highDigit(reply, firstByte + 1)};
}

int readingCode(std::string_view hexText) {
  int code = 0;
  for (char ch : hexText) {
    const int d = state::hexDigitValue(ch);
    // A character that is not a hex digit counts as a zero in its place, so "D?B" gives 0xD0B.
    code = code * 16 + (d < 0 ? 0 : d);
  }
  return code;
}

void storeReading(state::BoardStack& s, int readingNumber, std::string hexText) {
  s.READINGvolts[readingNumber] = state::codeToVolts(readingCode(hexText));
  s.READINGhex[readingNumber] = std::move(hexText);
}

void RDCV_ADDRESSABLE_PEC(context::Monitor& m) {
  // A failed read leaves the readings, RDCVflag and the display as they were.
  if (!readVerified(m, state::ReadCommand::RDCV)) return;
  state::BoardStack& s = m.stack;
  const int target = link::readTargetBoard(s);
  const std::string& reply = m.link.reply(state::ReadCommand::RDCV);
  // Cells 2p-1 and 2p come from bytes 3p-3 to 3p-1, so p = 6 uses bytes 15 to 17 for cells 11 and
  // 12.
  for (int p = 1; p <= 6; ++p) {
    const int firstByte = 3 * p - 3;
    storeReading(s, state::cellReading(target, 2 * p - 1), firstPackedReading(reply, firstByte));
    storeReading(s, state::cellReading(target, 2 * p), secondPackedReading(reply, firstByte));
  }
  s.RDCVflag = 1;
  context::reportAcceptedRead(m, state::ReadCommand::RDCV, target);
  display::Single_12CELL_Display(m);
}

}  // namespace kestrav::commands
