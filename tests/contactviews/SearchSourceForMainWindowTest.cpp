// The people the main window's search box looks through, over the contact store: the listed
// persons in list order are candidates; a person hidden from the lists, a visitor the store
// keeps and an unknown id are not, and a person's hit is never answered with a visitor.

#include <gtest/gtest.h>

#include <vector>

#include "ContactModel.h"
#include "SignInValues.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/bridges/SearchSourceForMainWindow.h"

namespace {

ContactInfo Row(std::int32_t id, const char* name, bool listed = true, bool visitor = false) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = QString::fromUtf8(name);
  info.m_strAccount = QStringLiteral("p%1").arg(id);
  info.m_bListShow = listed ? 1 : 0;
  info.m_bIsVisitor = visitor ? 1 : 0;
  return info;
}

TEST(SearchSourceForMainWindowTest, OnlyListedPersonsAreCandidates) {
  CContactModel model;
  model.Store().PutCached(Row(1, "Li Lei"));
  model.Store().PutCached(Row(2, "Han Meimei", false));
  model.Store().PutCached(Row(3, "Visitor Wu", true, true));
  model.Store().PutCached(Row(4, "Lin Tao"));
  ContactPanesForMainWindow panes(model);
  SearchSourceForMainWindow source(model, panes);

  std::vector<std::int32_t> visited;
  source.VisitCandidates([&](const ContactInfo& info) { visited.push_back(info.m_nId); });
  EXPECT_EQ(visited, (std::vector<std::int32_t>{1, 4}));

  struct Case {
    std::int32_t id;
    bool visitor;
    bool found;
  };
  const Case cases[] = {
      {1, false, true},   {4, false, true}, {2, false, false},  // hidden from the lists
      {3, false, false},                                        // the store's visitor is no person
      {3, true, false},  // and without a visitor pane no visitor is a candidate
      {99, false, false},
  };
  for (const Case& c : cases) {
    const ContactInfo* info = source.FindCandidate(c.id, c.visitor);
    EXPECT_EQ(info != nullptr, c.found) << c.id << " visitor " << c.visitor;
    if (info) {
      EXPECT_EQ(info->m_nId, c.id);
    }
  }

  // A person hidden after a search is no candidate any more.
  model.Store().PutCached(Row(4, "Lin Tao", false));
  EXPECT_EQ(source.FindCandidate(4, false), nullptr);
}

TEST(SearchSourceForMainWindowTest, AMailAddressAccountMatchesOnlyNameAndAccount) {
  CContactModel model;
  ContactPanesForMainWindow panes(model);
  SearchSourceForMainWindow source(model, panes);
  ContactInfo person = Row(1, "Li Lei");
  person.m_strRealName = QStringLiteral("Lei Li-Real");
  struct Case {
    bool mailAddress;  // the route answer named no numeric account
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {true, "Li Lei", true},  {true, "p1", true},  {true, "Real", false},
      {false, "Li Lei", true}, {false, "p1", true}, {false, "Real", true},
  };
  for (const Case& c : cases) {
    AccountIsMailAddress = c.mailAddress;
    EXPECT_EQ(source.Matches(QString::fromUtf8(c.text), person), c.matches)
        << c.text << " mail address " << c.mailAddress;
  }
  AccountIsMailAddress = true;
}

}  // namespace
