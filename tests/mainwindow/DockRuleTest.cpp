/*
 * Checks DockStep, which takes the window's rectangle, the pointer and three flags and answers
 * with a new rectangle, if the window is to move, and a change of its topmost state. A table pairs
 * states with expected actions, and one loop compares them. No real window is needed.
 */
#include <gtest/gtest.h>

#include "DockRule.h"

namespace {

using Topmost = DockAction::Topmost;

// The text is printed when a comparison fails and tells which row it was.
struct Case {
  const char* what;
  DockState state;
  DockAction action;
};

// The defaults describe a visible window that is not kept in front and has no focused pop-up, so a
// row spells out only what differs.
DockState State(DockRect window, QPoint cursor, bool visible = true, bool keepInFront = false,
                bool popupInFront = false) {
  return DockState{window, cursor, visible, keepInFront, popupInFront};
}

}  // namespace

TEST(DockRule, SlidesOutOnThePointerAndHidesAtTheTopEdge) {
  // The numbers are left, top, right and bottom: this window is 700 high, and x = 150 lies on it
  // while x = 50 is left of it.
  const DockRect shown{100, 0, 400, 700};
  // The same 700 pixels moved up until only 2 remain on the screen: -698 + 700 = 2.
  const DockRect hidden{100, -698, 400, 2};
  // Only 300 high (-298 to 2), which is below the least height of 620 that a window slides out
  // with.
  const DockRect shortHidden{100, -298, 400, 2};
  // Its top at 40 is away from the screen's edge, so neither pointer position may move it.
  const DockRect lower{100, 40, 400, 740};
  const Case cases[] = {
      {"hidden, pointer on its edge: slides out, no longer in front",
       State(hidden, {150, 1}),
       {DockRect{100, 0, 400, 700}, Topmost::kNotTopmost}},
      {"a 300-pixel window slides out 620 high",
       State(shortHidden, {150, 0}),
       {DockRect{100, 0, 400, 620}, Topmost::kNotTopmost}},
      {"hidden, kept in front by the user: slides out only",
       State(hidden, {150, 1}, true, true),
       {DockRect{100, 0, 400, 700}, Topmost::kUnchanged}},
      {"shown at the edge, pointer on it: stays where it is, taller than the minimum",
       State(shown, {150, 300}),
       {std::nullopt, Topmost::kUnchanged}},
      {"shown at the edge, pointer leaves: hides and stays in front",
       State(shown, {50, 300}),
       {DockRect{100, -698, 400, 2}, Topmost::kTopmost}},
      {"shown at the edge, hidden window: hides without the front change",
       State(shown, {50, 300}, false),
       {DockRect{100, -698, 400, 2}, Topmost::kUnchanged}},
      {"already hidden, pointer away: at rest, not moved",
       State(hidden, {50, 300}),
       {std::nullopt, Topmost::kUnchanged}},
      {"away from the edge: nothing", State(lower, {50, 300}), {std::nullopt, Topmost::kUnchanged}},
      {"pointer on a window away from the edge: nothing",
       State(lower, {150, 300}),
       {std::nullopt, Topmost::kUnchanged}},
      {"the pop-up has the focus: stays shown",
       State(shown, {50, 300}, true, false, true),
       {std::nullopt, Topmost::kUnchanged}},
  };
  // An empty rectangle in an expected action means that the window must not be moved at all, not
  // even to the place it already has.
  for (const Case& c : cases)
    EXPECT_EQ(DockStep(c.state), c.action) << c.what;
}
