// The replies of a visitor window alone over a plain window: which conversations may still be
// answered (and the notice when a visitor may not), the transfer button following the visitor's
// session, and what a quick-reply choice does: a phrase into the input, a file refused with a
// prompt or a notice, a picture into the input, a choice without a record or of another kind
// nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <memory>
#include <vector>

#include "ChatConversation.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatFont.h"
#include "ChatInputBox.h"
#include "ChatVisitorReplies.h"
#include "ExControl.h"
#include "KnownPeople.h"
#include "PostedPayload.h"
#include "RecordingPrompts.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "Wnd.h"

namespace {

struct Line {
  QString text;
  COLORREF colour;
  int height;
};

class ChatVisitorRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_chat.SetPeer(kVisitor);
    m_chat.MarkVisitor(3);  // an app visitor, who may be sent files
    m_inputBox.Attach(m_input);
    m_transfer.m_nID = ChatElement::kTransferVisitor;
    m_window.resize(300, 200);
    m_window.show();
  }

  // Hands the part a quick-reply choice as the panel posts it.
  LRESULT Choose(WPARAM kind, std::unique_ptr<QuickReplyChoice> choice) {
    PostedPayload payload(std::move(choice));
    return m_replies.OnQuickReplyItem(kind, reinterpret_cast<LPARAM>(&payload));
  }
  static std::unique_ptr<QuickReplyChoice> File(std::int32_t type, const QString& name) {
    auto choice = std::make_unique<QuickReplyChoice>();
    choice->file.type = type;
    choice->file.fileid = 31;
    choice->file.filename = name;
    return choice;
  }
  QStringList LineTexts() const {
    QStringList texts;
    for (const Line& line : m_lines)
      texts << line.text;
    return texts;
  }

  KnownPeople m_people;  // the visitor is still in the conversation
  RecordingPrompts m_prompts{true};
  CWnd m_window;
  CRichEditCtrlEx m_view{&m_window};
  CRichEditCtrlEx m_input{&m_window};
  ChatInputBox m_inputBox;
  ChatFont m_font;
  CExControl m_transfer;
  bool m_transferMade = true;
  bool m_signedIn = true;
  bool m_inputMade = true;
  std::vector<Line> m_lines;
  QStringList m_bodies;
  ChatConversation m_chat{ChatKind::OneToOne, kAlice};
  ChatVisitorReplies m_replies{
      m_window, m_chat, m_inputBox,
      ChatVisitorReplies::WindowCalls{
          [this](const QString& text, COLORREF colour, int height) {
            m_lines.push_back({text, colour, height});
          },
          [this](const QString& body, const QString&) { m_bodies << body; },
          [this]() -> const ChatFont& { return m_font; },
          [this](int id) -> CExControl* {
            return m_transferMade && id == ChatElement::kTransferVisitor ? &m_transfer : nullptr;
          },
          [this] { return &m_view; }, [this] { return m_inputMade ? &m_input : nullptr; },
          [this] { return m_signedIn; }}};
};

TEST_F(ChatVisitorRepliesTest, OnlyAVisitorWhoLeftCannotBeAnswered) {
  EXPECT_TRUE(m_replies.Replyable());
  EXPECT_TRUE(m_lines.empty());

  // He left or was handed over: the notice, and the input takes the focus.
  m_people.Person(kVisitor).m_bVisitorReplied = 0;
  m_view.setFocus();
  EXPECT_FALSE(m_replies.Replyable());
  ASSERT_EQ(m_lines.size(), 1u);
  EXPECT_EQ(m_lines[0].text, QStringLiteral("访客已离线或者已被转移，不可回复！\r\n"));
  EXPECT_EQ(m_window.focusWidget(), &m_input);
  // Without an input the notice is all.
  m_inputMade = false;
  EXPECT_FALSE(m_replies.Replyable());
  EXPECT_EQ(m_lines.size(), 2u);

  // A conversation with a colleague is always answerable, whatever his record says.
  ChatConversation colleague(ChatKind::OneToOne, kAlice);
  colleague.SetPeer(kVisitor);
  ChatVisitorReplies other(m_window, colleague, m_inputBox, ChatVisitorReplies::WindowCalls{});
  EXPECT_TRUE(other.Replyable());
  EXPECT_EQ(other.Thumbnail(QStringLiteral("/any/picture.png")),
            QStringLiteral("/any/picture.png"));
}

