// The in-process client (alice) and raw sessions (bob, alice's phone) against the stand-in
// service: each sees the other's presence change, a password change is answered both ways, and
// the account's phone is announced, listed and taken offline, and the organisation's mail
// domains are listed.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactRecords.h"
#include "ContactRequests.h"
#include "PasswordScramble.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "ServiceFixture.h"
#include "SignInValues.h"
#include "TerminalRecords.h"

namespace {

class PresenceWithService : public ServiceFixture {
 protected:
  // The next presence change the client posted for the contact.
  std::optional<std::uint32_t> PresenceOf(std::uint32_t contactId) {
    std::optional<std::uint32_t> presence;
    WaitUntil([&] {
      for (const RecordedMessage& m : m_main->window().Messages()) {
        if (m.message != kMsgPresenceChanged) continue;
        const auto& record = std::any_cast<const PresenceRecord&>(m.payload);
        if (record.contactId == contactId) presence = record.presence;
      }
      return presence.has_value();
    });
    m_main->window().Clear();
    return presence;
  }
};

std::vector<std::uint8_t> U32s(std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint8_t> bytes(8);
  StoreU32BE(bytes.data(), a);
  StoreU32BE(bytes.data() + 4, b);
  return bytes;
}

}  // namespace

TEST_F(PresenceWithService, BothSidesSeePresenceChanges) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  m_main->window().Clear();
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  EXPECT_EQ(PresenceOf(1002), 2u);

  bob.Send(CMDG_PRESENCE, U32s(1002, 1));
  EXPECT_EQ(PresenceOf(1002), 1u);

  SendPresence(1001, 1);
  auto seen = bob.Receive(CMDG_PRESENCE, 5000);
  ASSERT_TRUE(seen);
  EXPECT_EQ(LoadU32BE(seen->Body()), 1001u);
  EXPECT_EQ(LoadU32BE(seen->Body() + 4), 1u);

  bob.Logoff();
  EXPECT_EQ(PresenceOf(1002), 0u);
}

TEST_F(PresenceWithService, PasswordChangeIsAnswered) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const QByteArray scrambled = *ScrambleNewPassword(QStringLiteral("n3w-secret"));
  ChangePassword(PasswordDigest("n3w-secret"), PasswordDigest("not-mine"), scrambled);
  const auto refused = m_main->window().WaitFor(kMsgShowTip);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text, QStringLiteral("密码修改失败！"));
  EXPECT_FALSE(m_main->window().Find(kMsgForcedOffline));

  ChangePassword(PasswordDigest("n3w-secret"), PasswordDigest(kDemoPassword), scrambled);
  const auto changed = m_main->window().WaitFor(kMsgForcedOffline);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->text, QStringLiteral("密码修改成功，请重新登录！"));
  EXPECT_FALSE(RawSession(m_service->LoginPort(), kDemoAccount, kDemoPassword).SignedIn());
  EXPECT_TRUE(RawSession(m_service->LoginPort(), kDemoAccount, "n3w-secret").SignedIn());
}

TEST_F(PresenceWithService, TheServiceDecodesTheNewPasswordTheClientScrambled) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  // Each new password in turn; the phone checks which password signs in after each change.
  const QString passwords[] = {
      QStringLiteral("~!@#$%^&*()_+-={}|[]\\:\";'"),  // every kind of symbol, 25 characters
      QStringLiteral("密码Ab1!改"),                   // Chinese characters (two-byte-wide)
      QStringLiteral("Zz9~Zz9~Zz9~Zz9~Zz9~Zz9~Z"),    // the longest allowed
      QStringLiteral("`a.b-c_d%20e"),                 // what the url encoding keeps or folds
  };
  QString current = QString::fromLatin1(kDemoPassword);
  for (const QString& password : passwords) {
    const auto scrambled = ScrambleNewPassword(password);
    ASSERT_TRUE(scrambled) << password.toStdString();
    m_main->window().Clear();
    ChangePassword(PasswordDigest(password), PasswordDigest(current), *scrambled);
    ASSERT_TRUE(m_main->window().WaitFor(kMsgForcedOffline)) << password.toStdString();
    EXPECT_FALSE(m_main->window().Find(kMsgShowTip)) << password.toStdString();
    const auto signsIn = [this](const QString& p) {
      return RawSession(m_service->LoginPort(), kDemoAccount, p.toStdString(),
                        RawSession::Terminal::kPhone)
          .SignedIn();
    };
    EXPECT_TRUE(signsIn(password)) << password.toStdString();
    EXPECT_FALSE(signsIn(current)) << password.toStdString();
    current = password;
  }
  // A form of another password than the digest names changes nothing.
  m_main->window().Clear();
  ChangePassword(PasswordDigest("Other-pass9"), PasswordDigest(current),
                 *ScrambleNewPassword(QStringLiteral("Other-pass8")));
  const auto refused = m_main->window().WaitFor(kMsgShowTip);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text, QStringLiteral("密码修改失败！"));
}

