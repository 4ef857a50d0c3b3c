// The contact picker over a generated organisation of 50,000 people (one department per 50
// below ten divisions under one company department, all in one mail domain), driven as the
// user drives it, each figure printed beside one pass over the same 50,000 person records
// (their ids put into a hash set, the least that any "is this person chosen" step costs):
//
// - opening the picker (copying the organisation, building the tree of 50,000 rows);
// - adding the company department (every person below it) and confirming: the ids of all
//   50,000 people, each once (aim: under 100 ms);
// - a search that matches everybody (one domain node over 50,000 rows);
// - adding the domain node: 50,000 chosen rows (aim: under 100 ms);
// - one tick of the add button's state with all of them chosen (every 250 ms while open).
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The machine may be shared: each step is the best of three runs.
// The program exits 1 when a step with an aim is over it.
//
// Measured (Release without sanitizers, 8-core virtual machine, best of three): one pass over
// the 50,000 persons 1.7 ms; opening the picker (copy, tree of 50,000 rows) 61 ms; the company
// department added and confirmed (49,999 ids) 7.0 ms; a search matching everybody 21 ms; the
// domain node added (50,000 chosen rows) 33 ms; one tick of the add state 1.2 ms. Both aims met.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "SkinFiles.h"
#include "contactviews/dialogs/UserSelDlg.h"

namespace {

using BenchMeasures::Ms;

constexpr int kPeople = 50000;
constexpr int kPerDepartment = 50;
constexpr int kDivisions = 10;
constexpr std::int32_t kCompany = 1;
constexpr std::int32_t kFirstPerson = 100000;
constexpr int kRuns = 3;
constexpr double kAimMs = 100;

CUserSelModel::Source Organisation() {
  CUserSelModel::Source source;
  const QString domain = QStringLiteral("org.example");
  const auto department = [&](std::int32_t id, std::int32_t parent) {
    ContactInfo record;
    record.m_nId = id;
    record.m_nParentId = parent;
    record.m_nType = 1;
    record.m_strName = QStringLiteral("Department %1").arg(id);
    record.m_strAccount = record.m_strName;
    record.m_strDomain = domain;
    source.departments.push_back(record);
  };
  department(kCompany, 0);
  for (int d = 0; d < kDivisions; ++d)
    department(2 + d, kCompany);
  const std::int32_t firstTeam = 2 + kDivisions;
  for (int i = 0; i < kPeople; ++i) {
    const std::int32_t team = firstTeam + i / kPerDepartment;
    if (i % kPerDepartment == 0) department(team, 2 + (team % kDivisions));
    ContactInfo person;
    person.m_nId = kFirstPerson + i;
    person.m_nParentId = team;
    person.m_nType = 2;
    person.m_strAccount = QStringLiteral("user%1@org.example").arg(person.m_nId);
    person.m_strName = QStringLiteral("Person %1").arg(i);
    person.m_strRealName = QStringLiteral("Full Name %1").arg(i);
    person.m_strDescription = i % 4 == 0 ? QStringLiteral("Working from home") : QString();
    person.m_strDomain = domain;
    person.m_nState = i % 3 == 0 ? 2 : 0;
    person.m_bMergedMember = 1;
    source.persons.push_back(person);
  }
  source.own = source.persons.front();
  source.domains[domain] = {1, domain, QStringLiteral("Org")};
  return source;
}

// Enter as the user presses it: in the shown, active picker, to the widget with the focus.
void PressEnter(QWidget* target) {
  target->setFocus();
  QCoreApplication::processEvents();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QWidget* focus = QApplication::focusWidget();
  QApplication::sendEvent(focus ? focus : target, &press);
}

HTREEITEM FindRow(const CUserList& tree, std::int32_t id) {
  for (HTREEITEM item = tree.GetRootItem(); item != HTREEITEM{};
       item = tree.GetNextSiblingItem(item)) {
    if (tree.GetItemContact(item)->m_nId == id) return item;
  }
  return HTREEITEM{};
}

struct Figures {
  double open = 1e9, department = 1e9, search = 1e9, domain = 1e9, tick = 1e9;
  std::size_t departmentIds = 0, domainRows = 0;
};

void MeasureOnce(const CUserSelModel::Source& organisation, Figures& f) {
  QElapsedTimer timer;
  timer.start();
  auto dialog = std::make_unique<CUserSelDlg>(nullptr, organisation);
  dialog->Create();
  f.open = std::min(f.open, Ms(timer));
  dialog->show();
  QApplication::setActiveWindow(dialog.get());
  QCoreApplication::processEvents();

  // The company department, added by Enter in the organisation tree, then confirmed.
  CUserList& tree = dialog->OrganisationTree();
  tree.SelectItem(FindRow(tree, kCompany));
  dialog->UpdateStates();
  timer.restart();
  PressEnter(&tree);
  const CUserSelModel::Result chosen = dialog->Model().Confirm();
  f.department = std::min(f.department, Ms(timer));
  f.departmentIds = chosen.ids.size();

  // A search that matches everybody, then its domain node added by Enter.
  timer.restart();
  dialog->SearchBox().setText(QStringLiteral("user"));
  f.search = std::min(f.search, Ms(timer));
  CUserList& results = dialog->ResultTree();
  results.SelectItem(results.GetRootItem());
  dialog->UpdateStates();
  timer.restart();
  PressEnter(&results);
  f.domain = std::min(f.domain, Ms(timer));
  f.domainRows = static_cast<std::size_t>(dialog->ChosenList().GetCount());

  timer.restart();
  dialog->UpdateStates();
  f.tick = std::min(f.tick, Ms(timer));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  const CUserSelModel::Source organisation = Organisation();

  double reference = 1e9;
  std::size_t referenceCount = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    std::unordered_set<std::int32_t> ids;
    for (const ContactInfo& person : organisation.persons)
      ids.insert(person.m_nId);
    reference = std::min(reference, Ms(timer));
    referenceCount = ids.size();
  }

  Figures f;
  for (int run = 0; run < kRuns; ++run)
    MeasureOnce(organisation, f);

  std::printf("one pass over the %zu persons (ids into a hash set): %.2f ms\n", referenceCount,
              reference);
  std::printf("open the picker (copy, tree of %d rows):            %8.2f ms\n", kPeople, f.open);
  std::printf("add the company department and confirm (%zu ids):  %8.2f ms (aim %.0f)\n",
              f.departmentIds, f.department, kAimMs);
  std::printf("search matching everybody:                          %8.2f ms\n", f.search);
  std::printf("add the domain node (%zu chosen rows):              %8.2f ms (aim %.0f)\n",
              f.domainRows, f.domain, kAimMs);
  std::printf("one tick of the add state, all chosen:              %8.2f ms\n", f.tick);
  const bool complete = f.departmentIds == static_cast<std::size_t>(kPeople - 1) &&
                        f.domainRows == static_cast<std::size_t>(kPeople);
  if (!complete) std::printf("the picker did not choose everybody\n");
  const bool within = complete && f.department < kAimMs && f.domain < kAimMs;
  std::printf("aims (%.0f ms): %s\n", kAimMs, within ? "met" : "OVER");
  return within ? 0 : 1;
}
