// The chat window's geometry: each kind's opening size and panel, the rectangles the layout
// gives the views, the toolbars and the right panel, the input height and panel width rules,
// the splitters' limits and the stretched background picture.

#include <gtest/gtest.h>

#include "ChatElementIds.h"
#include "ChatLayout.h"

namespace {

using namespace ChatElement;
using ChatLayout::Input;

// Builds the starting state that most tests here then change one field at a time. Fields not set
// keep the defaults of Input, among them an input height that the expected rectangles show to be
// 120, so changing a default shifts the numbers in many tests.
Input Opening(ChatKind kind) {
  Input in;
  in.kind = kind;
  in.client = ChatSizes::OpeningSize(kind);
  // The current and the remembered panel width start equal. They part when the panel is collapsed
  // (current 0) or when the history pane widens the current one by 185.
  in.rightLen = in.rememberedRight = ChatSizes::OpeningPanelWidth(kind);
  // Type 3 is the lowest visitor type that shows the send-file button, so the toolbar table can
  // expect it in the visitor window too.
  in.visitorType = 3;
  return in;
}

TEST(ChatLayout, EachKindOpensAtItsSizeWithItsPanelAndInputLimit) {
  struct Case {
    ChatKind kind;
    QSize size;
    int panel;
    int limit;
  } cases[] = {{ChatKind::OneToOne, {639, 556}, 190, 2048},
               {ChatKind::Visitor, {739, 556}, 290, 600},
               {ChatKind::MultiPerson, {639, 556}, 190, 2048},
               {ChatKind::PublicGroup, {639, 556}, 190, 2048}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChatSizes::OpeningSize(c.kind), c.size);
    EXPECT_EQ(ChatSizes::OpeningPanelWidth(c.kind), c.panel);
    EXPECT_EQ(ChatSizes::InputLimit(c.kind), c.limit);
    // Every kind leaves the same 420 x 267 message view at its opening size.
    const auto placed = ChatLayout::Layout(Opening(c.kind));
    // The view's width is the client width less the panel, 4 pixels between them and 25 of
    // margins: 639 - 190 - 4 - 25 = 420, and 739 - 290 - 4 - 25 = 420. The visitor window is wider
    // by exactly what its panel is wider, which is why one set of rectangles serves all four
    // kinds.
    EXPECT_EQ(placed.view, QRect(10, 94, 420, 267));
    // The input's foot is at 394 + 117 = 511, 45 above the client's bottom. The rectangle is 3
    // pixels lower than the input height of 120 because the frame is counted in the height.
    EXPECT_EQ(placed.input, QRect(10, 394, 420, 117));
    // The panel's contents start at the same x in all kinds, 639 - 190 - 4 = 739 - 290 - 4 = 445;
    // only their width differs.
    EXPECT_EQ(placed.memberTree, QRect(c.size.width() - c.panel - 4, 129, c.panel - 3, 421));
    // The send button ends where its key button begins, 327 + 78 = 405, and the close button
    // leaves a gap of 5 before it, 244 + 78 + 5 = 327. Moving one of the three means moving the
    // others.
    EXPECT_EQ(placed.elements.at(kSend).rect, QRect(327, 516, 78, 30));
    EXPECT_EQ(placed.elements.at(kClose).rect, QRect(244, 516, 78, 30));
    EXPECT_EQ(placed.elements.at(kSendKey).rect, QRect(405, 516, 23, 30));
    EXPECT_EQ(placed.elements.at(kHistory).rect, QRect(327, 365, 105, 25));
    EXPECT_EQ(placed.elements.at(kExpandBar).rect, QRect(432, 238, 12, 135));
    EXPECT_EQ(placed.elements.at(kCaptionClose).rect.topLeft(), QPoint(c.size.width() - 35, 0));
    EXPECT_EQ(placed.elements.at(kMinimise).rect.topLeft(), QPoint(c.size.width() - 105, 0));
  }
}