TEST_F(PresenceWithService, ThePhoneOfTheAccountIsAnnouncedListedAndTakenOffline) {
  LoginTerminals::ReplaceOthers({});
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession phone(m_service->LoginPort(), kDemoAccount, kDemoPassword,
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  // The sign-in of the phone reaches the main window (state 2, kind 4).
  const auto event = m_main->window().WaitFor(kMsgTerminalEvent, {}, 10000);
  ASSERT_TRUE(event);
  const auto notice = std::any_cast<TerminalNotice>(event->payload);
  EXPECT_EQ(notice.userId, 1001u);
  EXPECT_EQ(notice.state, 2u);
  EXPECT_EQ(notice.kind, 4u);
  EXPECT_NE(notice.loginId, 1001u);
  m_main->window().Clear();

  // The list holds this computer as its own terminal and the phone as the other one.
  LoginTerminals::ReplaceOthers({});
  RequestLoginTerminals();
  ASSERT_TRUE(WaitUntil([] { return LoginTerminals::Others().size() == 1; }, 10000));
  EXPECT_EQ(LoginTerminals::Others()[0].loginId, notice.loginId);
  EXPECT_EQ(LoginTerminals::Others()[0].terminalKind, 4);
  EXPECT_LE(SignInValues::OwnLoginTerminal().terminalKind, 1);  // a computer

  // Taken offline from here, the phone gets the log-off notice and the computer hears of it.
  SendLoginManageRequest(notice.loginId);
  EXPECT_TRUE(phone.Receive(CMDG_LOGOFF, 10000));
  const auto gone = m_main->window().WaitFor(kMsgTerminalEvent, {}, 10000);
  ASSERT_TRUE(gone);
  EXPECT_EQ(std::any_cast<TerminalNotice>(gone->payload).state, 0u);
  EXPECT_EQ(std::any_cast<TerminalNotice>(gone->payload).loginId, notice.loginId);
}

TEST_F(PresenceWithService, TheOrganisationsMailDomainsAreListed) {
  auto& window = m_main->window();
  window.AcceptRecord<MultiDomainRecord>(kMsgDomainGroupRecord);
  window.AcceptRecord<MultiDomainRecord>(kMsgDomainRecord);
  window.Accept(kMsgDomainListDone, [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  ASSERT_EQ(Hook("mail-domain bob@demo.pelquardo Mail.Demo.CN 演示邮箱"), "ok");
  RequestMailDomains(0);
  const auto done = window.WaitFor(kMsgDomainListDone, {}, 10000);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->value, 2);
  const auto group = std::any_cast<MultiDomainRecord>(window.Find(kMsgDomainGroupRecord)->payload);
  EXPECT_EQ(group.groupId, 1);
  EXPECT_EQ(group.first, QStringLiteral("Demo Organisation"));
  EXPECT_EQ(group.second, QString());
  std::vector<std::pair<QString, QString>> domains;
  for (const RecordedMessage& m : window.Messages()) {
    if (m.message != kMsgDomainRecord) continue;
    const auto domain = std::any_cast<MultiDomainRecord>(m.payload);
    EXPECT_EQ(domain.groupId, 1);
    domains.emplace_back(domain.first, domain.second);
  }
  EXPECT_EQ(domains, (std::vector<std::pair<QString, QString>>{
                         {u"demo.pelquardo"_qs, u"Demo Organisation"_qs},
                         {u"mail.demo.cn"_qs, u"演示邮箱"_qs}}));
  EXPECT_EQ(Hook("mail-domain nobody@x a b"), "error no such account");
}
