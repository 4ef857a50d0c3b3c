/*
 * Connects the activity feed to the main window. One object registers itself for the feed's calls,
 * hands answers to the FeedController, page requests to m_queries, and the results to the feed
 * views, the detail and personal windows and the publish window. The controller, and with it the
 * context that the views share, is made when the first feed view or the publish window is asked
 * for; until then answers are dropped and no detail or personal window can be made. Windows are
 * created on first use and afterwards only hidden. Results are shown only in windows that exist
 * already.
 */
#include "FeedForMainWindow.h"

#include <QDateTime>
#include <QFileDialog>

#include "AttachmentReceiver.h"
#include "ColMainDlg.h"
#include "ColPublishDlg.h"
#include "ContactModelCalls.h"
#include "ContactStore.h"
#include "ContactViewWindowCalls.h"
#include "DongTaiShowDlg.h"
#include "FeedActions.h"
#include "FeedController.h"
#include "FeedLinks.h"
#include "FeedMessages.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "FeedValues.h"
#include "GoogleMapInfo.h"
#include "HtmlDialogEx.h"
#include "KivDlg.h"
#include "MainPanelElements.h"
#include "MainWindowTabs.h"
#include "PictureUploadQueue.h"
#include "PostQueue.h"
#include "SharedPictures.h"
#include "ShowMsgBox.h"
#include "ShowSrcPic.h"

namespace {

std::int64_t Now() {
  return QDateTime::currentSecsSinceEpoch();
}

// A feed view as a content area of the main window.
class FeedViewPane final : public MainWindowPane {
 public:
  // The pane owns the view and deletes it; m_views in FeedForMainWindow only refers to it.
  explicit FeedViewPane(CDongTaiShowDlg* view) : m_view(view) {}
  ~FeedViewPane() override { delete m_view; }
  QWidget* Widget() override { return m_view; }
  // Only the flag is kept, so that IsPaneTimerRunning can report it; no timer is started here.
  void SetPaneTimer(bool running) override { m_timer = running; }
  bool IsPaneTimerRunning() const override { return m_timer; }
  void TakeFocus() override { m_view->setFocus(); }
  void ReloadSkinIfBehind(const QString&) override {}
  std::vector<std::uint32_t> SelectedIds() const override { return {}; }
  int ItemCount() const override { return 0; }

 private:
  CDongTaiShowDlg* m_view;
  bool m_timer = false;
};

// Gives 0 while there is no main window. The views and feed windows receive it as a function, so
// they read the current count whenever they need it.
int HomeUnread() {
  CKivDlg* main = CKivDlg::Instance();
  return main ? main->Panes().Tabs().FeedUnread(0) : 0;
}

}  // namespace

// The three functions given to m_queries show the home list, refresh the personal page, and open
// the personal page of a contact. They capture this and look up their window on each call, so they
// can be set before any window exists.
FeedForMainWindow::FeedForMainWindow(const CContactStore& store)
    : m_store(store),
      m_queries({[this](const FeedPageRequest& request) {
                   // A request from the first item (the tab opened, the page emptied) lists
                   // the page anew, so that new items come in at the top and deleted ones go.
                   if (request.start == 0) FeedPages().homeShown = 0;
                   if (CDongTaiShowDlg* home = View(0)) home->ShowHomeFeed();
                 },
                 [this](const FeedPageRequest&) {
                   // A refresh uses only an existing personal window, whereas the open request
                   // below makes one if needed and brings it up.
                   if (CColMainDlg* personal = ExistingFeedWindow(CColMainDlg::kPersonalMode))
                     personal->ShowPersonalPage(PersonalContactId.load());
                 },
                 [this](std::int32_t contactId) {
                   if (CColMainDlg* personal = FeedWindow(CColMainDlg::kPersonalMode)) {
                     personal->ShowPersonalPage(contactId);
                     personal->Present();
                   }
                 }}) {
  // From here on the feed's calls reach this object, although the controller is still missing; the
  // methods below check for that.
  FeedCalls::Register(this);
  FeedAnswerCalls::Register(this);
  FeedViewCalls::Register(this);
  FeedWindowCalls::Register(this);
  m_context.now = Now;
  m_context.queueDownload = [](std::uint32_t owner, std::uint32_t fileId) {
    AttachmentReceiver::Current().QueueDownload(
        {owner, fileId, 0, ReceivedPicturePath(owner, fileId)});
  };
}

