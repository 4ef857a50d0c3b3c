// What the incoming events add where the contact model handles a presence notice: the online
// sound only from offline (both devices) to online with both sound switches on and never for
// the user; a contact that stops being away leaves the hidden automatic replies; a repeat and
// an unknown id change nothing more; going offline clears the contact's mark, also in a
// presence list. A saved avatar, the end of a presence list and the marked contacts reach the
// windows that show them.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "ConnectionMessages.h"
#include "ContactModel.h"
#include "HiddenAutoReplies.h"
#include "PresenceNoticeHost.h"
#include "PresenceNotices.h"
#include "RecordingSoundPlayer.h"
#include "RestrictionState.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

constexpr std::int32_t kOwn = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kUnknown = 5555;

class RecordingPresenceHost final : public PresenceNoticeHost {
 public:
  void RepaintCurrentPane() override { calls.append(QStringLiteral("current pane")); }
  void RepaintRecentPane() override { calls.append(QStringLiteral("recent pane")); }
  void ReloadAvatar(std::int32_t id, bool own) override {
    calls.append(QStringLiteral("avatar %1%2").arg(id).arg(own ? " (own)" : ""));
  }
  void RefreshPersonWindows(std::int32_t id) override {
    calls.append(QStringLiteral("person windows %1").arg(id));
  }
  void RepaintChatParticipants() override { calls.append(QStringLiteral("participants")); }
  void RepaintMessageBoxList() override { calls.append(QStringLiteral("box list")); }

  QStringList calls;
};

class PresenceNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = UserSetup::Instance();
    UserSetup& setup = UserSetup::Instance();
    setup.SetFilePath(m_data.file(QStringLiteral("setup.ini")));
    setup.onlinePath = m_data.file(QStringLiteral("online.wav"));
    QFile sound(setup.onlinePath);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    m_model.Store().OwnRecord().m_nId = kOwn;
    m_model.Store().OwnRecord().m_nState = 2;
    RestrictionState::ClearAtLogoff();
  }
  void TearDown() override {
    UserSetup::Instance() = m_saved;
    HiddenAutoReplies::Show(kBob);
    RestrictionState::ClearAtLogoff();
  }

  void PutPerson(std::int32_t id, std::int32_t state, std::int32_t phoneState) {
    ContactInfo person;
    person.m_nId = id;
    person.m_nType = 2;
    person.m_strName = QStringLiteral("person %1").arg(id);
    person.m_nState = state;
    person.m_nPhoneState = phoneState;
    m_model.Store().PutCached(person);
  }
  template <typename T>
  void Deliver(UINT message, T record) {
    PostedPayload payload(std::make_unique<T>(std::move(record)));
    m_routes.Deliver(message, 0, reinterpret_cast<LPARAM>(&payload));
  }

  ScopedDataFolder m_data;
  UserSetup m_saved;
  RecordingSoundPlayer m_sounds;
  MessageRoutes m_routes;
  CContactModel m_model{m_routes};
  RecordingPresenceHost m_host;
  CPresenceNotices m_notices{m_model.Store(), m_host, m_routes};
};

