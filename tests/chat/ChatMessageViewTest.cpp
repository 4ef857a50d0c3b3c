// The message view's host alone over a view of its own: each line and body in a paragraph of
// its own without empty lines from its line breaks, the view following the end only while the
// user has not scrolled up, and the "不再提醒" links turned grey together.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ChatMessageView.h"
#include "GeneratedSkin.h"
#include "RichContentTip.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "TextColours.h"

namespace {

const QString kStyle = QStringLiteral("0,0,0,0,200,0,宋体");

class ChatMessageViewTest : public ::testing::Test {
 protected:
  // The view is small so that a few dozen lines overflow it, and shown so that it has a real
  // layout and scroll range. The host must be attached before any test writes through it.
  void SetUp() override {
    m_view.setReadOnly(true);
    m_view.resize(300, 120);
    m_view.show();
    m_host.Attach(m_view);
  }
  // An empty paragraph appears as an empty string in the list, so a line break left over from a
  // write would show up here.
  QStringList Lines() const { return m_view.document()->toPlainText().split(u'\n'); }
  // Forty lines are far more than 120 pixels can hold. Events are processed so that the scroll
  // bar's range is up to date before a test reads it.
  void FillPastTheView() {
    for (int i = 0; i < 40; ++i)
      m_host.AppendLine(QStringLiteral("line %1").arg(i), RGB(0, 0, 0), 200);
    ProcessEvents();
  }

  // Members are destroyed in reverse order: the host goes before the view it is attached to, and
  // the skin outlasts both.
  GeneratedSkin m_skin;
  CRichEditCtrlEx m_view;
  ChatMessageView m_host;
};

TEST_F(ChatMessageViewTest, EachWriteTakesAParagraphOfItsOwnWithoutTrailingBreaks) {
  // The writes end in "\r\n", a doubled "\r\n", a bare "\n" and no break at all. They run in
  // sequence on one document, so each also checks what the one before left behind.
  const std::function<void(ChatMessageView&)> writes[] = {
      [](ChatMessageView& host) { host.AppendLine(QStringLiteral("one\r\ntwo\r\n"), 0, 200); },
      [](ChatMessageView& host) {
        host.AppendStoredBody(QStringLiteral("stored\r\n\r\n"), kStyle);
      },
      [](ChatMessageView& host) { host.AppendOwnBody(QStringLiteral("own\n"), {}, kStyle); },
      [](ChatMessageView& host) { host.AppendLine(QStringLiteral("last"), 0, 200); },
  };
  for (const auto& write : writes)
    write(m_host);
  EXPECT_EQ(Lines(),
            (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("stored"),
                         QStringLiteral("own"), QStringLiteral("last")}));
  // A notice line takes its colour and height (twips).
  m_host.AppendLine(QStringLiteral("red"), RGB(255, 0, 0), 240);
  QTextCursor last(m_view.document());
  last.movePosition(QTextCursor::End);
  EXPECT_EQ(last.charFormat().foreground().color(), QColor(255, 0, 0));
  // A point is 20 twips, so 240 twips make 12 points.
  EXPECT_EQ(last.charFormat().fontPointSize(), 12.0);

  // A paragraph after a centred one starts on the left.
  QTextCursor centred(m_view.document());
  // A new block takes over the format of the block it follows unless given its own, so centring
  // the last paragraph would carry over to the next line if the host did not reset it.
  centred.movePosition(QTextCursor::End);
  QTextBlockFormat format = centred.blockFormat();
  format.setAlignment(Qt::AlignHCenter);
  centred.setBlockFormat(format);
  m_host.AppendLine(QStringLiteral("left"), 0, 200);
  EXPECT_EQ(m_view.document()->lastBlock().blockFormat().alignment(), Qt::AlignLeft);

  m_host.Clear();
  EXPECT_TRUE(m_view.document()->isEmpty());
}

TEST_F(ChatMessageViewTest, TheViewFollowsTheEndUnlessTheUserScrolledUp) {
  FillPastTheView();
  QScrollBar* bar = m_view.verticalScrollBar();
  // Without a scroll range, the end and the top are the same position and the checks below would
  // prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  const std::function<void()> writes[] = {
      [&] { m_host.AppendLine(QStringLiteral("more"), 0, 200); },
      [&] { m_host.AppendNotRemind(QStringLiteral("away"), kStyle); },
  };
  for (const auto& write : writes) {
    bar->setValue(bar->maximum());
    const int before = bar->maximum();
    write();
    ProcessEvents();
    // The range must have grown; otherwise standing at the maximum would not show that the view
    // moved along.
    EXPECT_GT(bar->maximum(), before);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(10);
    write();
    ProcessEvents();
    EXPECT_EQ(bar->value(), 10);
  }
  // The new-message strip shows only while the user has scrolled up.
  m_view.EnsureNewMessageStrip();
  ASSERT_NE(m_view.m_newMessageStrip, nullptr);
  bar->setValue(bar->maximum());
  m_host.ShowNewMessageTip(5, QStringLiteral("hello"));
  EXPECT_FALSE(m_view.m_newMessageStrip->m_bShown);
  bar->setValue(10);
  // The same call as before with only the scroll position changed, so that alone decides whether
  // the strip shows.
  m_host.ShowNewMessageTip(5, QStringLiteral("hello"));
  EXPECT_TRUE(m_view.m_newMessageStrip->m_bShown);
}

TEST_F(ChatMessageViewTest, EveryNotRemindLinkTurnsGreyAndTheViewStays) {
  FillPastTheView();
  m_host.AppendNotRemind(QStringLiteral("first"), kStyle);
  m_host.AppendLine(QStringLiteral("between"), 0, 200);
  m_host.AppendNotRemind(QStringLiteral("second"), kStyle);
  ProcessEvents();
  QScrollBar* bar = m_view.verticalScrollBar();
  // Halfway is neither end: a jump to the top or to the bottom would both change the value.
  bar->setValue(bar->maximum() / 2);
  const int kept = bar->value();
  // Matches whole fragments, which are runs of one format, so a link is found only while its
  // format differs from the text beside it. The formats are copies, so the list has to be fetched
  // again after the links change.
  const auto links = [&] {
    std::vector<QTextCharFormat> formats;
    for (QTextBlock block = m_view.document()->begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().text() == u"不再提醒") formats.push_back(it.fragment().charFormat());
    return formats;
  };
  ASSERT_EQ(links().size(), 2u);
  for (const QTextCharFormat& format : links())
    EXPECT_TRUE(format.isAnchor());
  m_host.DisableNotRemindLinks();
  // Still two: the links lose their anchor, but their text stays in the document.
  ASSERT_EQ(links().size(), 2u);
  for (const QTextCharFormat& format : links()) {
    EXPECT_FALSE(format.isAnchor());
    EXPECT_EQ(format.foreground().color(), ColorFromRef(kSecondaryTextColor));
  }
  EXPECT_EQ(bar->value(), kept);
}

}  // namespace
