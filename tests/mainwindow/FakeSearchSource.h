#pragma once
// The people a search of the main window's tests looks through: a plain list, matched by name or
// account, each visitor's row text "visitor <id>"; counts the scans. Registered for the fake's
// lifetime when asked.

#include <vector>

#include "SearchSourceCalls.h"

class FakeSearchSource final : public SearchSourceCalls {
 public:
  FakeSearchSource() = default;
  explicit FakeSearchSource(bool registered) : m_registered(registered) {
    if (registered) Register(this);
  }
  ~FakeSearchSource() override {
    if (m_registered) Register(nullptr);
  }
  FakeSearchSource(const FakeSearchSource&) = delete;
  FakeSearchSource& operator=(const FakeSearchSource&) = delete;

  void VisitCandidates(const std::function<void(const ContactInfo&)>& visit) const override {
    ++scans;
    for (const ContactInfo& info : people)
      visit(info);
  }
  const ContactInfo* FindCandidate(std::int32_t id, bool visitor) const override {
    for (const ContactInfo& person : people) {
      if (person.m_nId == id && (person.m_bIsVisitor == 1) == visitor) return &person;
    }
    return nullptr;
  }
  bool Matches(const QString& text, const ContactInfo& info) const override {
    return info.m_strName.contains(text) || info.m_strAccount.contains(text);
  }
  QString VisitorText(const ContactInfo& info) const override {
    return QStringLiteral("visitor %1").arg(info.m_nId);
  }
  bool FindContact(std::int32_t id, ContactInfo& info) const override {
    for (const ContactInfo& person : people) {
      if (person.m_nId != id) continue;
      info = person;
      return true;
    }
    return false;
  }
  void SelectInVisitorPanes(std::int32_t id) override { selectedInPanes.push_back(id); }

  std::vector<ContactInfo> people;
  mutable int scans = 0;
  std::vector<std::int32_t> selectedInPanes;

 private:
  bool m_registered = false;
};
