/*
 * Chooses which list type fills a contact pane and which line its empty tree shows. The pane's
 * list type decides, and for type 0 its display mode as well. The two switches are separate, so a
 * new list type needs a case in each if it is to show a line of its own.
 */
#include "contactviews/panes/ContactPaneLists.h"

#include "AppGlobals.h"
#include "contactviews/panes/ColleagueList.h"
#include "contactviews/panes/ContactGroupPaneList.h"
#include "contactviews/panes/FriendGroupList.h"
#include "contactviews/panes/FriendList.h"
#include "contactviews/panes/OrganisationList.h"
#include "contactviews/panes/PublicGroupPaneList.h"
#include "contactviews/panes/RecentPaneList.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/panes/VisitorList.h"

QString PaneEmptyText(int listType) {
  switch (listType) {
    case 2:
      return QStringLiteral("还没有联系人组");
    case 3:
      return QStringLiteral("还没有加入任何群");
    case 5:
      return QStringLiteral("还没有好友");
    case 7:
      return QStringLiteral("还没有同事");
    default:
      return {};
  }
}

std::unique_ptr<ContactPaneList> MakeContactPaneList(CUserListDlg& pane) {
  // Set before the choice, so a pane that gets no list has its line set too.
  pane.List().m_strEmptyText = PaneEmptyText(pane.ListType());
  switch (pane.ListType()) {
    case 0:
      if (pane.ShowType() == 2) return std::make_unique<FriendGroupList>(pane);
      return std::make_unique<OrganisationList>(pane);
    case 2:
      return std::make_unique<ContactGroupPaneList>(pane);
    case 3:
      return std::make_unique<PublicGroupPaneList>(pane);
    case 4:
      // The recent list takes a reference, so without recent data the pane gets no list.
      if (pane.Recent() == nullptr) return nullptr;
      return std::make_unique<RecentPaneList>(pane, *pane.Recent());
    case 5:
      return std::make_unique<FriendList>(pane);
    case 6:
      return std::make_unique<VisitorList>(pane, g_strTitleName);
    case 7:
      return std::make_unique<ColleagueList>(pane);
    default:
      return nullptr;
  }
}
