#pragma once
// The contact views' windows as the main window reaches them (ContactViewWindowCalls.h): the
// contact picker of a new conversation runs here, over the contact store, with the signed-in
// user already chosen and fixed, and OK only once somebody else is chosen too. The program
// registers it while the contact model lives. UI thread.

#include "ContactViewWindowCalls.h"

class CContactStore;
class ContactPanesForMainWindow;

class ContactViewWindowsForMainWindow final : public ContactViewWindowCalls {
 public:
  ContactViewWindowsForMainWindow(const CContactStore& store,
                                  const ContactPanesForMainWindow& panes)
      : m_store(store), m_panes(panes) {}

  std::optional<std::vector<std::int32_t>> PickContacts(std::int32_t ownId) override;
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& preset) override;
  void StartMultiChat(const std::vector<std::int32_t>& ids, bool chooseFiles) override;
  HWND StartMultiChatWindow(const std::vector<std::int32_t>& ids) override;
  void OpenChatWindow(std::int32_t contactId, bool chooseFiles) override;
  void ShowContactCard(std::int32_t contactId) override;
  void SetVisitorRemark(std::int32_t visitorId, const QString& remark) override;
  void TransferVisitor(std::int32_t visitorId, QWidget* parent) override;

 private:
  const CContactStore& m_store;
  const ContactPanesForMainWindow& m_panes;
};
