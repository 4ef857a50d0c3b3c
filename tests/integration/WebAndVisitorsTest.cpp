// The in-process client against the stand-in service's web interfaces (web-mail link,
// organisation name, pictures over HTTP) and its visitor desk.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "HttpAvatarThread.h"
#include "HttpHelpers.h"
#include "LoginWeb.h"
#include "OrgLogo.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RawSession.h"
#include "ReceivedMessage.h"
#include "RecvThread.h"
#include "SessionPaths.h"
#include "ShellOpener.h"
#include "TransferRequests.h"
#include "UserFolderFixture.h"
#include "VisitorMessagePoster.h"
#include "VisitorMessages.h"
#include "VisitorRecords.h"
#include "VisitorRequests.h"

namespace {

// Records the links handed to the desktop (from the HTTP worker thread) instead of opening them.
class LinkRecorder : public ShellOpener {
 public:
  // Installed for exactly its own lifetime: the destructor puts null back, so no pointer to a dead
  // recorder stays behind.
  LinkRecorder() { Install(this); }
  ~LinkRecorder() override { Install(nullptr); }
  bool OpenUrl(const QUrl& url) override {
    // The worker thread appends here while the test thread polls Links(), so both take the lock.
    std::lock_guard lock(m_mutex);
    m_links.push_back(url.toString());
    return true;
  }
  // Returns a copy made under the lock, so a caller can index it while further links arrive.
  std::vector<QString> Links() const {
    std::lock_guard lock(m_mutex);
    return m_links;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<QString> m_links;
};

// Reads four bytes in the machine's own order, as the packets handed to the main window carry
// them; the raw session's bodies are read with LoadU32BE instead. The copy through memcpy allows
// any alignment, and the caller makes sure that at + 4 lies within bytes.
std::uint32_t HostU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Points the client's web settings at the local service and teaches the recording window to unpack
// the visitor messages. The organisation name is static state, so it is emptied again after each
// test.
class WebAndVisitors : public UserFolderFixture {
 protected:
  void SetUp() override {
    // The base goes first: the service's port and the main window are used below.
    UserFolderFixture::SetUp();
    const QString file = ServerSettingsFile();
    for (const char* key : {"WebMailHost", "ProductMailHost", "OrgApiHost"}) {
      ProfileIni::WriteString(file, QStringLiteral("web"), QString::fromLatin1(key),
                              QStringLiteral("127.0.0.1"));
    }
    ProfileIni::WriteString(file, QStringLiteral("web"), QStringLiteral("WebPort"),
                            QString::number(m_service->HttpPort()));
    auto& window = m_main->window();
    // Only wParam, the id given with the picture request, is kept; the picture test compares these
    // ids.
    window.Accept(kMsgVisitorAvatar, [](RecordedMessage& r, WPARAM w, LPARAM) { r.value = w; });
    window.AcceptRecord(kMsgVisitorDetails);
    window.AcceptRecord(kMsgVisitorTyping);
    // The record behind lParam is taken out on arrival and only its content stays, as the recorded
    // text.
    window.Accept(kMsgVisitorStoredMessage, [](RecordedMessage& r, WPARAM, LPARAM l) {
      r.text = kMsgVisitorStoredMessage.Take(l)->content;
    });
  }
  void TearDown() override {
    COrgLogo::SetOrgName(QString());
    UserFolderFixture::TearDown();
  }
  // The path must bring its own leading slash, as in "/visitors/v7.png".
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_service->HttpPort()) + path;
  }
};

}  // namespace

