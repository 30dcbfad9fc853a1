/*
 * Drives the two threshold boxes of a started monitor the way a user would, by key presses and
 * focus changes, and checks the stored VUV and VOV codes on the board records, the box text, the
 * CFGR register strings and any messages raised on the fixture desktop. Values are applied when
 * focus leaves a box or Enter is pressed, and are judged on the codes they round to at 0.024 V per
 * code. The last tests call leadingNumber, thresholdPair and thresholdCode directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "config/Thresholds.h"
#include "support/MonitorFixture.h"
#include "support/Verdict.h"

namespace kestrav::config {
namespace {

using test::MonitorFixture;

// Indexes of the under- and over-voltage boxes in Text2.
constexpr int kVUV = 0;
constexpr int kVOV = 1;

// Keys as the window delivers them: the handler judges each key, and an
// accepted key lands at the caret.
void typeKeys(context::Monitor& m, int box, std::string_view keys) {
  // raiseKeyPress runs the box's key handler and returns the key it lets through, or 0 when the
  // key is refused.
  context::Control& c = m.ui.Text2[box];
  for (char k : keys) {
    const int key = c.raiseKeyPress(static_cast<unsigned char>(k));
    // Enter (13) is handled by the handler itself and is never inserted into the text.
    if (key == 0 || key == 13) continue;
    std::string text = c.text();
    int caret = c.selStart();
    // Backspace (8) removes the character before the caret; at caret 0 it does nothing.
    if (key == 8) {
      if (caret > 0) text.erase(--caret, 1);
    } else {
      text.insert(static_cast<std::size_t>(caret), 1, static_cast<char>(key));
      ++caret;
    }
    // The new text is handed over as if typed, and the caret follows the inserted or removed
    // character.
    c.takeUserText(text);
    c.setSelStart(caret);
  }
}

// Click into the box, type, click elsewhere.
void enter(context::Monitor& m, int box, std::string_view keys) {
  m.ui.setFocus(m.ui.Text2[box]);
  typeKeys(m, box, keys);
  // Moving focus away is what applies the typed value.
  m.ui.setFocus(m.ui.Command1[9]);
}

struct ThresholdsTest : ::testing::Test {
  MonitorFixture f;
  // Members are initialised in declaration order, so the fixture exists before start() and the
  // monitor exists before r refers into it.
  context::Monitor& m = f.start();
  const state::BoardRecord& r = m.stack.board[0];

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const test::ShownMessage& s : f.desktop.messages) out.push_back(s.text);
    return out;
  }
};

TEST_F(ThresholdsTest, OverThenUnderVoltageGivesCodesVoltsAndRegisters) {
  // Option1[0] is the per-board scope: only the selected board changes.
  m.ui.Option1[0].setValue(1);
  enter(m, kVOV, "4.2");
  enter(m, kVUV, "3.1");
  EXPECT_TRUE(f.desktop.messages.empty());
  EXPECT_EQ(r.VOVcode, 175);
  EXPECT_EQ(r.VUVcode, 129);
  EXPECT_EQ(m.ui.Text2[kVOV].text(), "4.200V ");
  // 3.1 V is 129.17 steps, which rounds to 129, shown as 129 × 0.024 = 3.096 V.
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "3.096V ");
  EXPECT_EQ(r.CFGRset[5], "AF");
  // CFGR4 holds the VUV code and CFGR5 the VOV code in hex: 129 is 0x81 and 175 is 0xAF.
  EXPECT_EQ(r.CFGRset[4], "81");
  EXPECT_EQ(m.ui.Text4[4].text(), "   81   ");
  EXPECT_EQ(m.ui.Text4[5].text(), "   AF   ");
  EXPECT_EQ(m.ui.Text2[kVUV].foreColor(), context::kGrey);
}

TEST_F(ThresholdsTest, RefusedEntriesShowTheirMessageAndBringBackTheStoredValue) {
  // With VOV still at code 0, no VUV can be below it, so 3.1 is refused for its order.
  enter(m, kVUV, "3.1");  // VOV is still 0
  enter(m, kVUV, "6.12");  // in range, but no VOV can be above it
  // 6.13 V is past code 255, so it is refused for range, and both boxes return to the stored
  // 0.000V.
  enter(m, kVOV, "6.13");
  EXPECT_EQ(messages(), (std::vector<std::string>{"VUV must be less than VOV", "VUV must be less than VOV",
                                                 "Only Enter Values Between 0.000V and 6.120V."}));
  for (const test::ShownMessage& s : f.desktop.messages) {
    EXPECT_EQ(s.title, context::kDefaultMessageTitle);
    EXPECT_EQ(s.buttons, context::MessageButtons::OK);
  }
  EXPECT_EQ(r.VUVcode, 0);
  EXPECT_EQ(r.VOVcode, 0);
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "0.000V ");
  EXPECT_EQ(m.ui.Text2[kVOV].text(), "0.000V ");

  enter(m, kVOV, "6.12");  // the top of the range is code 255
  EXPECT_EQ(r.VOVcode, 255);
  EXPECT_EQ(m.ui.Text2[kVOV].text(), "6.120V ");
  enter(m, kVUV, "-1");
  EXPECT_EQ(messages().back(), "Only Enter Values Between 0.000V and 6.120V.");
  EXPECT_EQ(r.VUVcode, 0);
}

// A number beyond single precision is far above 6.12 V, not code 0.
TEST_F(ThresholdsTest, ANumberTooLargeForAFloatIsOutOfRange) {
  // 1e39 is above the largest float (about 3.4e38), so it reads as infinity and must be refused,
  // not wrapped to code 0.
  const std::string huge = "1" + std::string(39, '0');
  enter(m, kVOV, "4.2");
  enter(m, kVUV, huge);
  enter(m, kVOV, huge + ".5");
  enter(m, kVUV, "-" + huge);
  EXPECT_EQ(messages(), std::vector<std::string>(3, "Only Enter Values Between 0.000V and 6.120V."));
  EXPECT_EQ(r.VUVcode, 0);
  // VOV keeps the 175 stored before the three refused entries.
  EXPECT_EQ(r.VOVcode, 175);
  // A value below float's smallest range reads as 0 rather than failing.
  EXPECT_EQ(leadingNumber("0." + std::string(60, '0') + "1"), 0.0f) << "an underflow is (nearly) zero";
  EXPECT_EQ(leadingNumber("000" + huge + "V"), std::numeric_limits<float>::infinity());
}

TEST_F(ThresholdsTest, CodesRoundHalvesToEvenAndTheOrderIsJudgedOnThem) {
  enter(m, kVOV, "4.2");
  // 0.3 / 0.024 is 12.5, which rounds to the even code 12; 0.18 gives 7.5, which rounds to 8.
  enter(m, kVUV, "0.3");  // 12.5 steps
  EXPECT_EQ(r.VUVcode, 12);
  enter(m, kVUV, "0.06");  // 2.5 steps
  EXPECT_EQ(r.VUVcode, 2);
  enter(m, kVUV, "0.18");  // 7.5 steps
  EXPECT_EQ(r.VUVcode, 8);
  EXPECT_TRUE(f.desktop.messages.empty());
  // Below VOV in volts but the same code: equal thresholds are refused.
  enter(m, kVUV, "4.19");
  EXPECT_EQ(messages(), std::vector<std::string>{"VUV must be less than VOV"});
  EXPECT_EQ(r.VUVcode, 8);
}

TEST_F(ThresholdsTest, KeyFilterTakesDigitsOnePointAndALeadingMinus) {
  m.ui.setFocus(m.ui.Text2[kVUV]);
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "");  // emptied for a fresh value
  // The second point, the letter and the minus after digits are refused, leaving "1.253".
  typeKeys(m, kVUV, "1.2.5x-3");
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "1.253");
  typeKeys(m, kVUV, "\b\b\b\b\b");
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "");
  typeKeys(m, kVUV, "-1-");
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "-1");
  EXPECT_EQ(m.ui.Text2[kVUV].foreColor(), context::kGrey);

  // Blanks around the text are trimmed; the caret stays on its character.
  context::Control& box = m.ui.Text2[kVUV];
  // The handler trims the blanks and moves the caret onto the same character: position 3 in "  2 "
  // becomes position 1 in "2".
  box.takeUserText("  2 ");
  box.setSelStart(3);
  EXPECT_EQ(box.raiseKeyPress('5'), '5');
  EXPECT_EQ(box.text(), "2");
  EXPECT_EQ(box.selStart(), 1);
  box.takeUserText(" 2");
  box.setSelStart(1);
  // After trimming " 2", caret 1 becomes 0, so a minus there counts as leading and is accepted.
  EXPECT_EQ(box.raiseKeyPress('-'), '-');  // the caret is at the start once trimmed
}

TEST_F(ThresholdsTest, EnterAppliesTheValueWithoutWritingTheConfiguration) {
  m.ui.setFocus(m.ui.Text2[kVOV]);
  f.script->written.clear();
  // Enter applies 3.6 V as code 150 (3.6 / 0.024) and moves focus to Command1[5].
  typeKeys(m, kVOV, "3.6\r");
  EXPECT_EQ(m.ui.focused(), &m.ui.Command1[5]);
  EXPECT_EQ(r.VOVcode, 150);
  EXPECT_EQ(m.ui.Text2[kVOV].text(), "3.600V ");
  // Nothing but "IZ" is sent, so Enter does not write the configuration to the stack.
  for (const std::string& w : f.script->written) EXPECT_EQ(w, "IZ");
}

TEST_F(ThresholdsTest, LeavingAnEmptiedBoxStoresZeroOnlyWhereTheOrderAllows) {
  enter(m, kVOV, "4.2");
  enter(m, kVUV, "3.1");
  // An emptied box reads as 0; VUV 0 is below VOV 175, so it is stored without a message.
  enter(m, kVUV, "");
  EXPECT_EQ(r.VUVcode, 0);
  EXPECT_TRUE(f.desktop.messages.empty());
  // VOV 0 would equal VUV 0, so it is refused and the box shows the stored 4.200V again.
  enter(m, kVOV, "");
  EXPECT_EQ(messages(), std::vector<std::string>{"VUV must be less than VOV"});
  EXPECT_EQ(r.VOVcode, 175);
  EXPECT_EQ(m.ui.Text2[kVOV].text(), "4.200V ");
}

TEST_F(ThresholdsTest, GlobalEntryReachesTheStackAndStepsStayOnTheSelectedBoard) {
  // List index 2 selects three boards, so board index 3 lies outside the stack.
  m.ui.Combo1.setListIndex(2);  // three boards
  m.stack.board[3].VOVcode = 77;
  m.ui.Option1[1].setValue(1);
  enter(m, kVOV, "4.2");
  // The global scope sets every board in the stack and leaves the board beyond it untouched.
  for (int b = 0; b <= 2; ++b) EXPECT_EQ(m.stack.board[b].VOVcode, 175) << b;
  EXPECT_EQ(m.stack.board[3].VOVcode, 77);

  m.ui.Option1[0].setValue(1);
  enter(m, kVOV, "3.0");
  // 3.0 V is code 125, stored only on the selected board 0.
  EXPECT_EQ(m.stack.board[0].VOVcode, 125);
  EXPECT_EQ(m.stack.board[1].VOVcode, 175);

  // Stepping: the selected board only, whatever the scope, with wrap-around
  // and no order check.
  m.ui.Option1[1].setValue(1);
  // Stepping down from code 0 wraps to 255, on board 0 only even though the global scope is
  // selected.
  m.ui.Command2[0].raiseClick();
  EXPECT_EQ(r.VUVcode, 255);
  EXPECT_EQ(m.ui.Text2[kVUV].text(), "6.120V ");
  EXPECT_EQ(r.CFGRset[4], "FF");
  EXPECT_EQ(m.ui.Text2[kVUV].foreColor(), context::kGrey);
  EXPECT_EQ(m.stack.board[1].VUVcode, 0);
  m.ui.Command2[1].raiseClick();
  EXPECT_EQ(r.VUVcode, 0);
  m.ui.Command2[3].raiseClick();
  // Command2[3] steps VOV up from 125 to 126; Command2[2] steps down, so two clicks give 124
  // (0x7C).
  EXPECT_EQ(r.VOVcode, 126);
  m.ui.Command2[2].raiseClick();
  m.ui.Command2[2].raiseClick();
  EXPECT_EQ(r.VOVcode, 124);
  EXPECT_EQ(r.CFGRset[5], "7C");
  EXPECT_TRUE(f.desktop.messages.empty());

  // Each board shows its own codes when selected.
  m.ui.Command4[1].raiseClick();
  EXPECT_EQ(m.ui.Text2[kVOV].text(), "4.200V ");
}

TEST(LeadingNumber, ReadsTheNumberATextStartsWith) {
  EXPECT_FLOAT_EQ(leadingNumber("4.200V "), 4.2f);
  EXPECT_FLOAT_EQ(leadingNumber("  3.1"), 3.1f);
  EXPECT_FLOAT_EQ(leadingNumber("-1.5"), -1.5f);
  EXPECT_FLOAT_EQ(leadingNumber(".5"), 0.5f);
  EXPECT_FLOAT_EQ(leadingNumber("-.5"), -0.5f);
  EXPECT_FLOAT_EQ(leadingNumber("1.2.3"), 1.2f);
  EXPECT_FLOAT_EQ(leadingNumber("12"), 12.0f);
  // A text with no leading number reads as 0.
  for (const char* none : {"", "-", ".", "V", "abc", " "}) EXPECT_EQ(leadingNumber(none), 0.0f) << none;
}

TEST(ThresholdPair, JudgedOnTheCodesTheBoxesWouldKeep) {
  using test::verdict;
  // verdict gives "done" for success or the refusal's text.
  EXPECT_EQ(verdict(thresholdPair(3.1f, 4.2f)), "done");
  EXPECT_EQ(verdict(thresholdPair(0.0f, 6.12f)), "done");
  // 3.001 and 3.002 V both round to code 125, so the pair is equal and refused.
  EXPECT_EQ(verdict(thresholdPair(3.001f, 3.002f)), "VUV must be less than VOV");  // both code 125
  EXPECT_EQ(verdict(thresholdPair(4.2f, 3.1f)), "VUV must be less than VOV");
  EXPECT_EQ(verdict(thresholdPair(3.1f, 7.0f)), "Only Enter Values Between 0.000V and 6.120V.");
  EXPECT_EQ(verdict(thresholdPair(-0.001f, 4.2f)), "Only Enter Values Between 0.000V and 6.120V.");
  // NaN and infinity fail the range check rather than slipping past a comparison.
  EXPECT_EQ(verdict(thresholdPair(std::nanf(""), 4.2f)), "Only Enter Values Between 0.000V and 6.120V.");
  EXPECT_EQ(verdict(thresholdPair(3.1f, std::numeric_limits<float>::infinity())),
            "Only Enter Values Between 0.000V and 6.120V.");
  // The order refusal carries the same fault kind as the range refusal.
  EXPECT_EQ(thresholdPair(4.2f, 3.1f).error().kind, Fault::OutOfRange);
  EXPECT_EQ(thresholdPair(3.1f, 7.0f).error().kind, Fault::OutOfRange);
  EXPECT_EQ(thresholdCode(0.3f), 12) << "12.5 steps round to the even code";
  EXPECT_EQ(thresholdCode(0.18f), 8) << "7.5 steps round to the even code";
  EXPECT_EQ(thresholdCode(6.12f), 255);
}

}  // namespace
}  // namespace kestrav::config