// Buttons that exclude each other share a place, such as voice and visitor transfer at 98. In the
// input toolbar the buttons after a missing shake button close up by 27 pixels: 88 becomes 61, and
// 189 becomes 162.
TEST(ChatLayout, TheKindDecidesTheToolbar) {
  // Element, then whether it is shown and where, in one-to-one, visitor, multi-person and
  // public-group windows (x of the top row, or of the input toolbar's row).
  struct Case {
    int id;
    bool shown[4];
    int x[4];
  } cases[] = {
      {kVoice, {true, false, true, true}, {98, 98, 98, 98}},
      {kParticipants, {true, false, true, false}, {150, 150, 150, 150}},
      {kVote, {false, false, false, true}, {0, 0, 0, 150}},
      {kTransferVisitor, {false, true, false, false}, {98, 98, 98, 98}},
      {kLeave, {false, false, true, false}, {231, 231, 204, 204}},
      {kShake, {true, true, false, false}, {61, 61, 61, 61}},
      {kClearScreen, {true, true, true, true}, {88, 88, 61, 61}},
      {kSendFile, {true, true, true, true}, {189, 189, 162, 162}},
      {kAddTo, {false, false, false, false}, {98, 98, 98, 98}},
      {kAddFriend, {false, false, false, false}, {150, 150, 0, 0}},
      {kRemoteAssist, {false, false, false, false}, {242, 242, 0, 0}},
      {kVideo, {false, false, false, false}, {98, 98, 98, 98}},
      {kBold, {false, false, false, false}, {160, 160, 160, 160}},
  };
  // The order must match the columns of shown and x in the table above, since k indexes all three.
  const ChatKind kinds[] = {ChatKind::OneToOne, ChatKind::Visitor, ChatKind::MultiPerson,
                            ChatKind::PublicGroup};
  for (int k = 0; k < 4; ++k) {
    const auto placed = ChatLayout::Layout(Opening(kinds[k]));
    for (const Case& c : cases) {
      const auto& element = placed.elements.at(c.id);
      EXPECT_EQ(element.visible, c.shown[k]) << "element " << c.id << " kind " << k;
      // The x of a hidden element is not checked, so those entries in the table, the zeros
      // included, say nothing about the layout.
      if (c.shown[k]) {
        EXPECT_EQ(element.rect.x(), c.x[k]) << "element " << c.id << " kind " << k;
      }
    }
  }
}

// Each block changes one condition that the kind alone does not settle. A stranger's window puts
// the add-friend button in the place of the participants button at 150, so the two must not be
// shown together.
TEST(ChatLayout, FriendStateProgramTitleAndVisitorTypeChangeTheButtons) {
  Input stranger = Opening(ChatKind::OneToOne);
  stranger.stranger = true;
  auto placed = ChatLayout::Layout(stranger);
  EXPECT_TRUE(placed.elements.at(kAddFriend).visible);
  EXPECT_FALSE(placed.elements.at(kParticipants).visible);
  EXPECT_TRUE(placed.elements.at(kVoice).visible);
  EXPECT_EQ(placed.elements.at(kAddFriend).rect.topLeft(), QPoint(150, 44));
  // In organisation mode the friend state changes nothing but hiding the friend button.
  stranger.organisationMode = true;
  placed = ChatLayout::Layout(stranger);
  EXPECT_FALSE(placed.elements.at(kAddFriend).visible);
  EXPECT_TRUE(placed.elements.at(kParticipants).visible);

  Input tindrel = Opening(ChatKind::MultiPerson);
  tindrel.tindrel = true;
  placed = ChatLayout::Layout(tindrel);
  EXPECT_FALSE(placed.elements.at(kVoice).visible);
  // With the voice button gone, the participants button moves up from 150 into its place at 98 and
  // leaves no hole in the row.
  EXPECT_EQ(placed.elements.at(kParticipants).rect.topLeft(), QPoint(98, 44));

  for (int type : {1, 2, 3, 4}) {
    Input visitor = Opening(ChatKind::Visitor);
    visitor.visitorType = type;
    EXPECT_EQ(ChatLayout::Layout(visitor).elements.at(kSendFile).visible, type >= 3) << type;
  }
  // The settings button needs its flag besides the kind. It stands at 202, one step of 52 after
  // the vote button at 150.
  Input group = Opening(ChatKind::PublicGroup);
  EXPECT_FALSE(ChatLayout::Layout(group).elements.at(kGroupSettings).visible);
  group.groupSettingsShown = true;
  EXPECT_EQ(ChatLayout::Layout(group).elements.at(kGroupSettings).rect, QRect(202, 44, 50, 40));
}

