// The tip band alone over a plain window whose layout places the band only while it is open:
// the band opens before the tip is placed (so the tip takes the band's place, not an empty
// one), one tip serves every text, and the tip's hiding closes the band with a new layout.

#include <gtest/gtest.h>

#include <QRect>

#include "ChatTipBand.h"
#include "NoSharkDlg.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

class ChatTipBandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.resize(400, 300);
    m_window.show();
  }

  CWnd m_window;
  int m_layouts = 0;
  QRect m_placed;  // the band's place as the last layout left it
  ChatTipBand m_band{m_window,
                     [this] {
                       ++m_layouts;
                       m_placed =
                           m_band.Open() ? QRect(7, 30, 380, CNoSharkDlg::kBandHeight) : QRect();
                     },
                     [this] { return m_placed; }};
};

TEST_F(ChatTipBandTest, TheBandOpensForEachTipAndClosesWhenTheTipHides) {
  EXPECT_EQ(m_band.Tip(), nullptr);
  EXPECT_FALSE(m_band.Open());
  const QString first = QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。");
  const QString second = QStringLiteral("语音设置暂不可用。");

  m_band.Show(first);
  CNoSharkDlg* tip = m_band.Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->parentWidget(), &m_window);
  EXPECT_TRUE(m_band.Open());
  EXPECT_EQ(m_layouts, 1);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->geometry(), QRect(7, 30, 380, CNoSharkDlg::kBandHeight));
  EXPECT_EQ(tip->TipText(), first);

  // A second text while the first shows: the same tip takes it.
  m_band.Show(second);
  EXPECT_EQ(m_band.Tip(), tip);
  EXPECT_EQ(tip->TipText(), second);
  EXPECT_EQ(m_layouts, 2);

  m_band.Hidden();
  EXPECT_FALSE(m_band.Open());
  EXPECT_EQ(m_layouts, 3);
  EXPECT_TRUE(m_placed.isNull());

  // Opened again after it closed, the band places the same tip again.
  m_band.Show(first);
  EXPECT_EQ(m_band.Tip(), tip);
  EXPECT_TRUE(m_band.Open());
  EXPECT_EQ(tip->geometry(), QRect(7, 30, 380, CNoSharkDlg::kBandHeight));
}

}  // namespace
