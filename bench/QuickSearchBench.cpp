// The main window's search box with a generated organisation of 50,000 people (the names, accounts
// and full names of contacts_bench): the cost of one key (the search or narrowing over the
// contact store through the contact views' search source, and the rows the drop list gets),
// printed beside one plain pass over the store's names, for the words typed letter by letter
// and for the worst word, one that every person matches.
//
// Aim: under 20 ms a key at 50,000, and at most kMaxQuickSearchRows rows handed to the list.
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when a key is over the aim.
//
// Measured (Release, 8-core virtual machine at load 13, best of 5): a first key that finds
// 9,503 people 5.4 ms beside a plain pass of 2.5 ms; narrowing keys 0.2-2.7 ms; a word that every
// one of the 50,000 people matches 3.6-8.7 ms a key beside a plain pass of 1.3-3.2 ms. The
// matches are kept as ids, so such a word no longer copies 50,000 records (it cost 219-353 ms
// when it did). The drop list never gets more than 200 rows.
//
//   quicksearch_bench [people]      (default 50000)

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "BenchMeasures.h"
#include "ContactModel.h"
#include "QuickSearchModel.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/bridges/SearchSourceForMainWindow.h"

namespace {

using BenchMeasures::Ms;

constexpr std::int32_t kFirstPerson = 100000;
constexpr double kAimMs = 20.0;
constexpr int kRepeats = 5;

const char* const kSurnames[] = {"Zhang", "Wang", "Li",  "Zhao", "Chen", "Yang", "Huang", "Zhou",
                                 "Wu",    "Xu",   "Sun", "Ma",   "Hu",   "Guo",  "He",    "Lin"};

void Fill(CContactStore& store, int people) {
  std::mt19937 random(7);
  for (int i = 0; i < people; ++i) {
    ContactInfo row;
    row.m_nId = kFirstPerson + i;
    row.m_nType = 2;
    const QString surname = QString::fromLatin1(kSurnames[random() % std::size(kSurnames)]);
    row.m_strAccount = QStringLiteral("user%1@org.example").arg(row.m_nId);
    row.m_strName = QStringLiteral("%1 %2").arg(surname).arg(i);
    row.m_strRealName = QStringLiteral("%1 Full %2").arg(surname).arg(i);
    row.m_strEmail = row.m_strAccount;
    row.m_strMobile = QStringLiteral("1380%1").arg(row.m_nId);
    row.m_nParentId = 1 + i / 50;
    store.PutCached(row);
  }
}

// One plain pass over the store's persons: a substring test of each name.
double PlainPassMs(const CContactStore& store, const QString& text, int& found) {
  QElapsedTimer timer;
  timer.start();
  found = 0;
  for (int row = 0, count = store.PersonCount(); row < count; ++row)
    found += store.PersonAt(row).m_strName.contains(text) ? 1 : 0;
  return Ms(timer);
}

struct Key {
  double ms = 1e9;  // the best of the repeats
  std::size_t results = 0;
  std::size_t rows = 0;
  int scanned = 0;
};

// Types the word letter by letter (from an empty box) and gives each key's cost.
std::vector<Key> TypeWord(const QString& word, const SearchSourceCalls& source) {
  std::vector<Key> keys(word.size());
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    QuickSearchModel model;
    for (qsizetype n = 1; n <= word.size(); ++n) {
      QElapsedTimer timer;
      timer.start();
      model.Search(word.left(n), source);
      const QuickSearchResults rows = model.Rows(false, source);
      Key& key = keys[n - 1];
      key.ms = std::min(key.ms, Ms(timer));
      key.results = model.Results().size();
      key.rows = rows.staffIds.size() + rows.visitorIds.size();
      key.scanned = model.Scanned();
    }
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int people = BenchMeasures::CountArgument(argc, argv, 50000);
  CContactModel model;
  Fill(model.Store(), people);
  ContactPanesForMainWindow panes(model);
  SearchSourceForMainWindow source(model, panes);

  bool overAim = false;
  const QString words[] = {QStringLiteral("Zhang 12"), QStringLiteral("Full 4"),
                           QStringLiteral("user1")};
  std::printf("%d people; one key = search or narrowing + the drop list's rows (best of %d)\n",
              people, kRepeats);
  std::printf("%-10s | %8s | %8s | %8s | %6s | %s\n", "typed", "key ms", "scanned", "matches",
              "rows", "plain pass over the store's names ms");
  for (const QString& word : words) {
    const std::vector<Key> keys = TypeWord(word, source);
    for (qsizetype n = 1; n <= word.size(); ++n) {
      const Key& key = keys[n - 1];
      int found = 0;
      double plain = 1e9;
      for (int repeat = 0; repeat < kRepeats; ++repeat)
        plain = std::min(plain, PlainPassMs(model.Store(), word.left(n), found));
      std::printf("%-10s | %8.2f | %8d | %8zu | %6zu | %.2f\n", qPrintable(word.left(n)), key.ms,
                  key.scanned, key.results, key.rows, plain);
      overAim =
          overAim || key.ms > kAimMs || key.rows > static_cast<std::size_t>(kMaxQuickSearchRows);
    }
  }
  return overAim ? 1 : 0;
}