TEST_F(WebAndVisitors, TheWebMailLinkSignsInOnceWithTheRightCodes) {
  const QString account = QString::fromLatin1(kDemoAccount);
  const QString digest = PasswordDigest(QString::fromLatin1(kDemoPassword));
  // A digest of the wrong password is turned down, so the "ok" that follows shows that the
  // client's digest is the one the service expects.
  EXPECT_EQ(
      Hook("webmail credential alice@demo.pelquardo " + PasswordDigest("wrong").toStdString()),
      "error wrong account or credential");
  ASSERT_EQ(Hook("webmail credential alice@demo.pelquardo " + digest.toStdString()), "ok");

  // Must be installed before OpenWebMail, whose link comes later from another thread.
  LinkRecorder links;
  CLoginWeb::OpenWebMail(account, digest);
  ASSERT_TRUE(WaitUntil([&] { return links.Links().size() == 1; }, 10000));
  const QString link = links.Links()[0];
  // Only the start is compared, because the link goes on after the pcode with parts that differ
  // from call to call.
  EXPECT_TRUE(
      link.startsWith(QString::fromStdString(Url("/webmail/site/loginVantorix/username/"
                                                 "alice@demo.pelquardo/pcode/") +
                                             CLoginWeb::MakePcode(account, digest).toStdString())))
      << link.toStdString();
  QByteArray page;
  ASSERT_TRUE(HttpGetBody(link, page));
  EXPECT_TRUE(page.contains("signed in alice@demo.pelquardo"));
  // The same link a second time: the first fetch has used it up.
  EXPECT_FALSE(HttpGetBody(link, page)) << "the key pair is used once";

  // A changed checksum, or a digest the mailbox does not know, is refused.
  CLoginWeb::OpenWebMail(account, digest);
  // The client builds a link for a wrong digest too; the refusal comes only when the link is
  // opened.
  CLoginWeb::OpenWebMail(account, PasswordDigest(QStringLiteral("guess")));
  // Three links: the one from the first sign-in and the two just asked for.
  ASSERT_TRUE(WaitUntil([&] { return links.Links().size() == 3; }, 10000));
  // The two calls run side by side: their links come in either order.
  const QString rightCode = QStringLiteral("/pcode/") + CLoginWeb::MakePcode(account, digest);
  QString tampered, guessed;
  // The pcode depends on the digest, so the link with the right code is the one to tamper with and
  // the other is the guess.
  for (const QString& link : {links.Links()[1], links.Links()[2]})
    (link.contains(rightCode) ? tampered : guessed) = link;
  // Had both links carried the same code, one string would still be empty, and the index size() -
  // 1 below would fall outside it.
  ASSERT_FALSE(tampered.isEmpty() || guessed.isEmpty());
  // The last character always changes: a final '0' becomes '1', and anything else becomes '0'.
  tampered[tampered.size() - 1] = tampered.endsWith(u'0') ? u'1' : u'0';
  EXPECT_FALSE(HttpGetBody(tampered, page));
  EXPECT_FALSE(HttpGetBody(guessed, page));
}

TEST_F(WebAndVisitors, TheOrganisationNameIsFetchedAndCached) {
  COrgLogo::SetHostChoice(0, 0);
  COrgLogo::SyncOrgLogo(QString::fromLatin1(kDemoAccount));
  // The fetch runs in the background; the name is read only after its notice has come.
  ASSERT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeOrgName, 10000));
  EXPECT_EQ(COrgLogo::OrgName(), QStringLiteral("Demo Organisation"));
  // Only the demo account was synced, so the name for carol, and for an empty account, comes from
  // what that fetch left behind.
  EXPECT_EQ(COrgLogo::LoadOrgName(QStringLiteral("carol@demo.pelquardo")),
            QStringLiteral("Demo Organisation"));
  EXPECT_EQ(COrgLogo::LoadOrgName(QString()), QStringLiteral("Demo Organisation"));

  // Through the organisation API host as well.
  COrgLogo::SetOrgName(QString());
  // Without this the notice of the first fetch would satisfy the wait below. With the name emptied
  // as well, only a second fetch can make the checks pass.
  m_main->window().Clear();
  COrgLogo::SetHostChoice(2, 0);
  COrgLogo::SyncOrgLogo(QStringLiteral("bob@demo.pelquardo"));
  EXPECT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeOrgName, 10000));
  EXPECT_EQ(COrgLogo::OrgName(), QStringLiteral("Demo Organisation"));
  // The host choice is static and would carry over into later tests. The checks since it was
  // changed are all EXPECTs, so this line is reached even when one fails.
  COrgLogo::SetHostChoice(0, 0);
}

