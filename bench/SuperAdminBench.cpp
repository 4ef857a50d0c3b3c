// The member list of the group administration window for one public group of 50,000 members
// (5 administrators) in an organisation of 50,000 people (one department per 50) with 5,000
// listed groups whose masters are counted, printed beside one plain pass over the same
// members (split the list, find each id in a hash of the records, copy the record):
//
// - the rows built (CSuperAdminModel::LoadMembers: each member looked up, the department path
//   set, the groups-owned counts) and their texts handed to the list's model in one reset, as
//   the window fills its list (aim: under 500 ms);
// - the same in an organisation of type 2 whose departments the contact table does not hold:
//   each department's own name is asked of the table once (cached), not once per member.
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when the first figure is over its aim.
//
//   super_admin_bench [members]      (default 50000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "ContactStore.h"
#include "ReportListModel.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "SuperAdminModel.h"
#include "UserFolders.h"

namespace {

using BenchMeasures::Ms;

constexpr int kPeoplePerDepartment = 50;
constexpr int kListedGroups = 5000;
constexpr std::int32_t kFirstPerson = 100000;
constexpr double kAimMs = 500;

// The contact table: departments (when withDepartments) and people, in one transaction.
bool FillContacts(int people, bool withDepartments) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.Execute(QStringLiteral("DELETE FROM contact")) != 0 ||
      db.Execute(QStringLiteral("BEGIN")) != 0)
    return false;
  const int departments = (people + kPeoplePerDepartment - 1) / kPeoplePerDepartment;
  const QString insert = QStringLiteral(
      "INSERT INTO contact (id,parent_id,type,account,nickname,name,domain_name,update_time) "
      "VALUES (?,?,?,?,?,?,'org.example',1)");
  for (int d = 1; withDepartments && d <= departments; ++d) {
    if (db.Execute(insert, {d, d <= 10 ? 0 : 1 + d % 10, 1, QString(),
                            QStringLiteral("Department %1").arg(d),
                            QStringLiteral("Department %1").arg(d)}) != 0)
      return false;
  }
  for (int i = 0; i < people; ++i) {
    const std::int32_t id = kFirstPerson + i;
    if (db.Execute(insert, {id, 1 + i / kPeoplePerDepartment, 2,
                            QStringLiteral("user%1@org.example").arg(id),
                            QStringLiteral("Person %1").arg(i),
                            QStringLiteral("Person Full %1").arg(i)}) != 0)
      return false;
  }
  return db.Execute(QStringLiteral("COMMIT")) == 0;
}

struct Figures {
  double rows = 0;   // LoadMembers
  double texts = 0;  // the cell texts into the list's model
  double plain = 0;
};

Figures Measure(CContactStore& store, const PublicGroupInfo& group,
                const std::vector<PublicGroupInfo>& listed) {
  Figures figures;
  CSuperAdminModel model(store, CSuperAdminModel::kHandOver);
  model.SetGroup(group, &listed);
  QElapsedTimer timer;
  timer.start();
  model.LoadMembers();
  figures.rows = Ms(timer);
  timer.restart();
  std::vector<CReportListModel::RowValues> rows;
  rows.reserve(model.Order().size());
  for (const int row : model.Order()) {
    CReportListModel::RowValues values;
    for (int column = 0; column < 6; ++column)
      values.texts.append(model.Cell(row, column));
    values.data = static_cast<std::uintptr_t>(row);
    rows.push_back(std::move(values));
  }
  CReportListModel list;
  for (int column = 0; column < 6; ++column)
    list.InsertColumn(column, QString::number(column));
  list.ResetRows(std::move(rows));
  figures.texts = Ms(timer);

  // The plain pass: the same members split, found in a hash of copies and copied once.
  std::unordered_map<std::int32_t, ContactInfo> byId;
  for (const ContactInfo& person : store.PersonsInTableOrder())
    byId.emplace(person.m_nId, person);
  timer.restart();
  std::vector<ContactInfo> copies;
  copies.reserve(byId.size());
  for (const QStringView id : QStringView(group.member).split(u',')) {
    const auto found = byId.find(id.toInt());
    if (found != byId.end()) copies.push_back(found->second);
  }
  figures.plain = Ms(timer);
  if (static_cast<int>(copies.size()) != model.RowCount())
    std::fprintf(stderr, "the plain pass found %zu members, the model %d\n", copies.size(),
                 model.RowCount());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  const int people = argc > 1 ? std::max(10, std::atoi(argv[1])) : 50000;
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("user%1@org.example").arg(kFirstPerson));
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath())) {
    std::fprintf(stderr, "the account folder could not be laid out\n");
    return 1;
  }
  OwnUserId = kFirstPerson;

  // One group of everybody, the first five its administrators; 5,000 listed groups with
  // masters among them.
  PublicGroupInfo group;
  group.sid = 10000;
  group.master = kFirstPerson;
  QStringList members, admins;
  for (int i = 0; i < people; ++i)
    members << QString::number(kFirstPerson + i);
  for (int i = 1; i <= 5; ++i)
    admins << QString::number(kFirstPerson + i);
  group.member = members.join(u',');
  group.admin = admins.join(u',');
  std::mt19937 random(7);
  std::vector<PublicGroupInfo> listed(kListedGroups);
  for (PublicGroupInfo& other : listed)
    other.master = static_cast<std::uint32_t>(kFirstPerson + static_cast<int>(random() % people));

  const struct {
    const char* what;
    bool departments;
    std::int32_t orgType;
  } kCases[] = {{"departments in the store", true, 1},
                {"type 2, departments missing (names asked once each)", false, 2}};
  bool overAim = false;
  for (const auto& c : kCases) {
    if (!FillContacts(people, c.departments)) {
      std::fprintf(stderr, "the contact table could not be filled\n");
      return 1;
    }
    ContactModelState::Instance().orgType = c.orgType;
    CContactStore store;
    store.Rebuild();
    store.LoadOwnContact(kFirstPerson);
    const Figures figures = Measure(store, group, listed);
    const double total = figures.rows + figures.texts;
    std::printf("%d members, %s: rows %.1f ms + texts %.1f ms = %.1f ms (plain pass %.1f ms)\n",
                people, c.what, figures.rows, figures.texts, total, figures.plain);
    if (c.departments && total > kAimMs) overAim = true;
  }
  return overAim ? 1 : 0;
}
