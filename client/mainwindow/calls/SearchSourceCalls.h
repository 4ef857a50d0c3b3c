#pragma once
// What the main window's search box reads of the contact model and the panes above it: the
// people a new search looks through, the quick filter, the row text of a visitor and the look-up
// of a person. The contact views register their implementation (UpwardCalls.h); without one a
// search finds nobody. UI thread.

#include <QString>

#include <cstdint>
#include <functional>

#include "ContactInfo.h"
#include "UpwardCalls.h"

class SearchSourceCalls : public UpwardCalls<SearchSourceCalls> {
 public:
  // Hands every candidate of a new search to visit, in order: the organisation's persons that
  // are no visitors and are listed, in list order, then the visitors under the source groups of
  // the visitor conversation pane, in tree order.
  virtual void VisitCandidates(const std::function<void(const ContactInfo&)>& /*visit*/) const {}
  // The candidate of an id as it is now (a visitor of the visitor pane or a person of the
  // organisation), valid until the contacts change; null when it is no candidate any more.
  virtual const ContactInfo* FindCandidate(std::int32_t /*id*/, bool /*visitor*/) const {
    return nullptr;
  }
  // The quick filter: the text occurs in the person's name (or account, ...).
  virtual bool Matches(const QString& /*text*/, const ContactInfo& /*info*/) const {
    return false;
  }
  // The row text of a visitor.
  virtual QString VisitorText(const ContactInfo& info) const { return info.m_strName; }
  // The person of an id (the own record included); false when nobody is known.
  virtual bool FindContact(std::int32_t /*id*/, ContactInfo& /*info*/) const { return false; }
  // The person's item becomes the caret item and only selection of the visitor conversation
  // and customer-service staff panes.
  virtual void SelectInVisitorPanes(std::int32_t /*id*/) {}
};
