// The main window of alice signed in to the stand-in service, over the contact model and panes
// the program makes: every tab shows its own pane alone, the organisation filled from the
// service's directory, and the picture of each tab is recorded.

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ContactModel.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "GeneratedSkin.h"
#include "KivDlg.h"
#include "MainPanelElements.h"
#include "MainWindowStandIns.h"
#include "RecordingTrayBackend.h"
#include "RecvThread.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "UserSetup.h"
#include "contactviews/bridges/MainWindowContacts.h"
#include "contactviews/panes/UserListDlg.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;

class MainWindowTabsWithService : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    m_savedSetup = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(UserFolders::UserFolder() + QStringLiteral("/setup.ini"));
    m_main->window().AcceptAndRoute(kMsgPresenceChanged);
  }
  void TearDown() override {
    m_window.reset();
    UserSetup::Instance() = m_savedSetup;
    UserFolderFixture::TearDown();
  }

  // The window as the program opens it after the sign-in, on fake desktop backends.
  void OpenWindow() {
    m_window = std::make_unique<CKivDlg>();
    m_window->UseDesktopBackends({std::make_unique<FakeHotKeyBackend>(),
                                  std::make_unique<RecordingTrayBackend>(),
                                  std::make_unique<FakeProcessExit>()});
    ASSERT_TRUE(m_window->Create());
    m_window->resize(309, 687);
    ShowActive(m_window.get());
  }
  // A click on the element as the mouse gives it.
  void ClickElement(int id) {
    const QPoint centre = m_window->Element(id).ClientRect().center();
    MoveMouse(m_window.get(), centre);
    PressMouse(m_window.get(), centre);
    ReleaseMouse(m_window.get(), centre);
    ASSERT_TRUE(DrainPostedMessages());
  }

  GeneratedSkin m_skin;
  UserSetup m_savedSetup;
  // The stand-ins of what lies above the contact views, then the contact model and the views
  // registered over them, as the program's signed-in period makes them.
  MainWindowStandIns m_standIns;
  MainWindowContacts m_contacts;
  std::unique_ptr<CKivDlg> m_window;
};

}  // namespace

TEST_F(MainWindowTabsWithService, EachTabShowsItsOwnPaneFilledFromTheService) {
  CRecvThread thread;
  ASSERT_TRUE(SignInWithContacts(thread, m_contacts.Model(), [](const CContactStore& store) {
    return store.OwnRecord().m_nId == kAlice && store.FindCached(kBob) != nullptr;
  }));
  OpenWindow();
  MainWindowTabs& tabs = m_window->Panes().Tabs();
  struct Shot {
    const char* name;
    std::function<void()> select;
    PaneSlot pane;
  };
  const Shot shots[] = {
      {"organisation", [&] { tabs.SelectOrganisation(); }, PaneSlot::Organisation},
      {"friends", [&] { tabs.SelectFriends(); }, PaneSlot::Friends},
      {"publicgroups", [&] { tabs.SelectPublicGroups(); }, PaneSlot::PublicGroups},
      {"contactgroups", [&] { tabs.SelectContactGroups(); }, PaneSlot::ContactGroups},
      {"recent", [&] { ClickElement(MainElement::kRecentTab); }, PaneSlot::Recent},
      {"visitors", [&] { ClickElement(MainElement::kVisitorsTab); }, PaneSlot::Visitors},
      {"service", [&] { ClickElement(MainElement::kServiceTab); }, PaneSlot::Staff},
      {"appcenter", [&] { ClickElement(MainElement::kAppCenterTab); }, PaneSlot::AppCenter},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    shot.select();
    ProcessEvents();
    // The tab's own pane shows, alone, below the tab row.
    MainWindowPane* pane = tabs.Pane(shot.pane);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(tabs.VisiblePane(), pane);
    QWidget* widget = pane->Widget();
    ASSERT_TRUE(widget->isVisible());
    EXPECT_GE(widget->mapTo(m_window.get(), QPoint(0, 0)).y(), 196);
    for (PaneSlot other : {PaneSlot::Organisation, PaneSlot::Friends, PaneSlot::Recent,
                           PaneSlot::Visitors, PaneSlot::AppCenter}) {
      if (other != shot.pane && tabs.Pane(other))
        EXPECT_FALSE(tabs.Pane(other)->Widget()->isVisible());
    }
    const QImage picture = Grab(m_window.get());
    SaveScreenshot(picture, QStringLiteral("mainwindow-tab-%1").arg(QLatin1String(shot.name)));
    if (shot.pane == PaneSlot::Organisation) {
      // The service's departments are listed, alice among her department's people.
      auto* organisation = dynamic_cast<CUserListDlg*>(pane);
      ASSERT_NE(organisation, nullptr);
      organisation->SelectContactRow(kAlice);  // her department opens
      EXPECT_FALSE(organisation->List().ItemsOfPerson(kAlice).empty());
      // Their names are drawn in dark ink on the pane.
      const QRect area(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
      EXPECT_TRUE(
          HasInk(picture, area, Qt::black, picture.pixelColor(area.bottomLeft() + QPoint(4, -4))));
    }
  }
}