// No shown element of any kind of window lies over another one (the ring around the picture
// frames it on purpose).
TEST(ChatLayout, NoShownElementCoversAnother) {
  struct Case {
    const char* what;
    ChatKind kind;
    bool stranger, tindrel;
  } cases[] = {{"friend", ChatKind::OneToOne, false, false},
               {"stranger", ChatKind::OneToOne, true, false},
               {"stranger, Tindrel", ChatKind::OneToOne, true, true},
               {"visitor", ChatKind::Visitor, false, false},
               {"multi-person", ChatKind::MultiPerson, false, false},
               {"multi-person, Tindrel", ChatKind::MultiPerson, false, true},
               {"public group", ChatKind::PublicGroup, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input in = Opening(c.kind);
    in.stranger = c.stranger;
    in.tindrel = c.tindrel;
    // Set for all the cases so that the public group is tested with its fullest toolbar.
    in.groupSettingsShown = true;
    const auto placed = ChatLayout::Layout(in);
    for (const auto& [id, element] : placed.elements) {
      if (!element.visible || id == kPictureRing) continue;
      for (const auto& [other, shown] : placed.elements) {
        // Skipping ids up to the current one keeps an element from being compared with itself and
        // takes each pair once. Rectangles that merely touch, like the send and send-key buttons,
        // do not intersect and pass.
        if (other <= id || !shown.visible || other == kPictureRing) continue;
        EXPECT_FALSE(element.rect.intersects(shown.rect)) << "elements " << id << " and " << other;
      }
    }
  }
}

// The input is first raised to at least 80. If the client height less the input less 147 then
// falls under 100, the input becomes the client height less 247. This second rule may go below 80:
// at height 300, 300 - 120 - 147 = 33, so the result is 53.
TEST(ChatLayout, InputHeightFollowsTheClientHeight) {
  struct Case {
    int height, input, expected;
  } cases[] = {
      {300, 120, 53},  // 300 - 247
      {600, 50, 80},   // raised to 80
      {556, 120, 120}, {556, 300, 300},
      {400, 120, 120}, {350, 150, 103},  // 350 - 150 - 147 < 100: the rule of the small window wins
      {350, 60, 80},
  };
  for (const Case& c : cases) {
    Input in = Opening(ChatKind::OneToOne);
    in.client.setHeight(c.height);
    in.inputHeight = c.input;
    EXPECT_EQ(ChatLayout::Layout(in).inputHeight, c.expected) << c.height << " " << c.input;
  }
}

TEST(ChatLayout, CollapsedPanelNoticeStripAndFontBarMoveTheViews) {
  Input in = Opening(ChatKind::OneToOne);
  in.panelShown = false;
  in.rightLen = 0;
  auto placed = ChatLayout::Layout(in);
  // The view gains the panel's 190 and the 4 pixels beside it: 420 + 194 = 614.
  EXPECT_EQ(placed.view.width(), 639 - 25);
  EXPECT_EQ(placed.elements.at(kExpandBar).rect.x(), 639 - 13);
  EXPECT_EQ(placed.elements.at(kHistory).rect.x(), 639 - 118);
  EXPECT_TRUE(placed.panelFrame.isNull());

  in = Opening(ChatKind::OneToOne);
  in.noticeStrip = true;
  in.fontBar = true;
  in.viewBottomBar = true;
  placed = ChatLayout::Layout(in);
  EXPECT_EQ(placed.noticeStrip, QRect(7, 94, 424, 20));
  // The strip takes 20 pixels from the top of the view and the font bar 34 from its foot, so the
  // view ends at 326 instead of 360, while the input stays where it was.
  EXPECT_EQ(placed.view, QRect(10, 114, 420, 267 - 20 - 34));
  EXPECT_EQ(placed.viewLimitHeight, 52);
  // The frame around the view starts at 92 whatever the strip and covers the font bar band.
  EXPECT_EQ(placed.viewFrame, QRect(QPoint(5, 92), QPoint(431, 361)));
  EXPECT_EQ(placed.fontBand.height(), 34);
  EXPECT_EQ(placed.fontBand.bottom(), placed.viewFrame.bottom());
  // The combo box hangs from the input's height, not from the view: 556 - 120 - 104 = 332, the
  // same row as the bold button below.
  EXPECT_EQ(placed.faceCombo, QRect(9, 556 - 120 - 104, 98, 25));
  EXPECT_TRUE(placed.elements.at(kBold).visible);
  EXPECT_EQ(placed.elements.at(kBold).rect, QRect(160, 332, 25, 25));
}

// A negative width is replaced by the opening width of 190, by 190 + 185 = 375 with the history
// pane, or by 0 when the panel is hidden.
TEST(ChatLayout, NegativePanelWidthIsRepairedAndLogged) {
  struct Case {
    bool shown, history;
    int right, remembered;
    int lines;
  } cases[] = {{true, false, 190, 190, 2}, {true, true, 375, 190, 3}, {false, false, 0, 190, 2}};
  for (const Case& c : cases) {
    Input in = Opening(ChatKind::OneToOne);
    in.rightLen = -5;
    in.rememberedRight = 7;
    in.panelShown = c.shown;
    in.historyPane = c.history;
    const auto placed = ChatLayout::Layout(in);
    EXPECT_EQ(placed.rightLen, c.right);
    // A shown panel leaves the remembered width alone, even the odd 7 given here. A hidden one
    // resets it to 190, the width it will need when it is opened again.
    EXPECT_EQ(placed.rememberedRight, c.shown ? 7 : c.remembered);
    EXPECT_EQ(placed.log.size(), c.lines);
    EXPECT_EQ(placed.log.front(), QStringLiteral("chatframe nRightLen is less 0\r\n"));
  }
}

TEST(ChatLayout, LastClientSizeIsKeptOnlyForANormalWindow) {
  Input in = Opening(ChatKind::OneToOne);
  in.historyPane = true;
  in.client = {824, 556};
  // The history pane's 185 pixels are taken off before the size is kept, 824 - 185 = 639, so the
  // kept size is that of the window without the pane.
  EXPECT_EQ(ChatLayout::Layout(in).lastClientSize, QSize(639, 556));
  in.maximised = true;
  EXPECT_FALSE(ChatLayout::Layout(in).lastClientSize);
  // Cleared so that the next check depends on docking alone.
  in.maximised = false;
  in.docked = true;
  EXPECT_FALSE(ChatLayout::Layout(in).lastClientSize);
  // A default Input has no client area to divide, and the layout reports this through its empty
  // flag.
  EXPECT_TRUE(ChatLayout::Layout(Input{}).empty);
}

// When the client width less the panel is under 353, the panel shrinks to the width less 353: 500
// - 353 = 147. With the history pane the remembered width is 185 less than the current one, 347 -
// 185 = 162. A collapsed panel stays at 0, but its remembered width shrinks too, so that opening
// it again will fit.
TEST(ChatLayout, TheLeftPartKeeps353Pixels) {
  struct Case {
    int width, right, remembered;
    bool shown, history;
    bool relaid;
    int newRight, newRemembered;
  } cases[] = {
      {639, 190, 190, true, false, false, 190, 190},  // 449 left
      {543, 190, 190, true, false, false, 190, 190},  // exactly 353
      {500, 190, 190, true, false, true, 147, 147},  {500, 0, 190, false, false, true, 0, 147},
      {700, 375, 190, true, true, true, 347, 162},   {1200, 375, 190, true, true, false, 375, 190},
  };
  for (const Case& c : cases) {
    const auto fit = ChatLayout::FitRightPanel(c.width, c.right, c.remembered, c.shown, c.history);
    EXPECT_EQ(fit.relaid, c.relaid) << c.width;
    EXPECT_EQ(fit.rightLen, c.newRight) << c.width;
    EXPECT_EQ(fit.rememberedRight, c.newRemembered) << c.width;
  }
  EXPECT_EQ(ChatLayout::MinimumSize(false), QSize(639, 556));
  EXPECT_EQ(ChatLayout::MinimumSize(true), QSize(824, 556));
}

// The splitter positions are client coordinates, y for the horizontal one and x for the vertical
// one. The low limits are the view's top plus 160, 94 + 160 = 254, and the view's left plus 350,
// 10 + 350 = 360.
TEST(ChatLayout, SplittersStopAtTheirLimits) {
  Input in = Opening(ChatKind::OneToOne);
  auto placed = ChatLayout::Layout(in);
  auto range = ChatLayout::SplitterRange(in, placed, ChatLayout::kHorizontal);
  EXPECT_EQ(range.low, 254);
  EXPECT_EQ(range.high, 511 - 148);
  // Dropped at its lowest point the input keeps 148 - 33 + 3 pixels.
  EXPECT_EQ(ChatLayout::InputHeightAt(in, placed, range.high), 118);
  range = ChatLayout::SplitterRange(in, placed, ChatLayout::kVertical);
  EXPECT_EQ(range.low, 360);
  EXPECT_EQ(range.high, 639 - 190 + 2);
  const auto fit = ChatLayout::RightLenAt(in, 400);
  // The panel reaches from the drop point to the right edge plus 2: 639 - 400 + 2 = 241.
  EXPECT_EQ(fit.rightLen, 241);

  in.fontBar = true;
  in.noticeStrip = true;
  placed = ChatLayout::Layout(in);
  // The limit does not follow the strip: the view starts 20 lower, but 140 is added instead of
  // 160. Only the font bar moves it, up by its 34 pixels, to 220.
  EXPECT_EQ(ChatLayout::SplitterRange(in, placed, ChatLayout::kHorizontal).low, 114 + 140 - 34);
  // The font bar lies between the splitter and the input, so the input starts 33 + 34 = 67 below
  // the drop point, at 367, and its height is 147.
  EXPECT_EQ(ChatLayout::InputHeightAt(in, placed, 300), 511 - 367 + 3);

  Input visitor = Opening(ChatKind::Visitor);
  visitor.historyPane = true;
  visitor.client = {1200, 556};
  placed = ChatLayout::Layout(visitor);
  // The panel's least width is the visitor's 290 plus 185 for the history pane, 475, although
  // rightLen in the input is still 290.
  EXPECT_EQ(ChatLayout::SplitterRange(visitor, placed, ChatLayout::kVertical).high, 1200 - 475 + 2);
  EXPECT_EQ(ChatLayout::RightLenAt(visitor, 700).rememberedRight, 502 - 185);
}

// The vertical splitter is interrupted by the rows of the expand bar, 238 to 372, so x = 440 hits
// it at y = 100 and 500 but not at 300. The horizontal one starts at the view's left edge, 10,
// which is why x = 9 misses.
TEST(ChatLayout, SplitterHitTest) {
  const Input in = Opening(ChatKind::OneToOne);
  const auto placed = ChatLayout::Layout(in);
  struct Case {
    QPoint point;
    ChatLayout::Splitter splitter;
  } cases[] = {
      {{200, 362}, ChatLayout::kHorizontal},  // just below the view (bottom 360)
      {{200, 366}, ChatLayout::kNoSplitter}, {{9, 362}, ChatLayout::kNoSplitter},
      {{440, 100}, ChatLayout::kVertical},    // left of the panel (445), above the bar
      {{440, 300}, ChatLayout::kNoSplitter},  // beside the expand bar
      {{440, 500}, ChatLayout::kVertical},   {{446, 100}, ChatLayout::kNoSplitter},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChatLayout::HitSplitter(in, placed, c.point), c.splitter)
        << c.point.x() << "," << c.point.y();
  }
}

