// A public group's window in an organisation of 50,000 people, its group of 2,000 members open
// on screen: a group refresh with 100 members changed, 50 joins, one removal, an ownership
// transfer and a member's presence change (the mean of 100), each timed beside one pass over
// the window's member list in the same run.
//
//   group_window_bench [runs]      (default 5; the median of each step is printed)

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "ChatDlg.h"
#include "ChatPeople.h"
#include "ChatPresence.h"
#include "ChatPublicGroup.h"
#include "ChatWindowsForMainWindow.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "GroupChatWindowCalls.h"
#include "GroupWindowCalls.h"
#include "PublicGroupInfo.h"

namespace {

using BenchMeasures::Median;

constexpr std::int32_t kOwnId = 1;
constexpr std::int32_t kPeople = 50000;
constexpr int kMembers = 2000;
constexpr std::uint32_t kGroup = 4242;

// Everybody of the organisation, by id 1 ... 50,000.
class Organisation : public ContactDirectory, public ContactModelCalls {
 public:
  Organisation() {
    m_people.resize(kPeople + 1);
    for (std::int32_t id = 1; id <= kPeople; ++id) {
      ContactInfo& person = m_people[static_cast<std::size_t>(id)];
      person.m_nId = id;
      person.m_nType = 2;
      person.m_strName = QStringLiteral("person %1").arg(id);
      person.m_nState = id % 3;
    }
    ContactDirectory::Register(this);
    ContactModelCalls::Register(this);
  }
  ~Organisation() override {
    ContactModelCalls::Register(nullptr);
    ContactDirectory::Register(nullptr);
  }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (id >= 1 && id <= kPeople) info = m_people[static_cast<std::size_t>(id)];
  }
  ContactInfo& OwnRecord() override { return m_people[kOwnId]; }
  void SetPresence(std::int32_t id, std::int32_t state) {
    m_people[static_cast<std::size_t>(id)].m_nState = state;
  }

 private:
  std::vector<ContactInfo> m_people;
};

QString Ids(std::int32_t first, int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i)
    ids << QString::number(first + i);
  return ids.join(u',');
}

PublicGroupInfo Group(std::int32_t firstMember, std::int32_t master) {
  PublicGroupInfo group;
  group.id = 7;
  group.sid = kGroup;
  group.name = QStringLiteral("All hands");
  group.master = static_cast<std::uint32_t>(master);
  group.admin = QStringLiteral("2,3");
  group.member = QStringLiteral("1,") + Ids(firstMember, kMembers - 1);
  return group;
}

double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR) + QStringLiteral("/Pelquardo"));
  const int runs = BenchMeasures::CountArgument(argc, argv, 5);
  Organisation organisation;
  ChatWindowsForMainWindow windows;
  CChatDlg* window = windows.Window(GroupWindowCalls::Current().CreateGroupChatDlg(Group(2, 1)));
  if (!window) {
    std::fprintf(stderr, "the group's window could not be made\n");
    return 1;
  }
  GroupChatWindowCalls& calls = GroupChatWindowCalls::Current();
  std::vector<double> pass, refresh, joins, removal, transfer, presence;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    // One pass over the member list: each member's record looked up once.
    timer.start();
    std::size_t known = 0;
    for (const std::int32_t id : window->Conversation().Members()) {
      ContactInfo info;
      ContactDirectory::Current().GetContactInfo(id, info, false);
      known += info.m_nId == id ? 1 : 0;
    }
    pass.push_back(Milliseconds(timer));
    // 100 members changed: the list shifted by 100 ids, and back on the next run.
    timer.restart();
    calls.RefreshGroupInfo(kGroup, Group(run % 2 == 0 ? 102 : 2, 1));
    refresh.push_back(Milliseconds(timer));
    timer.restart();
    std::vector<std::uint32_t> added;
    for (int i = 0; i < 50; ++i)
      added.push_back(static_cast<std::uint32_t>(40000 + 50 * run + i));
    calls.OnGroupMembersChanged(kGroup, added);
    joins.push_back(Milliseconds(timer));
    timer.restart();
    window->People().PublicGroup().OnMemberRemoved(static_cast<std::int32_t>(added.front()));
    removal.push_back(Milliseconds(timer));
    timer.restart();
    window->People().PublicGroup().OnOwnerTransferred(run % 2 == 0 ? 3 : 1);
    transfer.push_back(Milliseconds(timer));
    // 100 members' presence changes, as the main window passes each to the window.
    constexpr int kChanges = 100;
    timer.restart();
    for (int i = 0; i < kChanges; ++i) {
      const std::int32_t id = 200 + 13 * i;
      organisation.SetPresence(id, (id + 1 + run % 2) % 3);
      window->People().Presence().OnContactPresenceChanged(id);
    }
    presence.push_back(Milliseconds(timer) / kChanges);
    if (known == 0) return 1;
  }
  std::printf("members %zu, runs %d (medians, ms)\n", window->Conversation().Members().size(),
              runs);
  std::printf("one pass over the member list  %8.2f\n", Median(pass));
  std::printf("refresh, 100 members changed   %8.2f\n", Median(refresh));
  std::printf("50 joins                       %8.2f\n", Median(joins));
  std::printf("one removal                    %8.2f\n", Median(removal));
  std::printf("ownership transfer             %8.2f\n", Median(transfer));
  std::printf("one presence change (mean)     %8.3f\n", Median(presence));
  return 0;
}
