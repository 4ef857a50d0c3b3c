// Two clients through the stand-in service: alice (a raw session) sends bob a message with an
// emoticon code, a picture code and a web address; bob's client receives it and his message
// view shows the emoticon and the picture as items and the address as a link.

#include <gtest/gtest.h>

#include <QDir>
#include <QTextCursor>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "GifFixture.h"
#include "MessageText.h"
#include "RawSession.h"
#include "ReceivedMessage.h"
#include "RecvThread.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void AppendU32(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  StoreU32BE(bytes.data() + bytes.size() - 4, value);
}

// A one-to-one chat body as a client builds it, without attached pictures.
Bytes ChatBody(std::uint32_t sender, std::uint32_t receiver, const std::string& text) {
  Bytes body;
  for (std::uint32_t value : {1u, sender, 1u, receiver, 0u, 80u})
    AppendU32(body, value);
  body.insert(body.end(), 80, 0);
  AppendU32(body, static_cast<std::uint32_t>(text.size()));
  body.insert(body.end(), text.begin(), text.end());
  AppendU32(body, 0);
  return body;
}

class MessageViewChat : public UserFolderFixture {
 protected:
  QString FolderAccount() const override { return QStringLiteral("bob@demo.pelquardo"); }
};

TEST_F(MessageViewChat, AMessageFromAliceShowsItsItemsInBobsView) {
  m_main->window().AcceptRecord(kMsgReceivedMessage);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread, FolderAccount()));
  RawSession alice(m_service->LoginPort(), kDemoAccount);
  ASSERT_TRUE(alice.SignedIn());

  // The picture alice's message names, as the attachment download leaves it in recvpic.
  const QString received = SessionPaths::UserFolder() + QStringLiteral("/recvpic/1001_12");
  QDir().mkpath(SessionPaths::UserFolder() + QStringLiteral("/recvpic"));
  ASSERT_TRUE(WriteFileBytes(received, MakePng(QSize(64, 48), QColor(220, 30, 30))));

  const std::string text = "早 [/:微笑] [\\INSPICID:12] https://example.com/p";
  alice.Send(CMDG_CHAT, ChatBody(1001, 1002, text));
  const auto message = m_main->window().WaitFor(kMsgReceivedMessage);
  ASSERT_TRUE(message);
  const auto record = std::any_cast<ReceivedMessage>(message->payload);
  EXPECT_EQ(record.content, QString::fromStdString(text));

  // What the conversation window does with a received body: picture codes become display
  // tags of the sender's pictures in recvpic, the system emoticons are known by their codes.
  KnownCodes known;
  QStringList codes;
  QStringList files;
  LoadEmoticonTable(codes, files, AppPaths::ProgramPath(QStringLiteral("kivtpl")),
                    AppPaths::ProgramPath(QStringLiteral("skin/emoticons/small")) + u'/');
  for (qsizetype i = 0; i < codes.size(); ++i)
    known.pictures.emplace_back(codes[i], files[i]);
  known.displayTags = true;
  known.userFolder = SessionPaths::UserFolder();
  const QString body = ConvertInsPicTags(SessionPaths::UserFolder() + QStringLiteral("/recvpic"),
                                         record.content, record.sender.toInt());
  CRichEditCtrlEx view;
  view.resize(420, 160);
  view.show();
  view.AppendMessageBody(body, known);

  QStringList shown;
  for (const auto& [position, id] : view.EmbeddedObjects())
    shown << view.m_items[id].path;
  const QStringList expected{AppPaths::ProgramPath(QStringLiteral("skin/emoticons/small/e01.png")),
                             received};
  EXPECT_EQ(shown.join(u'|').toStdString(), expected.join(u'|').toStdString());
  QTextCursor link(view.document());
  link.setPosition(view.document()->characterCount() - 2);
  EXPECT_TRUE(link.charFormat().isAnchor());
  EXPECT_EQ(link.charFormat().anchorHref(), QStringLiteral("https://example.com/p"));
  const QImage shot = view.grab().toImage();
  const QString screenshots =
      qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/screenshots");
  QDir().mkpath(screenshots);
  shot.save(screenshots + QStringLiteral("/messageview-two-clients.png"));
  int red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      red += shot.pixelColor(x, y) == QColor(220, 30, 30);
  EXPECT_GE(red, 64 * 48 * 9 / 10);
}

}  // namespace