// Unregisters in the reverse order of the constructor, so that no call reaches the object while
// its members are destroyed.
FeedForMainWindow::~FeedForMainWindow() {
  FeedWindowCalls::Register(nullptr);
  FeedViewCalls::Register(nullptr);
  FeedAnswerCalls::Register(nullptr);
  FeedCalls::Register(nullptr);
}

// View 0 is the home list; every other number means the related list. The result is null until
// CreateFeedView has made that view.
CDongTaiShowDlg* FeedForMainWindow::View(int view) const {
  return m_views[view == 0 ? 0 : 1].data();
}

// Runs once, before the first view or the publish window is made. It reads the own contact's id
// and domain, so the own record has to be filled by then. The actions hold a reference to the
// controller and are therefore made after it.
void FeedForMainWindow::MakeController() {
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  m_context.ownId = own.m_nId;
  m_context.emoticonCodes = g_sharedPictures.emoticonCodes;
  m_context.emoticonFiles = g_sharedPictures.emoticonFiles;
  // This list is taken once, so later contact changes do not show in it. The candidates function
  // below builds a new list on each call.
  m_context.people = Candidates();
  m_controller = std::make_unique<FeedController>(m_queue, *this, own.m_nId, own.m_strDomain, Now);
  FeedActions::Host host;
  // Owner 1 puts the question over the detail window, which is made if it is missing; any other
  // owner puts it over the main window.
  host.ask = [this](const QString& text, int owner) {
    QWidget* over = owner == 1 ? static_cast<QWidget*>(FeedWindow(CColMainDlg::kDetailMode))
                               : static_cast<QWidget*>(CKivDlg::Instance());
    return ShowMsgBox(over, text, 1, QStringLiteral("提示"), 1, 1, 3);
  };
  host.candidates = [this] { return Candidates(); };
  host.hideDetail = [this] {
    if (CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode)) detail->HideWindow();
  };
  host.unread = [](int view) { return CKivDlg::Instance()->Panes().Tabs().FeedUnread(view); };
  // The count is stored before the badge is updated, because ShowAppCentreBadge reads both counts
  // back from the tabs.
  host.showUnread = [this](int view, int count, const QString& caption) {
    CKivDlg* main = CKivDlg::Instance();
    main->Panes().Tabs().SetFeedUnread(view, count);
    CExControl& button =
        main->Element(view == 0 ? MainElement::kFeedHome : MainElement::kFeedRelated);
    button.SetText(caption);
    button.Invalidate();
    ShowAppCentreBadge();
  };
  // m_navigation is made only at the end of this method. The function reads the member when it is
  // called, not now, so the order does no harm.
  host.showPictures = [this](int index, const QStringList& names) {
    m_navigation->ShowPagePictures(index, names);
  };
  m_actions = std::make_unique<FeedActions>(*m_controller, std::move(host));
  m_navigation = std::make_unique<FeedNavigation>(NavigationHost());
}

// Supplies what a click on a feed page can lead to. Opening pages and cards is done directly;
// likes, unlikes and deletions are posted as messages, so the click's handler returns before they
// are carried out.
FeedNavigation::Host FeedForMainWindow::NavigationHost() {
  FeedNavigation::Host host;
  host.openPersonal = [this](std::int32_t contactId) {
    if (CColMainDlg* personal = FeedWindow(CColMainDlg::kPersonalMode)) {
      personal->ShowPersonalPage(contactId);
      personal->Present();
    }
  };
  host.openDetail = [this](const QString& itemSid, int mode, int discussId) {
    if (CColMainDlg* detail = FeedWindow(CColMainDlg::kDetailMode)) {
      detail->ShowFeedItem(itemSid, mode, discussId);
      detail->Present();
    }
  };
  host.showContactCard = [](std::int32_t contactId) {
    ContactViewWindowCalls::Current().ShowContactCard(contactId);
  };
  // Looks up the main window at each call rather than keeping a handle from the time the host was
  // made.
  const auto main = [] {
    return CKivDlg::Instance() ? CKivDlg::Instance()->GetSafeHwnd() : HWND{};
  };
  host.like = [main](std::int32_t itemSid) { ::PostMessage(main(), kMsgFeedLike, 0, itemSid); };
  // A deletion on the personal page goes to the personal window if there is one, so the question
  // can be asked there; otherwise the main window gets it.
  host.askDelete = [this, main](std::int32_t itemSid, bool personalPage) {
    CColMainDlg* personal = personalPage ? ExistingFeedWindow(CColMainDlg::kPersonalMode) : nullptr;
    ::PostMessage(personal ? personal->GetSafeHwnd() : main(), kMsgFeedDelete, 0, itemSid);
  };
  host.unlike = [main](std::int32_t likeSid) {
    ::PostMessage(main(), kMsgFeedComments, kFeedActionUnlike, likeSid);
  };
  host.ownLikeSid = [this](std::int32_t itemSid) {
    // Starts at -1, the value that stands for no like row.
    std::int32_t likeSid = -1;
    GetOwnLikeSid(likeSid, itemSid, ContactModelCalls::Current().OwnRecord().m_nId);
    return likeSid;
  };
  host.siblingFiles = [](std::uint32_t fileId) {
    std::vector<std::uint32_t> files;
    GetFeedSiblingFileIds(files, fileId);
    return files;
  };
  host.showPictures = [](const QStringList& paths, int index) { OpenPictureViewer(paths, index); };
  return host;
}

