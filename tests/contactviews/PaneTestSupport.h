#pragma once
// The contact panes over a signed-in account: a contact table the tests seed, the contact
// store over it, a main window that records what the panes ask of it, and prompts that answer
// from a script and record what was asked.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "ContactStore.h"
#include "SignedInAccount.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/UserListDlg.h"

class RecordingPaneHost : public ContactPaneHost {
 public:
  bool OpenContactConversation(const ContactInfo& contact) override;
  void OpenChatWindow(std::int32_t contactId, bool chooseFiles) override;
  HWND StartMultiChat(bool chooseFiles, const std::vector<std::int32_t>& ids) override;
  void BroadcastTo(const std::vector<std::int32_t>& ids,
                   const std::vector<ContactInfo>& receivers) override;
  void MailToContacts(const std::vector<std::int32_t>& ids) override;
  void OpenPersonalSetup() override { calls << QStringLiteral("personal setup"); }
  void OpenFriendValidationSetup() override { calls << QStringLiteral("friend validation setup"); }
  void OpenSystemSetup(int page) override;
  void OpenHistoryFor(std::int32_t id, bool group) override;
  void ShowContactCard(std::int32_t id) override;
  void PostMainWindowCommand(UINT id) override;
  void TransferVisitor(int mode, std::int32_t visitorId) override;
  void SetVisitorRemark(std::int32_t visitorId, const QString& remark) override;
  bool HasUnreadMessages(std::int32_t contactId) override;
  bool HasAnyUnreadMessages() override { return !unread.empty(); }
  bool OfflineFileRoute() override { return offlineFileRoute; }
  QString Account() override { return account; }
  bool SendingDisabled() override { return sendingDisabled; }
  void SendFilesToContacts(std::int32_t groupId, const std::vector<std::int32_t>& ids,
                           const std::vector<QString>& files,
                           const std::vector<QString>& folders) override;
  void OpenRegistrationPage(bool findOrganisation) override;
  void OpenFindDialog() override { calls << QStringLiteral("find dialog"); }

  QStringList calls;
  std::vector<std::int32_t> unread;
  bool offlineFileRoute = false;
  bool sendingDisabled = false;
  bool oneUnreadConversation = false;
  QString account = QStringLiteral("tester@demo.pelquardo");
};

// Answers in order (true: OK) and records "notice: text" / "question: text".
class ScriptedPrompts : public PanePrompts {
 public:
  ScriptedPrompts() { PanePrompts::Register(this); }
  ~ScriptedPrompts() override { PanePrompts::Register(nullptr); }
  void Notify(QWidget* parent, const QString& text, int kind) override;
  bool Ask(QWidget* parent, const QString& text, int kind) override;
  std::optional<QString> EnterName(QWidget* parent, int mode, const QString& initial, bool isNew,
                                   std::int32_t id) override;

  QStringList asked;
  std::deque<bool> answers;
  std::deque<std::optional<QString>> names;
};

// A person or department row of the contact table.
struct PaneContactRow {
  std::int32_t id = 0;
  std::int32_t parentId = 0;
  std::int32_t type = 2;
  QString nickname{};
  QString description{};
  std::int32_t avatar = 0;
};

class PaneFixture : public ::testing::Test {
 protected:
  static constexpr std::int32_t kOwnId = 1001;

  PaneFixture();
  ~PaneFixture() override;

  void AddContact(const PaneContactRow& row);
  void Exec(const QString& sql, const std::vector<SqlValue>& params = {});
  // Reads the table into the store (the own record too).
  void RebuildStore();
  // A created pane of the list type over the store, sized and (visible) shown.
  std::unique_ptr<CUserListDlg> MakePane(int listType, int showType = 1, bool visible = true,
                                         bool numericAccount = false);
  // The item of the first row that shows the person, or none.
  static HTREEITEM ItemOf(const CUserListDlg& pane, std::int32_t id);
  // Expands every item of the pane's list.
  static void ExpandAll(CUserListDlg& pane);
  // A visitor record of a source group, with the time of its latest message.
  static ContactInfo Visitor(std::int32_t id, std::int32_t group, const QString& name,
                             std::uint32_t time, bool open = true);
  // The texts of the shown rows, in order, indented by depth ("  " per level below the top).
  static QStringList ShownRows(const CUserListDlg& pane);

  SignedInAccount m_account;
  CContactStore m_store;
  RecordingPaneHost m_host;
  ScriptedPrompts m_prompts;
};