TEST_F(ChatVisitorRepliesTest, TheTransferButtonFollowsTheSessionWhileItShows) {
  struct Case {
    const char* what;
    bool made;
    bool visible;
    bool enabledBefore;
    bool set;
    bool enabledAfter;
  };
  const Case cases[] = {
      {"shown, turned off", true, true, true, false, false},
      {"shown, turned on", true, true, false, true, true},
      {"shown, already on", true, true, true, true, true},
      {"hidden, left as it is", true, false, true, false, true},
      {"not made", false, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_transferMade = c.made;
    m_transfer.m_bVisible = c.visible;
    m_transfer.m_bEnabled = c.enabledBefore;
    m_replies.SetTools(c.set);
    EXPECT_EQ(m_transfer.m_bEnabled, c.enabledAfter);
  }
}

TEST_F(ChatVisitorRepliesTest, APhraseGoesIntoTheInputAndChoicesWithoutOneDoNothing) {
  auto phrase = std::make_unique<QuickReplyChoice>();
  phrase->phrase = QStringLiteral("您好，请问有什么可以帮您？");
  m_input.setPlainText(QStringLiteral("好的。"));
  m_input.moveCursor(QTextCursor::End);
  m_view.setFocus();
  EXPECT_EQ(Choose(kQuickReplyPhrase, std::move(phrase)), 0);
  EXPECT_EQ(m_input.toPlainText(), QStringLiteral("好的。您好，请问有什么可以帮您？"));
  EXPECT_EQ(m_window.focusWidget(), &m_input);

  // No record, a kind the panel does not send, or no input yet: nothing changes.
  EXPECT_EQ(m_replies.OnQuickReplyItem(kQuickReplyPhrase, 0), 0);
  auto other = std::make_unique<QuickReplyChoice>();
  other->phrase = QStringLiteral("x");
  EXPECT_EQ(Choose(3, std::move(other)), 0);
  m_inputMade = false;
  auto late = std::make_unique<QuickReplyChoice>();
  late->phrase = QStringLiteral("y");
  EXPECT_EQ(Choose(kQuickReplyPhrase, std::move(late)), 0);
  EXPECT_EQ(m_input.toPlainText(), QStringLiteral("好的。您好，请问有什么可以帮您？"));
  EXPECT_TRUE(m_lines.empty());
  EXPECT_TRUE(m_prompts.shown.isEmpty());
}

TEST_F(ChatVisitorRepliesTest, AFileIsRefusedSignedOutToAVisitorWhoLeftOrWhenItIsMissing) {
  SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/public/");
  ASSERT_TRUE(QDir().mkpath(folder));

  // Signed out: the notice alone, whatever the file.
  m_signedIn = false;
  EXPECT_EQ(Choose(kQuickReplyFile, File(0, QStringLiteral("price.pdf"))), 1);
  EXPECT_EQ(LineTexts(), QStringList{QStringLiteral("您还未登录！\r\n")});
  EXPECT_TRUE(m_prompts.shown.isEmpty());

  // A visitor who left: his notice alone.
  m_signedIn = true;
  m_lines.clear();
  m_people.Person(kVisitor).m_bVisitorReplied = 0;
  EXPECT_EQ(Choose(kQuickReplyFile, File(1, QStringLiteral("price.png"))), 1);
  EXPECT_EQ(LineTexts(), QStringList{QStringLiteral("访客已离线或者已被转移，不可回复！\r\n")});
  EXPECT_TRUE(m_prompts.shown.isEmpty());

  // Files that are not in the public folder are refused with a prompt; the view stays as it is.
  m_people.Person(kVisitor).m_bVisitorReplied = 1;
  m_lines.clear();
  EXPECT_EQ(Choose(kQuickReplyFile, File(1, QStringLiteral("price.png"))), 1);
  EXPECT_EQ(Choose(kQuickReplyFile, File(0, QStringLiteral("price.pdf"))), 1);
  // A kind of file the list does not hold is nothing.
  EXPECT_EQ(Choose(kQuickReplyFile, File(2, QStringLiteral("price.bin"))), 0);
  EXPECT_EQ(m_prompts.shown,
            (QStringList{QStringLiteral("图片不存在！"), QStringLiteral("文件不存在！")}));
  EXPECT_TRUE(m_lines.empty());
  EXPECT_TRUE(m_bodies.isEmpty());
  EXPECT_TRUE(m_inputBox.OutgoingPictures().empty());

  // A picture that is there goes into the input as the public file it is.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(folder + QStringLiteral("31"), "PNG"));
  EXPECT_EQ(Choose(kQuickReplyFile, File(1, QStringLiteral("price.png"))), 0);
  ASSERT_EQ(m_inputBox.OutgoingPictures().size(), 1u);
  const OutgoingPicture& entry = m_inputBox.OutgoingPictures().begin()->second;
  EXPECT_EQ(entry.kind, 3);
  EXPECT_EQ(entry.fileId, 31);
  EXPECT_EQ(entry.fileName, QStringLiteral("price.png"));
  EXPECT_EQ(entry.path, folder + QStringLiteral("31"));
  EXPECT_EQ(m_prompts.shown.size(), 2);
}

}  // namespace