// The lists share the panel only when both have items: transfers above the separator, files from
// 338 down. Otherwise one takes the full height and the other gets width 0. With no items at all,
// the file list is the one that fills the panel.
TEST(ChatLayout, GroupFileListsShareThePanel) {
  struct Case {
    int files, transfers;
    QRect fileList, transferTree;
  } cases[] = {
      {0, 0, QRect(445, 122, 187, 428), QRect(445, 127, 0, 423)},
      {3, 0, QRect(445, 122, 187, 428), QRect(445, 127, 0, 423)},
      {0, 2, QRect(445, 338, 0, 211), QRect(445, 127, 187, 423)},
      {3, 2, QRect(445, 338, 187, 211), QRect(445, 127, 187, 204)},
  };
  for (const Case& c : cases) {
    Input in = Opening(ChatKind::MultiPerson);
    in.fileItems = c.files;
    in.transferItems = c.transfers;
    const auto placed = ChatLayout::Layout(in);
    EXPECT_EQ(placed.fileList, c.fileList) << c.files << " " << c.transfers;
    EXPECT_EQ(placed.transferTree, c.transferTree) << c.files << " " << c.transfers;
    EXPECT_EQ(placed.listSeparator, QRect(QPoint(444, 332), QPoint(633, 337)));
  }
  const auto single = ChatLayout::Layout(Opening(ChatKind::OneToOne));
  EXPECT_EQ(single.fileList, QRect(445, 122, 187, 428));
  EXPECT_EQ(single.userCard, QRect(445, 122, 187, 428));
  EXPECT_TRUE(ChatLayout::Layout(Opening(ChatKind::PublicGroup)).userCard.isNull());
}