TEST_F(PresenceNoticesTest, APresenceChangeFollowsTheRulesOfSoundRepliesAndMarks) {
  struct Case {
    const char* name;
    std::int32_t id;
    std::int32_t oldState, oldPhone;  // -1: the store does not hold the id
    std::int32_t voiceOn, onlineOpen;
    std::uint32_t packed;  // state in the low byte, phone state in the next
    bool sound;
    bool stillHidden;
    int mark;  // the id's mark afterwards (it was 1)
  };
  const Case cases[] = {
      {"offline to online", kBob, 0, 0, 1, 1, 2, true, true, 1},
      // Online on the phone only: the computer state 0 clears the mark.
      {"offline to online on the phone", kBob, 0, 0, 1, 1, 0x0200, true, true, 0},
      {"sounds off", kBob, 0, 0, 0, 1, 2, false, true, 1},
      {"online sound off", kBob, 0, 0, 1, 0, 2, false, true, 1},
      {"away to online", kBob, 1, 0, 1, 1, 2, false, false, 1},
      {"away to offline", kBob, 1, 0, 1, 1, 0, false, false, 0},
      {"phone only to online", kBob, 0, 2, 1, 1, 2, false, true, 1},
      {"online to offline", kBob, 2, 0, 1, 1, 0, false, true, 0},
      {"a repeat of away", kBob, 1, 0, 1, 1, 1, false, true, 1},
      {"a repeat of online", kBob, 2, 0, 1, 1, 2, false, true, 1},
      {"the user", kOwn, 0, 0, 1, 1, 2, false, true, 1},
      {"an unknown contact", kUnknown, -1, -1, 1, 1, 2, false, true, 1},
      {"an unknown contact going offline", kUnknown, -1, -1, 1, 1, 0, false, true, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (test.oldState >= 0 && test.id != kOwn) PutPerson(test.id, test.oldState, test.oldPhone);
    UserSetup::Instance().voiceOn = test.voiceOn;
    UserSetup::Instance().onlineOpen = test.onlineOpen;
    HiddenAutoReplies::Hide(test.id);
    RestrictionState::SetMarked(static_cast<std::uint32_t>(test.id), 1);
    m_sounds.played.clear();

    Deliver(kMsgPresenceChanged,
            PresenceRecord{static_cast<std::uint32_t>(test.id), test.packed});

    EXPECT_EQ(m_sounds.played.size(), test.sound ? 1u : 0u);
    if (test.sound) {
      EXPECT_EQ(m_sounds.played.front().path, UserSetup::Instance().onlinePath);
    }
    EXPECT_EQ(HiddenAutoReplies::IsHidden(test.id), test.stillHidden);
    EXPECT_EQ(RestrictionState::Marked()[static_cast<std::uint32_t>(test.id)], test.mark);
    HiddenAutoReplies::Show(test.id);
  }
  // The store took the unknown contact in nowhere.
  EXPECT_EQ(m_model.Store().FindCached(kUnknown), nullptr);
  EXPECT_EQ(m_model.Store().PersonRow(kUnknown), -1);
}

TEST_F(PresenceNoticesTest, APresenceListClearsTheMarksOfThoseOffline) {
  PutPerson(kBob, 2, 0);
  PutPerson(1003, 0, 0);
  for (std::uint32_t id : {1002u, 1003u, 1004u}) RestrictionState::SetMarked(id, 1);
  Deliver(kMsgPresenceList, PresenceMap{{1002, 0x0200}, {1003, 2}, {1004, 1}});
  EXPECT_EQ(RestrictionState::Marked(),
            (std::map<std::uint32_t, int>{{1002, 0}, {1003, 1}, {1004, 1}}));
  m_routes.Deliver(kMsgPresenceListDone, 0, 0);
  EXPECT_EQ(m_host.calls, QStringList{QStringLiteral("recent pane")});
}

TEST_F(PresenceNoticesTest, AvatarsAndMarksReachTheWindowsThatShowThem) {
  struct Case {
    UINT message;
    LPARAM contact;
    QStringList calls;
  };
  const Case cases[] = {
      {kMsgAvatarChanged, kBob,
       {"avatar 1002", "person windows 1002", "box list", "current pane"}},
      {kMsgAvatarChanged, kOwn, {"avatar 1001 (own)", "box list", "current pane"}},
      {kMsgAvatarChanged, 0, {"person windows 0", "current pane"}},
      {kMsgMarkedChanged, 0, {"current pane", "participants"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.contact);
    m_host.calls.clear();
    m_routes.Deliver(test.message, 1, test.contact);
    EXPECT_EQ(m_host.calls, test.calls);
  }
}

}  // namespace