TEST_F(WebAndVisitors, PicturesAreDownloadedOverHttpAndFailuresLeaveNoFile) {
  // 32 hex digits, so a body of 16 bytes; the downloaded file is compared with the decoded bytes.
  const std::string picture = "89504e470d0a1a0a0000000d49484452";
  ASSERT_EQ(Hook("web publish /visitors/v7.png image/png " + picture), "ok");
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/avatar");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString missing = folder + QStringLiteral("/avatar_10");
  // An older picture lies at the target, so the failed download has to remove it, not merely write
  // nothing.
  ASSERT_TRUE(WriteFileBytes(missing, "old picture"));
  {
    // The block ends the download thread before the files and the recorded ids are examined.
    CHttpAvatarThread avatars;
    avatars.AddRequest(30, QString::fromStdString(Url("/visitors/v7.png")),
                       folder + QStringLiteral("/avatar_30"));
    // One path that was never published and one address that is not HTTP: both must fail, yet each
    // still has to post its message.
    avatars.AddRequest(10, QString::fromStdString(Url("/visitors/none.png")), missing);
    avatars.AddRequest(20, QStringLiteral("file:///etc/passwd"),
                       folder + QStringLiteral("/avatar_20"));
    ASSERT_TRUE(WaitUntil([&] { return m_main->window().Count(kMsgVisitorAvatar) == 3; }, 10000));
  }
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/avatar_30")),
            QByteArray::fromHex(QByteArray::fromStdString(picture)));
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/avatar_20")));
  std::vector<std::int64_t> ids;
  for (const RecordedMessage& record : m_main->window().Messages()) {
    if (record.message == kMsgVisitorAvatar) ids.push_back(record.value);
  }
  // Requested as 30, 10, 20, but the order of completion is not part of the check, so the ids are
  // sorted first.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{10, 20, 30}));
}

TEST_F(WebAndVisitors, AVisitorConversationPagesThroughItsHistoryAndMovesOn) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  auto& window = m_main->window();

  const std::string avatar = Url("/visitors/w.png");
  // The hook answers with the new visitor's id, which the rest of the test uses on both the
  // client's and bob's side.
  const std::uint32_t visitor = HookNumber("visitor arrive alice@demo.pelquardo 1 Wang " + avatar);
  const auto details = window.WaitFor(kMsgVisitorDetails, std::nullopt, 10000);
  ASSERT_TRUE(details);
  const auto list = std::any_cast<VisitorInfoList>(details->payload);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(static_cast<std::uint32_t>(list[0].id), visitor);
  // std::get throws unless the details hold the Weixin alternative, so this checks the kind of
  // visitor as well as the address.
  EXPECT_EQ(std::get<VisitorWeixinInfo>(list[0].details).avatar_url,
            QString::fromStdString(avatar));
  const auto assigned = window.WaitFor(kMsgVisitorPacket, CMDG_VISITOR_SESSION_EVENT, 10000);
  ASSERT_TRUE(assigned);
  EXPECT_EQ(HostU32(assigned->bytes, 16), visitor);

  // 150 stored messages make a full page of 100 and a last one of 50, the two sizes the loop
  // expects.
  ASSERT_EQ(HookNumber("visitor history " + std::to_string(visitor) + " 150"), 150u);
  RequestVisitorMessages(0, visitor);
  // The main window's part: every page copy goes to the page routine, which asks for the next.
  for (const std::size_t expected : {100u, 50u}) {
    const auto page = window.WaitFor(kMsgVisitorPacket, CMDG_VISITOR_MESSAGES, 10000);
    ASSERT_TRUE(page) << "page of " << expected;
    // Cleared before the page is handled: handling it requests the next page, whose packet a later
    // Clear could throw away. It also starts the count of stored messages at zero for each page.
    window.Clear();
    OnVisitorMessages(page->bytes.data(), page->bytes.size());
    // The messages are posted from elsewhere, so the poster must finish before they are counted.
    CVisitorMessagePoster::Instance().WaitIdle();
    ASSERT_TRUE(WaitUntil([&] { return window.Count(kMsgVisitorStoredMessage) == expected; }));
  }
  EXPECT_FALSE(window.WaitFor(kMsgVisitorPacket, CMDG_VISITOR_MESSAGES, 300)) << "no page after the last";
  // The first page was cleared away, so the first message found is number 100 + 1: history runs
  // from old to new across pages.
  EXPECT_EQ(window.Find(kMsgVisitorStoredMessage)->text, QStringLiteral("message 101"));

  Hook("visitor typing " + std::to_string(visitor) + " 你好");
  const auto typing = window.WaitFor(kMsgVisitorTyping, std::nullopt, 10000);
  ASSERT_TRUE(typing);
  EXPECT_EQ(std::any_cast<VisitorTyping>(typing->payload).text, QStringLiteral("你好"));

  // A waiting visitor is counted.
  HookNumber("visitor wait");
  RequestPendingVisitors();
  const auto waiting = window.WaitFor(kMsgVisitorPacket, CMDG_PENDING_VISITORS, 10000);
  ASSERT_TRUE(waiting);
  // The count of waiting visitors is at offset 12; the one made by the hook gives 1.
  EXPECT_EQ(HostU32(waiting->bytes, 12), 1u);

  // Alice hands the visitor to bob: bob is told, and alice may no longer remark on it.
  TransferVisitor(1, 1002, visitor);
  const auto transferred = window.WaitFor(kMsgVisitorPacket, CMDG_VISITOR_TRANSFER_ANSWER, 10000);
  ASSERT_TRUE(transferred);
  // 0 at offset 16 means the transfer was accepted; the refused remark below has 1 in the same
  // place.
  EXPECT_EQ(HostU32(transferred->bytes, 16), 0u);
  const auto event = bob.Receive(CMDG_VISITOR_SESSION_EVENT, 10000);
  ASSERT_TRUE(event);
  // Bob sees the body as sent, in network byte order: the member handing over (1001) at 0, the
  // visitor at 4 and a 16-bit 1 at 10.
  EXPECT_EQ(LoadU32BE(event->Body()), 1001u);
  EXPECT_EQ(LoadU32BE(event->Body() + 4), visitor);
  EXPECT_EQ(LoadU16BE(event->Body() + 10), 1);
  EXPECT_TRUE(bob.Receive(CMDG_VISITOR_LIST, 10000));
  SendStreamBody(visitor, QStringLiteral("不再是我的"));
  const auto remark = window.WaitFor(kMsgVisitorPacket, CMDG_VISITOR_REMARK_ANSWER, 10000);
  ASSERT_TRUE(remark);
  EXPECT_EQ(HostU32(remark->bytes, 16), 1u);
  // The space after "remark=" shows that the value is empty: the refused text was not stored, and
  // 1002 is now the visitor's member.
  EXPECT_NE(Hook("visitor describe " + std::to_string(visitor)).find("staff=1002 remark= "),
            std::string::npos);
}

