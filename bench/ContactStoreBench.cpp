// The contact store with a generated organisation of 5,000, 20,000 and 50,000 people (one
// department per 50) and 5,000 public groups, each figure printed beside a plain reference
// measured in the same run:
//
// - the full contact list and the organisation rows of one turn written to the (encrypted)
//   contact table and the store rebuilt from it, against one pass of inserts and one read of
//   the same rows with plain SQLite in one transaction (aim: under 300 ms at 50,000); beside
//   it, a second rebuild alone and the same rows delivered again (the next sign-in with
//   nothing changed);
// - the 5,000 public groups (10 to 109 members each, and one group of everybody) stored by the
//   group list's handler from one answer and read into the pane's records, against one pass of
//   inserts and one read of the same rows with plain SQLite in one transaction; beside it, the
//   groups stored one transaction each, as the handler stored them before;
// - a local search per key (SearchContacts), against a plain substring scan of the store's
//   names (aim: under 20 ms);
// - a presence change (ApplyPresence moves the person's row), against a hash look-up and an
//   assignment (aim: under 1 ms, and no growth with the organisation); the best of 7 batches
//   of 2,000 changes;
// - the heap the store and the group records hold after a rebuild, against the bytes of the
//   rows' and member lists' texts (aim: under 60 MB);
// - the organisation pane's first showing over the store (made hidden, as the main window
//   makes it, and filled when shown), with the first paint of its list.
// Each figure's growth from the smallest to the largest organisation is printed beside the
// growth of the people (and of the plain SQLite reference for the store).
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
//
// Measured (Release, 8 shared cores at load 3-8, so every figure moves by up to 2 times
// between runs). This machine hands a process a fresh 4 KB page in 12-110 us (a first touch of
// 100 MB takes 0.3-1 s), so whatever a step newly holds costs about 3-27 ms per MB; the bench
// prints that share. At 50,000 people:
// - store + rebuild: 314-545 ms (plain SQLite 74-129 ms in the same runs); 5,000 people 34-52
//   ms, 20,000 131-223 ms: at the 300 ms aim only on a quiet machine. Before, at load 11-28:
//   1,365-2,035 ms while the list was inserted and the tree then updated every person again,
//   1,248-1,549 ms once each contact was written once, with records of about 520 bytes; now a
//   record keeps the contact table's columns (about 300 bytes) and shares what other sources
//   add. What remains is the encrypted inserts and reads (1 KB pages, each with its own MAC)
//   and the first touch of the records and their texts. The same rows delivered again
//   (nothing changed) take 204-322 ms: no row is written, the table is read and the store
//   rebuilt.
// - 5,000 public groups from one group-list answer, one transaction: 166-259 ms against
//   653-1,040 ms one transaction each (as before) and 19-31 ms for plain SQLite.
// - search per key 6.6-10.2 ms (plain scan of the names 5.9-8.9 ms).
// - presence, best batch, at load 11-14: 0.06-0.12 / 0.10-0.16 / 0.16-0.18 us at 5,000 /
//   20,000 / 50,000 (x1.5-2.7, the records no longer fitting the processor's caches; plain
//   0.01 us). Before, while the person list was one sorted vector that each change erased
//   from and inserted into: 0.62-0.72 / 1.88-1.93 / 3.74-5.40 us (x6-8) in the same runs.
// - memory 40.6 MB at 50,000 with the groups (the rows' texts 13.2 MB; 51.4 MB with records of
//   520 bytes): under 60 MB.
// - at load 38-42 (the machine's eight cores shared by eight builds): store + rebuild 177 /
//   279 / 1,363 ms (plain 42 / 59 / 97; processor 64 / 180 / 544 ms, x8.5 for x10 people),
//   presence 0.13 / 0.12 / 0.10 us, and the organisation pane's first showing with its first
//   paint 208 / 279 / 660 ms (x3.2 for x10 people: no step of it grows faster than the
//   organisation).
// - in one process (Release, three runs each): at load 14, store + rebuild 23-26 / 98-101 /
//   247-251 ms (x9.5-10.7 for x10 people; plain x9.5-10.5; processor time 23-25 / 97-101 /
//   247-251 ms); at load 34-46 the same step took 1,397-1,980 ms of wall time with 257-265 ms
//   of processor time (x9.9-10.2), while the plain reference took 217-766 ms (87-89 at load 14)
//   and the system's processor pressure showed tasks waiting for a processor 91 % of the time.
//   Profiles at 5,000 and 50,000 people give the same shares (the write's transaction 45 %,
//   the rebuild's read 36 %, the read of the stored rows 15 %, the merge 3 %, most of it in
//   the encrypted engine): no step grows faster than the organisation; the slow figures under
//   load are the wait for a processor. The organisation pane's first showing with its first
//   paint: 10.5-11.4 / 14.0-15.4 / 43.3-55.0 ms at load 14 (x3.8-5.0).
// The program exits 1 when a figure of the largest organisation is over its aim.
//
//   contacts_bench [people ...]      (default 5000 20000 50000)

