// The installer's message box: its buttons per set, their answers, the keys, and its look.

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "InstallMsgBox.h"
#include "TestSupport.h"

namespace {

// Opens the installer's message box for a button set, drives it with QTest mouse and key events,
// and checks the answer it arrives at. Open() builds and creates a box that the test then owns,
// and Click() moves to the centre of an element, presses and releases there. The tests poll
// Answer() through WaitUntil, so an answer may arrive later than the event that caused it. The
// last test instead renders the box and samples its pixels.
void Click(QWidget* window, const CExControl& element) {
  const QPoint at = element.ClientRect().center();
  QTest::mouseMove(window, at);
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

std::unique_ptr<CInstallMsgBox> Open(int buttons, bool defaultFirst) {
  auto box =
      std::make_unique<CInstallMsgBox>(nullptr, QStringLiteral("确定要删除 Pelquardo 吗？"),
                                       QStringLiteral("Pelquardo 安装"), buttons, defaultFirst);
  box->Create();
  return box;
}

TEST(InstallMsgBox, ShowsTheButtonsOfEachSetAndAnswersByThem) {
  struct Button {
    int id;
    QString text;
    QRect rect;
    int answer;
  };
  struct Case {
    int buttons;
    bool defaultFirst;
    std::vector<Button> shown;
    int focused;
  };
  // Positions count back from the 360-pixel width: the last button ends 20 pixels before the right
  // edge and neighbours are 10 apart. In set 4, 360 - 65 = 295 plus a width of 45 gives 340, and
  // the button before it spans 240 to 285.
  const Case cases[] = {
      {0, false, {{1, "确定", QRect(360 - 85, 130, 65, 25), 1}}, 1},
      {1,
       false,
       {{1, "确定", QRect(360 - 160, 130, 65, 25), 1},
        {3, "取消", QRect(360 - 85, 130, 65, 25), 2}},
       3},
      {1,
       true,
       {{1, "确定", QRect(360 - 160, 130, 65, 25), 1},
        {3, "取消", QRect(360 - 85, 130, 65, 25), 2}},
       1},
      {4,
       true,
       {{1, "是", QRect(360 - 120, 130, 45, 25), 6}, {2, "否", QRect(360 - 65, 130, 45, 25), 7}},
       1},
      {4,
       false,
       {{1, "是", QRect(360 - 120, 130, 45, 25), 6}, {2, "否", QRect(360 - 65, 130, 45, 25), 7}},
       2},
  };
  for (const Case& c : cases) {
    for (const Button& expected : c.shown) {
      // A click answers the box, so each expected button gets a newly opened one.
      auto box = Open(c.buttons, c.defaultFirst);
      int visible = 0;
      for (int id = 1; id <= 3; ++id) {
        visible += box->Button(id).m_bVisible ? 1 : 0;
      }
      EXPECT_EQ(visible, static_cast<int>(c.shown.size())) << c.buttons;
      EXPECT_EQ(box->Button(expected.id).m_strText, expected.text);
      EXPECT_EQ(box->Button(expected.id).ClientRect(), expected.rect)
          << c.buttons << " " << expected.id;
      EXPECT_TRUE(box->Button(c.focused).m_bFocusMark) << c.buttons << " " << c.defaultFirst;
      Click(box.get(), box->Button(expected.id));
      EXPECT_TRUE(WaitUntil([&] { return box->Answer() == expected.answer; }))
          << c.buttons << " " << expected.id;
    }
  }
}

TEST(InstallMsgBox, EnterActsAsTheFirstButtonAndEscapeOrTheCloseBoxCancels) {
  struct Case {
    int buttons;
    int key;  // 0: a click on the close box
    int answer;
  };
  const Case cases[] = {
      {4, Qt::Key_Return, 6},
      {1, Qt::Key_Return, 1},
      {4, Qt::Key_Escape, 2},
      {0, Qt::Key_Escape, 2},
      {4, 0, 2},
  };
  for (const Case& c : cases) {
    // With defaultFirst false, set 4 puts the focus mark on button 2, whose answer is 7; the Enter
    // case still expects 6, the answer of button 1.
    auto box = Open(c.buttons, false);
    if (c.key == 0) {
      Click(box.get(), box->Button(CInstallMsgBox::kClose));
    } else {
      QTest::keyClick(box.get(), static_cast<Qt::Key>(c.key));
    }
    EXPECT_TRUE(WaitUntil([&] { return box->Answer() == c.answer; })) << c.buttons << " " << c.key;
  }
}

TEST(InstallMsgBox, DrawsItsBandTextAndButtons) {
  auto box = Open(4, true);
  const QImage image = box->grab().toImage();
  EXPECT_EQ(image.size(), QSize(360, 170));
  EXPECT_EQ(image.pixelColor(5, 20), QColor(0x1A, 0x4F, 0x96));         // the caption band
  EXPECT_EQ(image.pixelColor(20, 170 - 20), QColor(0xED, 0xED, 0xED));  // the button band
  bool textDrawn = false;
  // Glyph shapes depend on the font, so one dark pixel within the message area is enough, and both
  // loops stop at the first.
  for (int x = 30; x < 330 && !textDrawn; ++x) {
    for (int y = 52; y < 110 && !textDrawn; ++y) {
      textDrawn = image.pixelColor(x, y).lightness() < 128;
    }
  }
  EXPECT_TRUE(textDrawn);
  const QString folder =
      qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(image.save(folder + QStringLiteral("/installer-msgbox.png")));
}

}  // namespace