TEST_F(WebAndVisitors, AnOfflineFileReachesTheVisitorFromItsMemberOnly) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  const std::uint32_t visitor = HookNumber("visitor arrive alice@demo.pelquardo 2 Li");
  ASSERT_NE(visitor, 0u);

  // Bob is not the visitor's member: his file (even claiming to be alice) is not taken.
  std::vector<std::uint8_t> forged(1044, 0);
  // Each pair is an offset and its value: 1001 as the sender at 0, the visitor at 4 and 5 at 8;
  // the rest stays zero.
  for (const auto& [at, value] : {std::pair{0, 1001u}, std::pair{4, visitor}, std::pair{8, 5u}})
    StoreU32BE(forged.data() + at, value);
  bob.Send(CMDG_VISITOR_OFFLINE_FILE, forged);
  // The second try differs only in the sender, now bob's own number.
  StoreU32BE(forged.data(), 1002);
  bob.Send(CMDG_VISITOR_OFFLINE_FILE, forged);
  // A request with a known answer, sent after both files on the same connection: once it is
  // answered, the files have been dealt with and the empty list means refusal, not delay.
  bob.Send(CMDG_SIGNAL_REQUEST, {});
  ASSERT_TRUE(bob.Receive(CMDG_SIGNAL));
  EXPECT_EQ(Hook("visitor files " + std::to_string(visitor)), "ok");

  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("价目表.xls")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Gives the file a size of 300 bytes without writing any content.
  ASSERT_TRUE(file.resize(300));
  file.close();
  ASSERT_TRUE(SendFileInfo(file.fileName(), 1001, visitor, 6, 288));
  // The name as the client sends it (the base name, or the path that ends in it).
  std::string files;
  EXPECT_TRUE(WaitUntil(
      [&] {
        files = Hook("visitor files " + std::to_string(visitor));
        return files != "ok";
      },
      10000));
  // 6 is the number passed to SendFileInfo and 300 the size of the file on disk.
  EXPECT_TRUE(files.starts_with("ok 6:300:")) << files;
  EXPECT_TRUE(files.ends_with("价目表.xls")) << files;
  // The search starts at 3, just past "ok ", so a space found there would begin a second entry.
  EXPECT_EQ(files.find(' ', 3), std::string::npos) << files;  // one file
}
