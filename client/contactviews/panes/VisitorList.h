#pragma once
// The visitor list (pane type 6): the organisation's visitors grouped by where they came from
// ("微信粉丝", "移动网站" and, unless the program is titled "Tindrel", "企业APP"), each group
// listing the visitors whose conversation is open, the latest logged message first. The group
// rows are made once; a group's rows are rebuilt from the store when one of its visitors
// changes. A visitor of a source without a group row is not shown.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "ContactInfo.h"
#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

class VisitorList final : public ContactPaneList {
 public:
  static constexpr std::int32_t kWeChatGroup = 1000000;
  static constexpr std::int32_t kMobileSiteGroup = 1000001;
  static constexpr std::int32_t kAppGroup = 1000002;

  // title: the program's title (the app group is left out for "Tindrel").
  VisitorList(CUserListDlg& pane, QString title) : m_pane(pane), m_title(std::move(title)) {}

  // Makes the group rows that are missing and refills every group from the store.
  void Fill() override;
  PaneMenu Menu() override;
  bool OnCommand(UINT id) override;
  bool ClearsBeforeFill() const override { return false; }

  // The visitor's latest state goes into the store, and its group's rows are rebuilt.
  void RefreshVisitorGroup(const ContactInfo& visitor);

 private:
  void RefillGroup(std::int32_t groupId);
  // The visitors of the store whose conversation is open, by the group that shows them.
  std::map<std::int32_t, std::vector<const ContactInfo*>> OpenSessionRows() const;
  // The group's visitor rows become rows (sorted here, the latest logged message first).
  void ResyncGroup(HTREEITEM group, std::vector<const ContactInfo*>& rows);
  void EditVisitorRemark();

  CUserListDlg& m_pane;
  QString m_title;
  std::map<std::int32_t, HTREEITEM> m_groups;  // group id -> its row
};

// The visitor menu: the six items of a visitor who replied, else four.
PaneMenu VisitorMenu(bool replied);
