#pragma once
// The people the main window's search box looks through (SearchSourceCalls.h): the persons of
// the contact store that are listed and no visitors, then the visitors under the source groups
// of the visitor conversation pane; the quick filter and the visitors' row texts of the contact
// lists. The program registers it while the contact model and the panes live. UI thread.

#include "SearchSourceCalls.h"

class CContactModel;
class ContactPanesForMainWindow;

class SearchSourceForMainWindow final : public SearchSourceCalls {
 public:
  SearchSourceForMainWindow(CContactModel& model, const ContactPanesForMainWindow& panes);

  void VisitCandidates(const std::function<void(const ContactInfo&)>& visit) const override;
  const ContactInfo* FindCandidate(std::int32_t id, bool visitor) const override;
  bool Matches(const QString& text, const ContactInfo& info) const override;
  QString VisitorText(const ContactInfo& info) const override;
  bool FindContact(std::int32_t id, ContactInfo& info) const override;
  void SelectInVisitorPanes(std::int32_t id) override;

 private:
  // Hands the visitors under the visitor pane's groups to visit, in tree order, until it
  // returns false.
  void VisitVisitors(const std::function<bool(const ContactInfo&)>& visit) const;

  CContactModel& m_model;
  const ContactPanesForMainWindow& m_panes;
};