#include <malloc.h>
#include <sqlcipher/sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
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
#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactSearch.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "GroupCopies.h"
#include "OrganisationSync.h"
#include "PublicGroupCommands.h"
#include "PublicGroupRecords.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/UserList.h"

namespace {

using BenchMeasures::Ms;

constexpr int kPeoplePerDepartment = 50;
constexpr int kPublicGroups = 5000;
constexpr std::int32_t kFirstPerson = 100000;

const char* const kSurnames[] = {"Zhang", "Wang", "Li",  "Zhao", "Chen", "Yang", "Huang", "Zhou",
                                 "Wu",    "Xu",   "Sun", "Ma",   "Hu",   "Guo",  "He",    "Lin"};

// The heap in use, the blocks the allocator maps on their own (large vectors) included.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The processor time of the process (user and system), in milliseconds: the machine's other
// load moves it less than the wall time.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Microseconds the machine takes to hand the process one fresh page (first touch of 64 MB):
// every megabyte a step newly holds costs 256 of them.
double FreshPageUs() {
  constexpr std::size_t kBytes = 64u << 20;
  const long page = sysconf(_SC_PAGESIZE);
  QElapsedTimer timer;
  timer.start();
  void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return -1;
  auto* bytes = static_cast<volatile char*>(block);
  for (std::size_t at = 0; at < kBytes; at += static_cast<std::size_t>(page))
    bytes[at] = 1;
  const double us = static_cast<double>(timer.nsecsElapsed()) / 1e3 / (kBytes / page);
  munmap(block, kBytes);
  return us;
}

// The organisation rows (departments first), the contact-list rows of n people and the
// public groups.
struct Organisation {
  std::vector<ContactUpdateRecord> tree;
  std::vector<ContactUpdateRecord> list;
  std::vector<PublicGroupInfo> groups;
  BodyBytes groupList;  // the same groups as the body of the group-list answer
};

Organisation Generate(int people) {
  Organisation org;
  const int departments = (people + kPeoplePerDepartment - 1) / kPeoplePerDepartment;
  for (int d = 1; d <= departments; ++d) {
    ContactUpdateRecord row;
    row.nId = d;
    row.nParentId = d <= 10 ? 0 : 1 + (d % 10);
    row.nType = 1;
    row.strName = QStringLiteral("Department %1").arg(d);
    row.strFullName = row.strName;
    org.tree.push_back(row);
  }
  std::mt19937 random(7);
  for (int i = 0; i < people; ++i) {
    ContactUpdateRecord row;
    row.nId = kFirstPerson + i;
    const QString surname = QString::fromLatin1(kSurnames[random() % std::size(kSurnames)]);
    row.strAccount = QStringLiteral("user%1@org.example").arg(row.nId);
    row.strName = QStringLiteral("%1 %2").arg(surname).arg(i);
    row.strFullName = QStringLiteral("%1 Full %2").arg(surname).arg(i);
    row.strDescription = i % 4 == 0 ? QStringLiteral("Working from home today") : QString();
    row.strEmail = row.strAccount;
    row.strMobile = QStringLiteral("1380%1").arg(row.nId);
    row.nAvatar = static_cast<std::int32_t>(random() % 60);
    row.nUpdateTime = 1700000000;
    org.list.push_back(row);
    ContactUpdateRecord placed = row;
    placed.nParentId = 1 + i / kPeoplePerDepartment;
    placed.nType = 2;
    org.tree.push_back(placed);
  }
  for (int g = 0; g < kPublicGroups; ++g) {
    PublicGroupInfo group;
    group.sid = static_cast<std::uint32_t>(10000 + g);
    group.name = QStringLiteral("Group %1").arg(g);
    group.synopsis = QStringLiteral("Synopsis of group %1").arg(g);
    const int members = g == 0 ? people : 10 + static_cast<int>(random() % 100);
    QStringList ids;
    for (int m = 0; m < members; ++m)
      ids << QString::number(kFirstPerson + (g == 0 ? m : static_cast<int>(random() % people)));
    group.master = ids.front().toUInt();
    group.admin = ids.front();
    group.member = ids.join(QLatin1Char(','));
    group.is_del = 1;
    group.update_time = 1700000000;
    org.groups.push_back(std::move(group));
  }
  org.groupList.U32(static_cast<std::uint32_t>(org.groups.size()));
  for (const PublicGroupInfo& group : org.groups) {
    const QByteArray name = group.name.toUtf8();
    const QByteArray synopsis = group.synopsis.toUtf8();
    std::vector<std::uint32_t> members;
    for (const QStringView id : QStringView(group.member).split(QLatin1Char(',')))
      members.push_back(id.toUInt());
    org.groupList.U32(group.sid).U16(1).U32(group.update_time);
    org.groupList.U32(static_cast<std::uint32_t>(name.size())).Bytes(name);
    org.groupList.U32(static_cast<std::uint32_t>(synopsis.size())).Bytes(synopsis);
    org.groupList.U16(0).U16(0).U32(group.master).U32(1).U32(group.master);
    org.groupList.U32(static_cast<std::uint32_t>(members.size())).U32s(members);
  }
  return org;
}

// Rows into a table of plain SQLite (no key, one prepared statement, one transaction) and
// read back, the texts of columns [firstText, lastText) summed: the floor of what storing them
// can cost. bind(statement, row) binds a row.
template <typename Row, typename Bind>
double PlainReference(const QString& file, const char* schema, const char* insertSql,
                      const std::vector<Row>& rows, Bind bind, const char* selectSql, int firstText,
                      int lastText) {
  QElapsedTimer timer;
  timer.start();
  sqlite3* db = nullptr;
  sqlite3_open16(file.utf16(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, insertSql, -1, &insert, nullptr);
  for (const Row& row : rows) {
    bind(insert, row);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, selectSql, -1, &select, nullptr);
  std::size_t bytes = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int c = firstText; c < lastText; ++c)
      bytes += static_cast<std::size_t>(sqlite3_column_bytes16(select, c));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return bytes > 0 ? Ms(timer) : -1;
}

void BindText(sqlite3_stmt* statement, int column, const QString& text) {
  sqlite3_bind_text16(statement, column, text.utf16(), static_cast<int>(text.size() * 2),
                      SQLITE_STATIC);
}

// The organisation's rows.
double PlainSqliteReference(const QString& folder, const Organisation& org) {
  return PlainReference(
      folder + QStringLiteral("/plain.db"),
      "CREATE TABLE contact (id INTEGER PRIMARY KEY, parent_id INTEGER, type INTEGER, account "
      "TEXT, name TEXT, nickname TEXT, avatar INTEGER, email TEXT, mobile TEXT, description "
      "TEXT);",
      "INSERT INTO contact VALUES(?,?,?,?,?,?,?,?,?,?)", org.tree,
      [](sqlite3_stmt* insert, const ContactUpdateRecord& row) {
        sqlite3_bind_int(insert, 1, row.nId);
        sqlite3_bind_int(insert, 2, row.nParentId);
        sqlite3_bind_int(insert, 3, row.nType);
        BindText(insert, 4, row.strAccount);
        BindText(insert, 5, row.strFullName);
        BindText(insert, 6, row.strName);
        sqlite3_bind_int(insert, 7, row.nAvatar);
        BindText(insert, 8, row.strEmail);
        BindText(insert, 9, row.strMobile);
        BindText(insert, 10, row.strDescription);
      },
      "SELECT * FROM contact", 3, 10);
}

// The public groups.
double PlainGroupsReference(const QString& folder, const Organisation& org) {
  return PlainReference(
      folder + QStringLiteral("/plain-groups.db"),
      "CREATE TABLE publicgroup (id INTEGER PRIMARY KEY, sid INTEGER, name TEXT, master "
      "INTEGER, admin TEXT, member TEXT, update_time INTEGER, is_del INTEGER, synopsis TEXT);",
      "INSERT INTO publicgroup (sid,name,master,admin,member,update_time,is_del,synopsis) "
      "VALUES(?,?,?,?,?,?,?,?)",
      org.groups,
      [](sqlite3_stmt* insert, const PublicGroupInfo& group) {
        sqlite3_bind_int64(insert, 1, group.sid);
        BindText(insert, 2, group.name);
        sqlite3_bind_int64(insert, 3, group.master);
        BindText(insert, 4, group.admin);
        BindText(insert, 5, group.member);
        sqlite3_bind_int64(insert, 6, group.update_time);
        sqlite3_bind_int(insert, 7, group.is_del);
        BindText(insert, 8, group.synopsis);
      },
      "SELECT * FROM publicgroup", 5, 6);
}

struct Figures {
  int people = 0;
  double store = 0, storeRef = 0;
  double rebuildAgain = 0;  // a second rebuild from the stored table
  double unchanged = 0;     // the same list and tree again (the next sign-in, nothing changed)
  double storeCpu = 0;      // its processor time
  double groups = 0, groupsRef = 0;
  double groupsEach = 0;  // the groups stored one transaction each
  double search = 0, searchRef = 0;
  double presenceUs = 0, presenceRefUs = 0;
  double paneShow = 0;  // the organisation pane's first showing, with its first paint
  double storeMb = 0, textMb = 0;
  long storeFaults = 0;
};

// The organisation pane over the store, made hidden as the main window makes it (it fills
// when first shown): the milliseconds of its first showing with the first paint of its list.
double FirstShowingOfTheOrganisationPane(CContactStore& store) {
  ContactPaneHost host;
  ContactPaneSetup setup;
  setup.listType = 0;
  setup.fillWhenShown = true;
  CUserListDlg pane(setup, {&store, &host}, nullptr);
  pane.CreatePane();
  pane.resize(280, 600);
  pane.hide();
  pane.RefreshList();
  QImage screen(pane.List().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QElapsedTimer timer;
  timer.start();
  pane.show();
  pane.List().viewport()->render(&screen);
  const double ms = Ms(timer);
  if (store.PersonCount() > 0 && pane.List().GetRootItem() == HTREEITEM{})
    std::fprintf(stderr, "the organisation pane listed nothing\n");
  return ms;
}

Figures Measure(int people) {
  Figures figures;
  figures.people = people;
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("user%1@org.example").arg(kFirstPerson));
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()))
    std::fprintf(stderr, "the account folder could not be laid out\n");
  OwnUserId = kFirstPerson;
  {
    CSqlite warm;  // the key is derived at the sign-in's first open, not here
    (void)warm.Open(UserFolders::MainDbPath());
  }
  const Organisation org = Generate(people);
  figures.storeRef = PlainSqliteReference(data.path(), org);
  figures.groupsRef = PlainGroupsReference(data.path(), org);

  const std::size_t heapBefore = HeapInUse();
  auto store = std::make_unique<CContactStore>();
  store->SetBuiltInAvatarCount(60);
  {
    COrganisationSync sync(*store);
    // One turn: the list, its count and the organisation rows, written and rebuilt at its end.
    // The handlers take the records the connection built: the copies are made before.
    const auto deliver = [&](std::unique_ptr<ContactUpdateRows> list,
                             std::unique_ptr<ContactUpdateRows> tree) {
      QElapsedTimer timer;
      timer.start();
      sync.OnContactRows(std::move(list));
      sync.OnFullContactList(0, static_cast<LPARAM>(org.list.size()));
      sync.OnOrganisationRows(std::move(tree));
      while (sync.RebuildPending())
        QCoreApplication::processEvents();
      return Ms(timer);
    };
    auto list = std::make_unique<ContactUpdateRows>(org.list);
    auto tree = std::make_unique<ContactUpdateRows>(org.tree);
    const long faultsBefore = MinorFaults();
    const double cpuBefore = CpuMs();
    figures.store = deliver(std::move(list), std::move(tree));
    figures.storeCpu = CpuMs() - cpuBefore;
    figures.storeFaults = MinorFaults() - faultsBefore;
    QElapsedTimer timer;
    timer.start();
    store->Rebuild();
    figures.rebuildAgain = Ms(timer);
    figures.unchanged = deliver(std::make_unique<ContactUpdateRows>(org.list),
                                std::make_unique<ContactUpdateRows>(org.tree));
  }
  {
    // As the group list was stored before: one transaction per group.
    QElapsedTimer timer;
    timer.start();
    for (const PublicGroupInfo& group : org.groups)
      InsertPublicGroup(group);
    figures.groupsEach = Ms(timer);
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0 ||
        db.Execute(QStringLiteral("DELETE FROM publicgroup")) != 0)
      std::fprintf(stderr, "the groups stored one by one could not be removed\n");
  }
  CPublicGroupRecords groupRecords;
  {
    const PacketCopy answer = MessageOf(CMDG_PUBLIC_GROUPS, org.groupList);
    QElapsedTimer timer;
    timer.start();
    OnPublicGroupSync(answer);
    std::vector<PublicGroupInfo> stored;
    GetPublicGroups({}, stored);
    for (const PublicGroupInfo& group : stored)
      groupRecords.Add(group);
    figures.groups = Ms(timer);
    if (stored.size() != org.groups.size())
      std::fprintf(stderr, "%zu of %zu groups stored\n", stored.size(), org.groups.size());
  }
  figures.storeMb = static_cast<double>(HeapInUse() - heapBefore) / 1e6;
  std::size_t textBytes = 0;
  for (const ContactUpdateRecord& row : org.list) {
    for (const QString* text : {&row.strAccount, &row.strName, &row.strFullName,
                                &row.strDescription, &row.strEmail, &row.strMobile})
      textBytes += static_cast<std::size_t>(text->size()) * 2;
  }
  for (const PublicGroupInfo& group : org.groups)
    textBytes += static_cast<std::size_t>(group.member.size() + group.name.size()) * 2;
  figures.textMb = static_cast<double>(textBytes) / 1e6;

  const QString keys[] = {QStringLiteral("Zhang"), QStringLiteral("Full 123"),
                          QStringLiteral("nobody"), QStringLiteral("_"), QStringLiteral("4")};
  QElapsedTimer timer;
  timer.start();
  std::size_t found = 0;
  for (const QString& key : keys) {
    std::vector<SearchResultRecord> results;
    SearchContacts(*store, {}, key, results);
    found += results.size();
  }
  figures.search = Ms(timer) / std::size(keys);
  timer.restart();
  std::size_t plainFound = 0;
  for (const QString& key : keys) {
    for (int row = 0; row < store->PersonCount(); ++row)
      plainFound += store->PersonAt(row).m_strRealName.contains(key, Qt::CaseInsensitive) ? 1 : 0;
  }
  figures.searchRef = Ms(timer) / std::size(keys);
  if (found == 0 || plainFound == 0) std::fprintf(stderr, "the searches found nothing\n");

  // Presence changes in batches of 2,000 at random people; a change's cost is the best batch's
  // mean, so that a batch the machine took the processor from does not count.
  constexpr int kChanges = 2000;
  constexpr int kBatches = 7;
  std::mt19937 random(11);
  std::vector<std::int32_t> ids(kChanges);
  for (std::int32_t& id : ids)
    id = kFirstPerson + static_cast<std::int32_t>(random() % static_cast<unsigned>(people));
  std::unordered_map<std::int32_t, std::int32_t> plain;
  for (int row = 0; row < store->PersonCount(); ++row)
    plain[store->PersonAt(row).m_nId] = 0;
  figures.presenceUs = figures.presenceRefUs = 1e9;
  for (int batch = 0; batch < kBatches; ++batch) {
    timer.restart();
    for (int i = 0; i < kChanges; ++i)
      store->ApplyPresence(ids[i], static_cast<std::int32_t>((i + batch) % 3), 0);
    figures.presenceUs = std::min(figures.presenceUs, Ms(timer) * 1000.0 / kChanges);
    timer.restart();
    for (int i = 0; i < kChanges; ++i)
      plain[ids[i]] = (i + batch) % 3;
    figures.presenceRefUs = std::min(figures.presenceRefUs, Ms(timer) * 1000.0 / kChanges);
  }

  figures.paneShow = FirstShowingOfTheOrganisationPane(*store);

  store.reset();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  // The sizes from the command line (for profiling one of them), else 5,000 to 50,000.
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {5000, 20000, 50000};
  {
    // The pane's pictures and fonts load once per process, at the first pane: not counted.
    CContactStore empty;
    FirstShowingOfTheOrganisationPane(empty);
  }
  std::vector<Figures> all;
  for (const int people : sizes)
    all.push_back(Measure(people));
  std::printf("%8s | %-24s | %-24s | %-24s | %-24s | %-22s | %s\n", "people",
              "store+rebuild ms (plain)", "5,000 groups ms (plain)", "search ms/key (plain)",
              "presence us (plain)", "store MB (texts)", "pane shown ms");
  for (const Figures& f : all) {
    std::printf(
        "%8d | %10.1f (%10.1f) | %10.1f (%10.1f) | %10.2f (%10.2f) | %10.2f (%10.3f) | %8.1f "
        "(%8.1f) | %8.1f\n",
        f.people, f.store, f.storeRef, f.groups, f.groupsRef, f.search, f.searchRef, f.presenceUs,
        f.presenceRefUs, f.storeMb, f.textMb, f.paneShow);
  }
  const Figures& first = all.front();
  const Figures& last = all.back();
  const double scale = static_cast<double>(last.people) / first.people;
  const double pageUs = FreshPageUs();
  for (const Figures& f : all) {
    std::printf(
        "%8d: the store step (processor %.1f ms; a second rebuild alone %.1f ms; the same rows "
        "again, unchanged, %.1f ms) took %ld fresh pages, %.0f ms of it at %.1f us a page; the "
        "groups one transaction each %.1f ms\n",
        f.people, f.storeCpu, f.rebuildAgain, f.unchanged, f.storeFaults,
        static_cast<double>(f.storeFaults) * pageUs / 1000, pageUs, f.groupsEach);
  }
  std::printf(
      "growth %d -> %d (x%.1f people): store x%.1f (its processor time x%.1f; plain x%.1f), "
      "groups x%.1f, search x%.1f, presence x%.1f, memory x%.1f, organisation pane shown x%.1f\n",
      first.people, last.people, scale, last.store / first.store, last.storeCpu / first.storeCpu,
      last.storeRef / first.storeRef, last.groups / first.groups, last.search / first.search,
      last.presenceUs / first.presenceUs, last.storeMb / first.storeMb,
      last.paneShow / first.paneShow);
  const bool within =
      last.store < 300 && last.search < 20 && last.presenceUs < 1000 && last.storeMb < 60;
  std::printf("aims at %d (300 ms, 20 ms, 1 ms, 60 MB): %s\n", last.people,
              within ? "met" : "OVER");
  return within ? 0 : 1;
}
