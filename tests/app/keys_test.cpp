// Every key the program tells apart, one row each: the bytes a terminal sends for it, the key
// they decode to (written in the codes the keys are defined by, not in the program's names for
// them), what the menus do with it on " Begin   " and what a form field does with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/error_trap.h"
#include "app/menu.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/keystroke.h"
#include "console/line_editor.h"
#include "support/fake_terminal.h"
#include "support/key_text.h"

namespace quorvale::testing {
namespace {

// The cast keeps only the low eight bits, so a code has to lie in 0 to 255. Taking an int lets the
// table pass plain numbers and character literals alike.
Keystroke C(int code) { return Keystroke::Char(static_cast<std::uint8_t>(code)); }
// Extended codes are a number space of their own: E(72) is Up, while C(72) would be the letter H.
Keystroke E(int code) { return Keystroke::Ext(static_cast<std::uint8_t>(code)); }

// What the menu does with the key in its first state.
enum class OnMenu { Beeps, StartsTheForm, ToExitItem, ToExitTitle, ToViewItem };
using A = LineEditor::Action;

struct KeyRow {
  const char* name;
  // Made from a literal, which ends at its first zero byte, so a key sent as a zero byte would
  // need its length given.
  std::string bytes;  // as xterm sends them
  Keystroke key;
  OnMenu menu;
  A field;
};

// Several byte strings may share one key, as the three rows for C(13) do. Alt-1 spells its digit
// as \x31 because a hex escape takes in every hex digit after it: "\x1b1" would be read as one
// escape, too large for a char.
const KeyRow kKeys[] = {
    {"Enter", "\r", C(13), OnMenu::StartsTheForm, A::Enter},
    {"keypad Enter", "\x1bOM", C(13), OnMenu::StartsTheForm, A::Enter},
    {"line feed (tmux's keypad Enter)", "\n", C(13), OnMenu::StartsTheForm, A::Enter},
    {"Ctrl-Enter (VTE keypad)", "\x1bO5M", C(10), OnMenu::Beeps, A::LeaveInsert},
    {"Esc", "\x1b", C(27), OnMenu::Beeps, A::EraseLine},
    {"Backspace", "\x7f", C(8), OnMenu::Beeps, A::Backspace},
    {"Tab", "\t", C(9), OnMenu::Beeps, A::Tab},
    {"Up", "\x1b[A", E(72), OnMenu::Beeps, A::Bell},
    {"Down", "\x1b[B", E(80), OnMenu::ToExitItem, A::Bell},
    {"Left", "\x1b[D", E(75), OnMenu::ToExitTitle, A::Left},
    {"Right", "\x1b[C", E(77), OnMenu::ToViewItem, A::Right},
    {"Home", "\x1b[H", E(71), OnMenu::Beeps, A::Home},
    {"End", "\x1b[F", E(79), OnMenu::Beeps, A::End},
    {"Ins", "\x1b[2~", E(82), OnMenu::Beeps, A::SwitchInsert},
    {"Del", "\x1b[3~", E(83), OnMenu::Beeps, A::Delete},
    {"PgUp", "\x1b[5~", E(73), OnMenu::Beeps, A::Bell},
    {"PgDn", "\x1b[6~", E(81), OnMenu::Beeps, A::Bell},
    {"Ctrl-Left", "\x1b[1;5D", E(115), OnMenu::Beeps, A::WordLeft},
    {"Ctrl-Right", "\x1b[1;5C", E(116), OnMenu::Beeps, A::WordRight},
    {"Ctrl-End", "\x1b[1;5F", E(117), OnMenu::Beeps, A::DeleteToEnd},
    {"Ctrl-Home", "\x1b[1;5H", E(119), OnMenu::Beeps, A::Bell},
    {"F1", "\x1bOP", E(59), OnMenu::Beeps, A::Silent},
    {"F10", "\x1b[21~", E(68), OnMenu::Beeps, A::Silent},
    {"F12", "\x1b[24~", E(134), OnMenu::Beeps, A::Silent},
    {"Shift-F1", "\x1b[1;2P", E(84), OnMenu::Beeps, A::Bell},
    {"Shift-Tab", "\x1b[Z", E(15), OnMenu::Beeps, A::Bell},
    {"Alt-X", "\x1bx", E(45), OnMenu::Beeps, A::Bell},
    {"Alt-1", "\x1b\x31", E(120), OnMenu::Beeps, A::Bell},
    {"Ctrl-B", "\x02", C(2), OnMenu::Beeps, A::WordLeft},
    {"Ctrl-C", "\x03", C(3), OnMenu::Beeps, A::Break},
    {"Ctrl-E", "\x05", C(5), OnMenu::Beeps, A::DeleteToEnd},
    {"Ctrl-F", "\x06", C(6), OnMenu::Beeps, A::WordRight},
    {"Ctrl-G", "\x07", C(7), OnMenu::Beeps, A::Bell},
    {"Ctrl-K", "\x0b", C(11), OnMenu::Beeps, A::Home},
    {"Ctrl-L", "\x0c", C(12), OnMenu::Beeps, A::Bell},
    {"Ctrl-N", "\x0e", C(14), OnMenu::Beeps, A::End},
    {"Ctrl-R", "\x12", C(18), OnMenu::Beeps, A::SwitchInsert},
    {"Ctrl-T", "\x14", C(20), OnMenu::Beeps, A::FunctionKeyLine},
    {"Ctrl-U", "\x15", C(21), OnMenu::Beeps, A::EraseLine},
    {"Ctrl-backslash", "\x1c", C(28), OnMenu::Beeps, A::Right},
    {"Ctrl-]", "\x1d", C(29), OnMenu::Beeps, A::Left},
    {"Ctrl-6", "\x1e", C(30), OnMenu::Beeps, A::Bell},
    {"Ctrl-minus", "\x1f", C(31), OnMenu::Beeps, A::Bell},
    {"Ctrl-A, a text character", "\x01", C(1), OnMenu::Beeps, A::Text},
    {"a", "a", C('a'), OnMenu::Beeps, A::Text},
    {"e acute", "\xc3\xa9", C(130), OnMenu::Beeps, A::Text},
};

// Each call has its own decoder, so an unfinished sequence in one row cannot run into the next.
std::vector<Keystroke> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Keystroke> out;
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), out);
  // A lone Esc byte also begins the sequences of the arrows and Alt keys, so it is settled as
  // C(27) only once the wait for more bytes is over.
  decoder.Timeout(out);
  return out;
}