// Slot 1 holds the personal window and slot 0 the detail window. This never creates one, so
// callers must expect null.
CColMainDlg* FeedForMainWindow::ExistingFeedWindow(int mode) const {
  return m_windows[mode == CColMainDlg::kPersonalMode ? 1 : 0].get();
}

// Returns the window of that mode and makes it on first use. Null without a controller, because
// requestDelete uses the controller and m_context is filled together with it. A new window is left
// hidden; the caller fills it and then calls Present.
CColMainDlg* FeedForMainWindow::FeedWindow(int mode) {
  if (!m_controller) return nullptr;
  // A reference to the slot, so that the assignment below stores the new window in m_windows.
  std::unique_ptr<CColMainDlg>& window = m_windows[mode == CColMainDlg::kPersonalMode ? 1 : 0];
  if (window) return window.get();
  CColMainDlg::Host host;
  host.ask = [](QWidget* owner, const QString& text) {
    return ShowMsgBox(owner, text, 1, QStringLiteral("提示"), 1, 1, 3);
  };
  host.requestDelete = [this](std::int32_t itemSid) { m_controller->RequestFeedDelete(itemSid); };
  // Goes straight to m_queries and not through RequestFeedPage, since these windows have no unread
  // count of their own to clear.
  host.requestPage = [this](const FeedPageRequest& request) { m_queries.RequestPage(request); };
  const HWND target = CKivDlg::Instance() ? CKivDlg::Instance()->GetSafeHwnd() : HWND{};
  window = std::make_unique<CColMainDlg>(mode, target, m_context, HomeUnread, std::move(host));
  window->Create();
  window->hide();
  return window.get();
}

// The windows are hidden, not destroyed, so they are reused when opened again.
void FeedForMainWindow::HideFeedWindows() {
  for (const std::unique_ptr<CColMainDlg>& window : m_windows) {
    if (window) window->HideWindow();
  }
  if (m_publish) m_publish->HideWindow();
}

// The controller has to come first, as storeOwnFeed uses it without a check. The publish window is
// made once and presented again on later calls.
void FeedForMainWindow::OpenFeedPublish() {
  if (!m_controller) MakeController();
  if (!m_publish) {
    CColPublishDlg::Host host;
    host.storeOwnFeed = [this](const FeedPost& post) { return m_controller->StoreOwnFeed(post); };
    host.candidates = [this] { return Candidates(); };
    // An unknown contact gives an empty name, which the publish window receives in place of an
    // error.
    host.contactName = [](std::int32_t id) {
      const ContactInfo contact = LookUpContact(id, false);
      return contact.m_nId == -1 ? QString() : contact.m_strName;
    };
    host.choosePictures = [](QWidget* owner) {
      return QFileDialog::getOpenFileNames(
          owner, QString(), QString(),
          QStringLiteral("图片文件 (*.jpeg *.png *.jpg *.gif *.bmp);;jpeg文件(*.jpeg);;"
                         "jpg文件(*.jpg);;png文件(*.png);;gif文件(*.gif);;bmp文件(*.bmp)"));
    };
    host.tell = [](QWidget* owner, const QString& text) {
      ShowMsgBox(owner, text, 1, QStringLiteral("提示"), 1, 0, 1);
    };
    host.upload = [](const PictureUpload& upload) {
      PictureUploadQueue::Current().QueueUpload(upload);
    };
    // The recently mentioned contacts are kept by the detail window, so that both windows share
    // one list. Asking for them creates that window, still hidden, if it does not exist; without
    // it the list is empty.
    host.recentAt = [this] {
      CColMainDlg* detail = FeedWindow(CColMainDlg::kDetailMode);
      return detail ? detail->RecentAt() : std::vector<std::int32_t>{};
    };
    host.setRecentAt = [this](std::vector<std::int32_t> ids) {
      if (CColMainDlg* detail = FeedWindow(CColMainDlg::kDetailMode))
        detail->SetRecentAt(std::move(ids));
    };
    host.now = Now;
    host.ownId = [] { return ContactModelCalls::Current().OwnRecord().m_nId; };
    // The location service of [map] IpLocatorHost; without one the post goes without a place.
    host.locate = [](IpLocation& place) { return LocateByIp(QString(), place) == kMapLookupDone; };
    m_publish = std::make_unique<CColPublishDlg>(std::move(host));
    m_publish->Create();
  }
  m_publish->Present();
}