TEST(ChatLayout, BackgroundPictureStretchesItsSecondColumnAndRow) {
  const QSize picture(709, 556);
  auto slices = ChatLayout::BackgroundSlices({600, 556}, picture);
  // Slices run row by row, left to right, so with three columns slices[4] is the middle one and
  // slices[8] the bottom right. The count is asserted because the lines after it index the vector.
  ASSERT_EQ(slices.size(), 6u);  // two columns; at 556 the stretched row covers one row
  // A client narrower than the picture keeps the first column and then the picture's right end:
  // 709 - 599 = 110.
  EXPECT_EQ(slices[1].source.x(), 110);
  EXPECT_EQ(slices[1].target, QRect(1, 0, 599, 554));
  slices = ChatLayout::BackgroundSlices({900, 700}, picture);
  ASSERT_EQ(slices.size(), 9u);
  // The stretched parts fill what the fixed ones leave: 900 - 1 - 707 = 192 columns and, in
  // slices[4], 700 - 554 - 1 = 145 rows.
  EXPECT_EQ(slices[1].target, QRect(1, 0, 192, 554));
  EXPECT_EQ(slices[2].target, QRect(193, 0, 707, 554));
  EXPECT_EQ(slices[4].target, QRect(1, 554, 192, 145));
  EXPECT_EQ(slices[8].target, QRect(193, 699, 707, 1));
  // The slices cover the client area exactly.
  int area = 0;
  for (const auto& s : slices)
    area += s.target.width() * s.target.height();
  EXPECT_EQ(area, 900 * 700);
}

// The status starts 103 pixels plus the title's width from the left, 103 + 60 = 163, and ends 20
// before the right edge. A long title cannot push its start beyond 130 before that end: 619 - 130
// = 489, and in the 300-pixel window 280 - 130 = 150.
TEST(ChatLayout, StatusFollowsTheTitle) {
  EXPECT_EQ(ChatLayout::StatusRect({639, 556}, 60), QRect(QPoint(163, 22), QPoint(619, 40)));
  EXPECT_EQ(ChatLayout::StatusRect({639, 556}, 900), QRect(QPoint(489, 22), QPoint(619, 40)));
  EXPECT_EQ(ChatLayout::StatusRect({300, 556}, 200), QRect(QPoint(150, 22), QPoint(280, 40)));
}

}  // namespace
