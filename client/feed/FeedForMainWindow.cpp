#include "FeedForMainWindow.h"

#include <QDateTime>

#include "AttachmentReceiver.h"
#include "ContactModelCalls.h"
#include "ContactStore.h"
#include "DongTaiShowDlg.h"
#include "FeedActions.h"
#include "FeedController.h"
#include "FeedLinks.h"
#include "FeedMessages.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "KivDlg.h"
#include "MainPanelElements.h"
#include "MainWindowTabs.h"
#include "PostQueue.h"
#include "SharedPictures.h"
#include "ShowMsgBox.h"

namespace {

std::int64_t Now() {
  return QDateTime::currentSecsSinceEpoch();
}

// A feed view as a content area of the main window.
class FeedViewPane final : public MainWindowPane {
 public:
  explicit FeedViewPane(CDongTaiShowDlg* view) : m_view(view) {}
  ~FeedViewPane() override { delete m_view; }
  QWidget* Widget() override { return m_view; }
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

int HomeUnread() {
  CKivDlg* main = CKivDlg::Instance();
  return main ? main->Tabs().FeedUnread(0) : 0;
}

}  // namespace

FeedForMainWindow::FeedForMainWindow(const CContactStore& store)
    : m_store(store),
      m_queries({[this](const FeedPageRequest& request) {
                   // A request from the first item (the tab opened, the page emptied) lists
                   // the page anew, so that new items come in at the top and deleted ones go.
                   if (request.start == 0) FeedPages().homeShown = 0;
                   if (CDongTaiShowDlg* home = View(0)) home->ShowHomeFeed();
                 },
                 [](const FeedPageRequest&) {}, [](std::int32_t) {}}) {
  FeedCalls::Register(this);
  FeedAnswerCalls::Register(this);
  FeedViewCalls::Register(this);
  m_context.now = Now;
  m_context.queueDownload = [](std::uint32_t owner, std::uint32_t fileId) {
    AttachmentReceiver::Current().QueueDownload(
        {owner, fileId, 0, ReceivedPicturePath(owner, fileId)});
  };
}

FeedForMainWindow::~FeedForMainWindow() {
  FeedViewCalls::Register(nullptr);
  FeedAnswerCalls::Register(nullptr);
  FeedCalls::Register(nullptr);
}

CDongTaiShowDlg* FeedForMainWindow::View(int view) const {
  return m_views[view == 0 ? 0 : 1].data();
}

void FeedForMainWindow::MakeController() {
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  m_context.ownId = own.m_nId;
  m_context.emoticonCodes = g_sharedPictures.emoticonCodes;
  m_context.emoticonFiles = g_sharedPictures.emoticonFiles;
  m_context.people = Candidates();
  m_controller = std::make_unique<FeedController>(m_queue, *this, own.m_nId, own.m_strDomain, Now);
  FeedActions::Host host;
  host.ask = [](const QString& text, int) {
    return ShowMsgBox(CKivDlg::Instance(), text, 1, QStringLiteral("提示"), 1, 1, 3);
  };
  host.candidates = [this] { return Candidates(); };
  host.hideDetail = [] {};
  host.unread = [](int view) { return CKivDlg::Instance()->Tabs().FeedUnread(view); };
  host.showUnread = [](int view, int count, const QString& caption) {
    CKivDlg* main = CKivDlg::Instance();
    main->Tabs().SetFeedUnread(view, count);
    CExControl& button =
        main->Element(view == 0 ? MainElement::kFeedHome : MainElement::kFeedRelated);
    button.SetText(caption);
    button.Invalidate();
  };
  m_actions = std::make_unique<FeedActions>(*m_controller, std::move(host));
}

std::vector<MentionCandidate> FeedForMainWindow::Candidates() const {
  std::vector<MentionCandidate> people;
  for (int row = 0; row < m_store.PersonCount(); ++row) {
    const ContactInfo& person = m_store.PersonAt(row);
    people.push_back({person.m_nId, person.m_strName});
  }
  return people;
}

void FeedForMainWindow::RequestFeedPage(const FeedPageRequest& request) {
  m_queries.RequestPage(request);
}

std::unique_ptr<MainWindowPane> FeedForMainWindow::CreateFeedView(int view, QWidget* parent) {
  if (!m_controller) MakeController();
  const HWND target = CKivDlg::Instance() ? CKivDlg::Instance()->GetSafeHwnd() : HWND{};
  auto* shown =
      new CDongTaiShowDlg(parent, view == 0 ? CDongTaiShowDlg::kHome : CDongTaiShowDlg::kRelated,
                          target, m_context, HomeUnread);
  m_views[view == 0 ? 0 : 1] = shown;
  return std::make_unique<FeedViewPane>(shown);
}

void FeedForMainWindow::OnFeedPublished(std::uint32_t transid, std::uint32_t errcode,
                                        std::int32_t sid) {
  if (m_controller) m_controller->OnFeedPublished(transid, errcode, sid);
}

void FeedForMainWindow::MarkFeedDeleted(std::int32_t sid) {
  if (m_controller) m_controller->MarkFeedDeleted(sid);
}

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

void FeedForMainWindow::PushFeedHtmlToViews(const QString& elementId) {
  if (CDongTaiShowDlg* home = View(0)) home->RemoveFeedElement(elementId);
}

void FeedForMainWindow::PostPublished() {
  ShowMessage(QStringLiteral("发布成功。"));
}

void FeedForMainWindow::FeedListChanged() {
  FeedPages().homeShown = 0;
  m_queries.RequestPage({1, 0, kFeedPageSize, 0});
}

void FeedForMainWindow::PostToHome(WPARAM command, std::int32_t itemSid) {
  if (CDongTaiShowDlg* home = View(0))
    ::PostMessage(home->GetSafeHwnd(), kMsgFeedLikeConfirmed, command, itemSid);
}

void FeedForMainWindow::LikeConfirmed(std::int32_t, std::int32_t itemSid) {
  PostToHome(30019, itemSid);
}

void FeedForMainWindow::UnlikeConfirmed(std::int32_t itemSid) {
  PostToHome(30020, itemSid);
}

void FeedForMainWindow::ShowMessage(const QString& text) {
  ShowMessageBox(QStringLiteral("提示"), text);
}