// The menu on " Begin   ", every item's action standing in for the real one.
OnMenu WhatTheMenuDoes(const Keystroke& key) {
  FakeTerminal terminal;
  Console console(terminal);
  ErrorTrap trap(console);
  // Declared before the menu because the actions hold a reference to it and must not outlive it.
  bool started = false;
  Menu::Actions actions;
  // All six states get the same action, so the flag tells that some item was started, not which
  // one.
  for (MenuState state : {MenuState::BeginItem, MenuState::ExitItem, MenuState::ViewItem, MenuState::PrintItem,
                          MenuState::OutputItem, MenuState::ExitTitle})
    actions.push_back({state, [&started] {
                         started = true;
                         return MenuReturn::RedrawToBegin;
                       }});
  Menu menu(console, trap, std::move(actions));
  menu.Redraw();
  // Counted after the first drawing and just before the key, so that only bells the key itself
  // rings make a difference.
  const int bells = console.screen().bellCount();
  menu.HandleKey(key.KeyValue());
  // Looked at first: once an action has run, its return value has a say in where the menu goes, so
  // the state no longer shows the key's own effect.
  if (started) return OnMenu::StartsTheForm;
  // A key that both rang and moved would count as Beeps, since the state is read only when no bell
  // was added.
  if (console.screen().bellCount() != bells) return OnMenu::Beeps;
  switch (menu.state()) {
    case MenuState::ExitItem: return OnMenu::ToExitItem;
    case MenuState::ExitTitle: return OnMenu::ToExitTitle;
    case MenuState::ViewItem: return OnMenu::ToViewItem;
    // ADD_FAILURE records the failure without leaving the function, so a value is still needed. In
    // a row that expects Beeps the comparison then passes, and this recorded failure alone fails
    // the test.
    default: ADD_FAILURE() << "no bell and no move"; return OnMenu::Beeps;
  }
}

TEST(Keys, EachKeyFromTheTerminalToTheMenusAndAField) {
  for (const KeyRow& row : kKeys) {
    SCOPED_TRACE(std::string(row.name) + ": " + BytesHex(row.bytes));
    // The whole list is compared as text, so a sequence that decodes to its key plus a stray
    // keystroke fails too.
    EXPECT_EQ(KeysText(Decode(row.bytes)), KeysText({row.key}));
    // Starts from the row's key, not the decoded one, so a decoding mistake does not upset the
    // menu and field checks.
    EXPECT_EQ(WhatTheMenuDoes(row.key), row.menu);
    EXPECT_EQ(LineEditor::Classify(row.key), row.field);
  }
}

// Keystrokes that are no key: the menus never see them, a field ignores them (the break ends it).
TEST(Keys, DiscardedKeystrokesAndTheBreakAreNoKeyValue) {
  // None of these extended codes has a row in kKeys.
  for (const Keystroke& k : {Keystroke::Discard(), E(1), E(14), E(26), E(141), E(255)}) {
    SCOPED_TRACE(KeysText({k}));
    EXPECT_EQ(LineEditor::Classify(k), A::Silent);
  }
  // The empty string is what the menu's HandleKey would be given for such a keystroke.
  EXPECT_EQ(Keystroke::Discard().KeyValue(), "");
  EXPECT_EQ(Keystroke::BreakKey().KeyValue(), "");
  // The same action as Ctrl-C, C(3), has in the table, though that one is an ordinary character
  // key.
  EXPECT_EQ(LineEditor::Classify(Keystroke::BreakKey()), A::Break);
}

}  // namespace
}  // namespace quorvale::testing