// Marks the app centre tab when either feed list has unread items. It reads the tabs' counts, so
// call it after they have changed.
void FeedForMainWindow::ShowAppCentreBadge() {
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  CExControl& button = main->Element(MainElement::kAppCenterTab);
  const bool marked =
      main->Panes().Tabs().FeedUnread(0) > 0 || main->Panes().Tabs().FeedUnread(1) > 0;
  // The offset selects a frame of the button's image: with a frame width of 40 it is 120 when
  // marked and 0 otherwise.
  button.m_nFrameOffset = marked ? 3 * button.m_nFrameWidth : 0;
  button.Invalidate();
}

// Built anew from the contact store on each call, in the store's row order, so names changed in
// the meantime are picked up.
std::vector<MentionCandidate> FeedForMainWindow::Candidates() const {
  std::vector<MentionCandidate> people;
  for (int row = 0; row < m_store.PersonCount(); ++row) {
    const ContactInfo& person = m_store.PersonAt(row);
    people.push_back({person.m_nId, person.m_strName});
  }
  return people;
}

void FeedForMainWindow::RequestFeedPage(const FeedPageRequest& request) {
  // Opening a feed tab cleared its unread count before it asked for its page.
  ShowAppCentreBadge();
  m_queries.RequestPage(request);
}

// MakeController runs first because it fills m_context, which the view is given. The returned pane
// owns the view; m_views keeps only a reference, used for later updates.
std::unique_ptr<MainWindowPane> FeedForMainWindow::CreateFeedView(int view, QWidget* parent) {
  if (!m_controller) MakeController();
  const HWND target = CKivDlg::Instance() ? CKivDlg::Instance()->GetSafeHwnd() : HWND{};
  auto* shown =
      new CDongTaiShowDlg(parent, view == 0 ? CDongTaiShowDlg::kHome : CDongTaiShowDlg::kRelated,
                          target, m_context, HomeUnread);
  m_views[view == 0 ? 0 : 1] = shown;
  return std::make_unique<FeedViewPane>(shown);
}

// Pending requests are kept in the controller, so without one there is no own row that this answer
// could settle.
void FeedForMainWindow::OnFeedPublished(std::uint32_t transid, std::uint32_t errcode,
                                        std::int32_t sid) {
  if (m_controller) m_controller->OnFeedPublished(transid, errcode, sid);
}

void FeedForMainWindow::MarkFeedDeleted(std::int32_t sid) {
  if (m_controller) m_controller->MarkFeedDeleted(sid);
}

// Without a controller the result is 0, as no stored comment can belong to the answer.
std::int32_t FeedForMainWindow::OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                                                std::uint32_t transid, std::int32_t commentTime) {
  return m_controller ? m_controller->OnCommentAnswer(errcode, commentSid, transid, commentTime)
                      : 0;
}

void FeedForMainWindow::OnLikeAnswer(std::uint32_t errcode, std::uint16_t command,
                                     std::uint32_t transid, std::int32_t sid, std::int32_t time) {
  if (m_controller) m_controller->OnLikeAnswer(errcode, command, transid, sid, time);
}

void FeedForMainWindow::ShowMessageBox(const QString& title, const QString& text) {
  ShowMsgBox(CKivDlg::Instance(), text, 1, title, 1, 0, 1);
}

