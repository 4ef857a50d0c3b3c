// The main panel's texts and choices without a window: the login-places indicator, the names
// and versions of the signed-in terminals, who a new conversation is with, and the counters
// under the tabs.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "LoginManageTexts.h"
#include "LoginNoticeTexts.h"
#include "PaneCounters.h"
#include "PickedPartners.h"
#include "SharedFonts.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "WcagContrast.h"

namespace {

// The client-version table for one test, emptied afterwards.
class VersionTable {
 public:
  // The table is shared by the whole process, so a test keeps this object alive for as long as it
  // looks versions up.
  explicit VersionTable(std::vector<ClientVersionRecord> records) {
    SignInValues::SetVersionTable(std::move(records));
  }
  ~VersionTable() { SignInValues::SetVersionTable({}); }
};

// The version key travels in the record's address field; left at 0 it matches no row of the tables
// used here.
LoginTerminalRecord Terminal(std::int32_t kind, std::int32_t state, std::uint32_t versionKey = 0) {
  LoginTerminalRecord record;
  record.terminalKind = kind;
  record.state = state;
  record.address = versionKey;
  return record;
}

TEST(MainPanelTextsTest, ClientVersionsAreLookedUpByKeyAndKindAndCutToTwoParts) {
  // Rows start with kind and key, while the lookup takes key and kind. Kind 4 with key 7 is there
  // twice, and the first row wins: "3.1.9" is cut to "3.1", and "9.9.9" is never returned.
  const VersionTable table(
      {{4, 7, 0, "3.1.9"}, {4, 8, 0, "5"}, {2, 7, 0, "2.0.1"}, {4, 7, 0, "9.9.9"}});
  struct Case {
    std::uint32_t key;
    std::int32_t kind;
    const char* version;
  };
  // "5" has a single part and stays whole. Key 7 with kind 6 and key 9 with kind 4 each match a
  // row in one half only, which gives an empty text.
  const Case cases[] = {{7, 4, "3.1"}, {8, 4, "5"}, {7, 2, "2.0"}, {7, 6, ""}, {9, 4, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(LookupClientVersion(c.key, c.kind), QString::fromLatin1(c.version))
        << c.key << " " << c.kind;
  }
}

TEST(MainPanelTextsTest, TerminalsAreNamedByTheirKind) {
  const VersionTable table({{3, 11, 0, "4.2.17"}, {5, 11, 0, "6.0.2"}, {7, 11, 0, "1.5"}});
  const QString title = QStringLiteral("Pelquardo");
  EXPECT_EQ(FormatTerminalName(Terminal(3, 1, 11), title), "手机Pelquardo 4.2(iPhone)");
  EXPECT_EQ(FormatTerminalName(Terminal(5, 1, 11), title), "手机Pelquardo 6.0(Android)");
  EXPECT_EQ(FormatTerminalName(Terminal(7, 1, 11), title), "手机Pelquardo 1.5(Windows Phone)");
  EXPECT_EQ(FormatTerminalName(Terminal(1, 1, 11), title), "PC Pelquardo");
  EXPECT_EQ(FormatTerminalName(Terminal(8, 1, 11), title), "PC Pelquardo");
}

TEST(MainPanelTextsTest, TheLoginPlacesCountThisComputerAndEveryOtherSignedInTerminal) {
  const QString title = QStringLiteral("Pelquardo");
  // State 0 means not signed in, so the middle record drops out: this computer and the two others
  // make 3. The tip names this computer first, then the others in the order given.
  const LoginPlacesIndicator three =
      BuildLoginPlacesIndicator({Terminal(4, 2), Terminal(1, 0), Terminal(1, 1)}, title);
  EXPECT_EQ(three.count, 3);
  EXPECT_EQ(three.caption, "3处登录");
  // No version is found for the phone, so nothing stands between the space and the bracket.
  EXPECT_EQ(three.tip.split("\r\n"),
            QStringList({"PC Pelquardo", "手机Pelquardo (Android)", "PC Pelquardo"}));
  const LoginPlacesIndicator alone = BuildLoginPlacesIndicator({Terminal(4, 0)}, title);
  EXPECT_EQ(alone.count, 1);
  EXPECT_EQ(alone.tip, "PC Pelquardo");
}

TEST(MainPanelTextsTest, ANewConversationIsWithThePickedOthersInOrderOnceEach) {
  struct Case {
    std::vector<std::int32_t> picked;
    std::vector<std::int32_t> partners;
  };
  // 1001 is the own id and is dropped. In the last case 7 and 5 are kept at their first place and
  // their repeats skipped, so the result is {7, 5}, not sorted.
  const Case cases[] = {
      {{1001}, {}},
      {{}, {}},
      {{1001, 5}, {5}},
      {{7, 1001, 5, 7, 5}, {7, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickedPartners(c.picked, 1001), c.partners) << c.picked.size();
}

TEST(MainPanelTextsTest, TheCountersDrawForTheirTabOnly) {
  CreateSharedFonts();
  // Each call paints on a fresh white image, so ink found in it comes from that one state. The
  // shared fonts must exist before this runs.
  const auto draw = [](const PaneCounterState& state, QRect* area = nullptr) {
    QImage image(309, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(SharedFont(4));
    const QRect drawn = DrawPaneCounters(painter, 309, state);
    if (area) *area = drawn;
    return image;
  };
  // The counters' row spans x 10 to 298 and y 205 to 221.
  const QRect row(10, 205, 289, 17);
  const QColor grey(102, 102, 102);
  // Friends: the count at the right in grey, legible at 4.5:1.
  QImage image = draw({1, 1, 42, std::nullopt});
  EXPECT_TRUE(HasInk(image, QRect(200, 205, 99, 17), grey));
  EXPECT_GE(MeasureText(image, QRect(200, 205, 99, 17)).Contrast(), 4.5);
  EXPECT_FALSE(HasInk(image, QRect(10, 205, 100, 17), grey));
  // The organisation view, or no friends pane: nothing.
  EXPECT_FALSE(HasInk(draw({1, 0, 42, std::nullopt}), row, grey));
  // A missing count draws nothing, even with the friends view chosen.
  EXPECT_FALSE(HasInk(draw({1, 1, std::nullopt, std::nullopt}), row, grey));
  // Waiting visitors: the number in red, the area returned for the mouse.
  QRect area;
  image = draw({5, 0, 42, 17}, &area);
  EXPECT_TRUE(HasInk(image, row, QColor(255, 0, 0)));
  EXPECT_TRUE(HasInk(image, row, grey));
  // QRect's right edge is inclusive: 10 + 289 - 1 = 298. With the left edge below 249 the area is
  // at least 50 pixels wide.
  EXPECT_EQ(area.right(), 298);
  EXPECT_EQ(area.top(), 205);
  EXPECT_LT(area.left(), 309 - 60);
  // The area still holds the last rectangle, so the call has to overwrite it with an empty one.
  draw({3, 0, 42, 17}, &area);
  EXPECT_TRUE(area.isEmpty());
}

}  // namespace
