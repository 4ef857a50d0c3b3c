// The visitor's typing strip alone over a view of its own: each notice shows the strip and
// lays the window out, a blank one hides it once.

#include <gtest/gtest.h>

#include "ChatVisitorTyping.h"
#include "GeneratedSkin.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"

namespace {

class ChatVisitorTypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_view.setReadOnly(true);
    m_view.resize(300, 200);
    m_view.show();
    m_typing.Attach(m_view);
  }

  GeneratedSkin m_skin;
  CRichEditCtrlEx m_view;
  int m_layouts = 0;
  // The window's layout: the strip takes the bottom 52 pixels of the view's place.
  ChatVisitorTyping m_typing{[this] {
    ++m_layouts;
    m_view.resize(300, m_typing.Shown() ? 148 : 200);
  }};
};

TEST_F(ChatVisitorTypingTest, EachNoticeShowsTheStripAndABlankOneHidesItOnce) {
  m_typing.Show(QStringLiteral("请问"));
  EXPECT_TRUE(m_typing.Shown());
  EXPECT_EQ(m_layouts, 1);
  EXPECT_EQ(m_view.height(), 148);
  EXPECT_TRUE(m_view.m_inputTipShown);
  m_typing.Show(QStringLiteral("请问这个怎么卖"));
  EXPECT_EQ(m_layouts, 2);
  for (const QString& blank : {QStringLiteral("   "), QString()}) {
    m_typing.Show(blank);
    EXPECT_FALSE(m_typing.Shown());
  }
  EXPECT_EQ(m_layouts, 3);
  EXPECT_EQ(m_view.height(), 200);
  EXPECT_FALSE(m_view.m_inputTipShown);
}

}  // namespace