// Takes the element with that id out of the home list and out of an existing personal page. The
// related list and the detail window are left as they are.
void FeedForMainWindow::PushFeedHtmlToViews(const QString& elementId) {
  if (CDongTaiShowDlg* home = View(0)) home->RemoveFeedElement(elementId);
  if (CColMainDlg* personal = ExistingFeedWindow(CColMainDlg::kPersonalMode))
    personal->View().RemoveFeedElement(elementId);
}

// Open means that the detail window is visible; one that was made but is hidden does not count.
bool FeedForMainWindow::IsOpen() const {
  const CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode);
  return detail && detail->isVisible();
}

// Needs an existing detail window and a positive sid; it does not make a window for an answer. The
// view's current page mode is passed back in, so showing the item again does not change the mode.
void FeedForMainWindow::ShowFeedPage(std::int32_t feedSid) {
  CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode);
  if (!detail || feedSid <= 0) return;
  CDongTaiShowDlg& view = detail->View();
  // The comment answer shows the page with the comment at once.
  view.ShowFeedPage(feedSid, 0, view.PageMode());
}

// Does nothing if the publish window was never made. OnPublished is called while the window is
// still shown, and it is hidden last.
void FeedForMainWindow::PostPublished() {
  if (!m_publish) return;
  ShowMsgBox(m_publish.get(), QStringLiteral("发布成功。"), 1, QStringLiteral("提示"), 1, 0, 1);
  m_publish->OnPublished();
  m_publish->HideWindow();
}

// With homeShown at 0 the home page is listed from its start again instead of being continued.
void FeedForMainWindow::FeedListChanged() {
  FeedPages().homeShown = 0;
  m_queries.RequestPage({1, 0, kFeedPageSize, 0});
}

// Reports a forward only while the detail window is visible. The window is told of a change only
// if it still shows the forwarded item, since the user may have moved on to another one; the
// message and the script call follow in both cases.
void FeedForMainWindow::ForwardPublished(std::int32_t sourceSid) {
  CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode);
  if (!detail || !detail->isVisible()) return;
  if (detail->View().CurrentItemSid() == sourceSid)
    ::PostMessage(detail->GetSafeHwnd(), kMsgFeedDetailChanged, 30034, sourceSid);
  ShowMsgBox(detail, QStringLiteral("转发成功。"), 1, QStringLiteral("提示"), 1, 0, 1);
  detail->View().PageHost().CallScriptFunction(QStringLiteral("delforwardcon"), {});
}

// Tells the home list and an existing personal page of a confirmed change. The command is 30019
// for a like and 30020 for an unlike, and the item's sid travels as the second message parameter.
void FeedForMainWindow::PostLikeToLists(WPARAM command, std::int32_t itemSid) {
  if (CDongTaiShowDlg* home = View(0))
    ::PostMessage(home->GetSafeHwnd(), kMsgFeedLikeConfirmed, command, itemSid);
  if (CColMainDlg* personal = ExistingFeedWindow(CColMainDlg::kPersonalMode))
    ::PostMessage(personal->GetSafeHwnd(), kMsgFeedLikeConfirmed, command, itemSid);
}

// The lists need only the item's sid, but the detail page also needs the like's sid, which a later
// unlike has to name. One message has no room for the command and two sids, so both travel in a
// FeedLikeLink whose ownership is passed to PostToWindow.
void FeedForMainWindow::LikeConfirmed(std::int32_t likeSid, std::int32_t itemSid) {
  PostLikeToLists(30019, itemSid);
  if (CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode))
    PostToWindow(detail->GetSafeHwnd(), kMsgFeedDetailLike, 30019,
                 std::make_unique<FeedLikeLink>(FeedLikeLink{likeSid, itemSid}));
}

// After an unlike there is no like sid to pass on, so a plain message with the item's sid is
// enough for the detail window too.
void FeedForMainWindow::UnlikeConfirmed(std::int32_t itemSid) {
  PostLikeToLists(30020, itemSid);
  if (CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode))
    ::PostMessage(detail->GetSafeHwnd(), kMsgFeedDetailChanged, 30020, itemSid);
}

// Only the detail window is told, and it gets the comment's sid, not the item's.
void FeedForMainWindow::CommentRemoved(std::int32_t commentSid) {
  if (CColMainDlg* detail = ExistingFeedWindow(CColMainDlg::kDetailMode))
    ::PostMessage(detail->GetSafeHwnd(), kMsgFeedDetailChanged, 30033, commentSid);
}

void FeedForMainWindow::ShowMessage(const QString& text) {
  ShowMessageBox(QStringLiteral("提示"), text);
}
