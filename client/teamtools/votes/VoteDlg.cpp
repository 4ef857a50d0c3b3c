/*
 * Keeps a merged copy of the model's votes, filters it into three tab lists and shows one page of
 * the current list beside either the vote details or the start form. Tab, page and list changes go
 * through ShowPage, which refills a pane, and ShowVote, which decides what stands on the right.
 * They share m_shownVote, the vote on the right, and one m_remembered id per tab, where 0 means
 * none. The lists hold copies, so after a model reload they must be rebuilt before a page is
 * shown.
 */
#include "VoteDlg.h"

#include <QPainter>

#include <algorithm>

#include "Colorref.h"
#include "SkinFiles.h"
#include "VoteAnswers.h"
#include "VoteHost.h"
#include "VoteListDlg.h"
#include "VoteShowDlg.h"
#include "VoteStartDlg.h"

namespace {

constexpr std::size_t kRecentFill = 10;

}  // namespace

CVoteDlg::CVoteDlg(VoteHost& host, std::int32_t ownId)
    : CExDialog(nullptr),
      m_host(host),
      m_ownId(ownId),
      m_model(ownId, [&host](const std::vector<std::int32_t>& options, std::int32_t sid) {
        // The captured reference leads to the caller's host itself, not to the constructor
        // parameter, so the host must outlive this window.
        host.QueueCastVote(options, sid);
      }) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

CVoteDlg::~CVoteDlg() = default;

void CVoteDlg::Create() {
  OnInitDialog();
}

bool CVoteDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = true;
  setWindowTitle(QStringLiteral("投票"));
  setFixedSize(kWidth, kHeight);
  CreateElements();
  // ShowVote and ShowPage use the panes, the detail view and the start form without null checks,
  // so these must exist before the first vote is shown.
  CreatePanes();
  LoadSkin();
  LoadAllVotes();
  BuildRecentList();
  BuildPastList();
  BuildMineList();
  m_tab = kRecent;
  for (int tab = kRecent; tab <= kMine; ++tab)
    Pane(tab)->setVisible(tab == kRecent);
  ElementAt(kRecentTab).SetCheck(true);
  if (!m_lists[kRecent].empty()) {
    // Set before ShowPage below, which selects the tab's remembered vote in the pane.
    m_remembered[kRecent] = m_lists[kRecent].front().sid;
    ShowVote(m_remembered[kRecent]);
  }
  ShowPage(kRecent, true);
  return true;
}

void CVoteDlg::CreateElements() {
  const int w = kWidth, h = kHeight;
  struct Plan {
    int id;
    int kind;
    QRect rect;
    const char* text;
  };
  const Plan plans[] = {
      {kClose, CExControl::kPushButton, QRect(w - 40, 0, 40, 40), ""},
      {kMinimize, CExControl::kPushButton, QRect(w - 80, 0, 40, 40), ""},
      {kTitle, CExControl::kLabel, QRect(20, 15, 100, 15), "投票"},
      {kStart, CExControl::kPushButton, QRect(63, 50, 125, 30), "发起新投票"},
      {kRecentTab, CExControl::kPushButton, QRect(1, 90, 80, 25), "最近"},
      {kPastTab, CExControl::kPushButton, QRect(81, 90, 80, 25), "往期"},
      {kMineTab, CExControl::kPushButton, QRect(161, 90, 80, 25), "我发起的"},
      {kPageText, CExControl::kLabel, QRect(10, h - 20, 100, 20), ""},
      {kPrevious, CExControl::kPushButton, QRect(186, h - 26, 21, 21), ""},
      {kNext, CExControl::kPushButton, QRect(213, h - 26, 21, 21), ""},
  };
  for (const Plan& plan : plans) {
    CExControl& element = ElementAt(plan.id);
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.SetAltFont(12, 400, false, QStringLiteral("宋体"));
    // Relies on the start button and the three tabs being neighbours in the enum; an id inserted
    // between them would be centred too.
    element.m_bAlignCenter = plan.id >= kStart && plan.id <= kMineTab;
    element.MoveTo(plan.rect);
    AddControl(plan.id, &element);
  }
}

void CVoteDlg::CreatePanes() {
  for (int tab = kRecent; tab <= kMine; ++tab) {
    auto* pane = new CVoteListDlg(this);
    pane->setGeometry(2, 116, 238, kHeight - 147);
    pane->Create();
    pane->m_onVote = [this](std::int32_t sid) { OnVoteSelected(sid); };
    m_panes[static_cast<std::size_t>(tab)] = pane;
  }
  const QRect right(242, 40, kWidth - 243, kHeight - 41);
  m_detail = new CVoteShowDlg(this, m_host, m_model, m_ownId);
  m_detail->setGeometry(right);
  m_detail->Create();
  m_detail->hide();
  // Only records which vote was cast; ReloadAfterVoting reads it later to switch to the past tab.
  m_detail->m_onCast = [this](std::int32_t sid) { m_castVote = sid; };
  m_start = new CVoteStartDlg(this, m_host, m_ownId);
  m_start->setGeometry(right);
  m_start->Create();
  m_start->hide();
}

void CVoteDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  for (int id : {kClose, kMinimize}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = 40;
    button.m_nFrameCount = 3;
    // Both buttons are cut from one picture: with frames 40 high, 80 is the third row and 0 the
    // first.
    button.m_nSrcY = id == kClose ? 80 : 0;
  }
  ElementAt(kTitle).m_clrText = ElementAt(kTitle).m_clrHover = g_skinColors.qcolor[5];
  ElementAt(kStart).SetImage(LoadSkinImage(QStringLiteral("V4_3_2_09.png")), 3);
  ElementAt(kStart).m_clrText = ElementAt(kStart).m_clrHover = RGB(255, 255, 255);
  const QImage* tab = LoadSkinImage(QStringLiteral("V4_3_2_10.png"));
  for (int id : {kRecentTab, kPastTab, kMineTab}) {
    CExControl& element = ElementAt(id);
    // The bulletin windows' tabs: four frames of 81 x 26, of which the first three serve.
    element.SetImage(tab, 4);
    element.m_nPressedFrame = 2;
    // The generated skin's hot and checked tabs are light: their captions stay dark.
    element.m_clrText = RGB(118, 118, 118);
    element.m_clrHover = element.m_clrPressed = RGB(0x33, 0x33, 0x33);
    element.m_bUsePressedColor = true;
  }
  const QImage* pager = LoadSkinImage(QStringLiteral("kiv_chatrd_btnset.png"));
  for (int id : {kPrevious, kNext}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = pager;
    button.m_nFrameWidth = button.m_nFrameHeight = 21;
    button.m_nFrameCount = 4;
    button.m_nSrcY = id == kPrevious ? 21 : 42;
  }
  update();
}

void CVoteDlg::LoadAllVotes() {
  // The reload comes before the copies, which would otherwise hold the former votes. Open votes go
  // in ahead of closed ones, and the three filters keep that order.
  m_model.Reload();
  m_all = m_model.OpenVotes();
  m_all.insert(m_all.end(), m_model.ClosedVotes().begin(), m_model.ClosedVotes().end());
}

// Three passes rank the votes: open and not voted in, open and voted in, closed. Only the last two
// respect the limit of 10. With 4, 3 and 5 such votes the list takes 4 + 3 + 3 = 10; with 12 in
// the first group it holds all 12 and nothing is filled up.
void CVoteDlg::BuildRecentList() {
  std::vector<VoteRecord>& recent = m_lists[kRecent];
  recent.clear();
  m_pages[kRecent] = 1;
  for (const VoteRecord& vote : m_all)
    if (vote.state == 0 && vote.vote_state == 0) recent.push_back(vote);
  for (const VoteRecord& vote : m_all)
    if (recent.size() < kRecentFill && vote.state == 0 && vote.vote_state == 1)
      recent.push_back(vote);
  for (const VoteRecord& vote : m_all)
    if (recent.size() < kRecentFill && vote.state == 2) recent.push_back(vote);
}

// An open vote the user has voted in passes this filter as well, so it can stand under both this
// tab and the recent one.
void CVoteDlg::BuildPastList() {
  m_lists[kPast].clear();
  m_pages[kPast] = 1;
  for (const VoteRecord& vote : m_all)
    if (vote.state == 2 || vote.vote_state == 1) m_lists[kPast].push_back(vote);
}

void CVoteDlg::BuildMineList() {
  m_lists[kMine].clear();
  m_pages[kMine] = 1;
  for (const VoteRecord& vote : m_all)
    if (vote.contactid == m_ownId) m_lists[kMine].push_back(vote);
}

int CVoteDlg::PageCount(int tab) const {
  const int n = static_cast<int>(TabVotes(tab).size());
  // Rounds up: 26 votes give (26 + 24) / 25 = 2 pages, 25 give 1, and an empty list gives 0.
  return (n + kPageSize - 1) / kPageSize;
}

void CVoteDlg::ShowPage(int tab, bool showFirst) {
  int& page = m_pages[static_cast<std::size_t>(tab)];
  // Pulls the page back into range after a step too far or a shrunken list. The inner max keeps
  // the upper bound at 1 for an empty list, as clamp needs bounds in order. For 60 votes, page 3
  // then covers indexes 50 to 59.
  page = std::clamp(page, 1, std::max(1, PageCount(tab)));
  const std::vector<VoteRecord>& list = TabVotes(tab);
  const std::size_t from = static_cast<std::size_t>(kPageSize * (page - 1));
  const std::size_t to = std::min(list.size(), from + kPageSize);
  const std::vector<VoteRecord> shown(list.begin() + static_cast<std::ptrdiff_t>(from),
                                      list.begin() + static_cast<std::ptrdiff_t>(to));
  CVoteListDlg* pane = Pane(tab);
  pane->SetVotes(shown);
  if (!shown.empty()) {
    // The remembered vote may be on another page. With showFirst the right-hand side shows the
    // page's first vote, while the tab's remembered id stays unchanged.
    pane->SelectVote(m_remembered[static_cast<std::size_t>(tab)]);
    if (showFirst) ShowVote(shown.front().sid);
  }
  UpdatePager(tab);
}

void CVoteDlg::UpdatePager(int tab) {
  const int page = Page(tab), count = PageCount(tab);
  // An empty list has a count of 0: both buttons are disabled and the label still reads page 1 of
  // 1.
  ElementAt(kPrevious).m_bEnabled = page > 1;
  ElementAt(kNext).m_bEnabled = count > 0 && page < count;
  CExControl& label = ElementAt(kPageText);
  label.m_items.clear();
  label.AddItem(QStringLiteral("当前第 "), RGB(0x77, 0x77, 0x77), 1);
  label.AddItem(QString::asprintf("%d", page), RGB(0x77, 0x77, 0x77), 2);
  label.AddItem(QString::asprintf("/%d 页", count == 0 ? 1 : count), RGB(0x77, 0x77, 0x77), 1);
  update();
}

void CVoteDlg::SelectTab(int tab) {
  m_tab = tab;
  for (int other = kRecent; other <= kMine; ++other) {
    Pane(other)->setVisible(other == tab);
    // Tab numbers and tab button ids must run in the same order, since the button is found by
    // adding the tab to kRecentTab.
    ElementAt(kRecentTab + other).SetCheck(other == tab);
  }
  const std::int32_t remembered = m_remembered[static_cast<std::size_t>(tab)];
  // A remembered vote is shown again even when it is not on the tab's current page; without one,
  // the first vote of the page is taken.
  if (remembered != 0) {
    ShowPage(tab, false);
    ShowVote(remembered);
  } else {
    ShowPage(tab, true);
  }
  // ShowPage shows no vote for an empty list, so the previous tab's details would otherwise stay
  // visible.
  if (TabVotes(tab).empty()) m_detail->hide();
}

void CVoteDlg::NextPage(int step) {
  // The result may leave the valid range; ShowPage clamps it before use.
  m_pages[static_cast<std::size_t>(m_tab)] += step;
  ShowPage(m_tab, true);
}

void CVoteDlg::ShowVote(std::int32_t sid) {
  // A reload caused by a notice must not replace a start form the user has open. Outside a reload,
  // showing a vote does close the form.
  if (m_reloading && m_start->isVisible()) return;
  m_start->hide();
  m_start->m_shown = false;
  // The record is looked up in the model, not in the tab lists. If it is gone the details are
  // hidden, and m_shownVote keeps its former value.
  if (const VoteRecord* vote = m_model.Find(sid)) {
    m_detail->ShowVote(*vote);
    m_detail->show();
    m_shownVote = sid;
  } else {
    m_detail->hide();
  }
  Pane(m_tab)->update();
}

void CVoteDlg::OnVoteSelected(std::int32_t sid) {
  ShowVote(sid);
  // Only a choice made in the list is remembered here; paging shows votes without going through
  // this method.
  m_remembered[static_cast<std::size_t>(m_tab)] = sid;
  m_shownVote = sid;
}

void CVoteDlg::StartNew() {
  if (!m_model.MayStart()) {
    m_host.Tell(this, QStringLiteral("您没有发起投票权限，如有疑问，请联系管理员。"), 0,
                QStringLiteral("确定"));
    return;
  }
  m_detail->hide();
  // A form already prepared is shown again as it stands, without another OpenNew.
  if (m_start->m_prepared) {
    m_start->show();
    m_start->m_shown = true;
  } else {
    m_start->OpenNew();
  }
}

// The flag lets ShowVote leave an open start form alone. Building the lists sets every tab back to
// page 1, and SelectTab then brings back the current tab with its remembered vote.
void CVoteDlg::ReloadAll() {
  m_reloading = true;
  LoadAllVotes();
  BuildRecentList();
  BuildMineList();
  BuildPastList();
  SelectTab(m_tab);
  m_reloading = false;
}

void CVoteDlg::ReloadAfterVoting() {
  m_reloading = true;
  LoadAllVotes();
  BuildRecentList();
  BuildPastList();
  // ShowPage moves m_shownVote to the first vote of the page, so the id is saved before and
  // restored after it.
  const std::int32_t kept = m_shownVote;
  ShowPage(m_tab, true);
  ShowVote(kept);
  m_shownVote = kept;
  m_reloading = false;
  // Runs after m_reloading is cleared, so an open start form does not hold back the switch to the
  // cast vote. The id is reset to 0 so that a later change of counts does not switch tabs again.
  if (m_castVote != 0) {
    m_remembered[kPast] = m_castVote;
    m_castVote = 0;
    SelectTab(kPast);
  }
}

void CVoteDlg::RemoveVote(std::int32_t sid) {
  for (std::vector<VoteRecord>* list : {&m_all, &m_lists[0], &m_lists[1], &m_lists[2]})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [sid](const VoteRecord& vote) { return vote.sid == sid; }),
                list->end());
  // A tab whose remembered vote is gone falls back to 0, and SelectTab will then show its first
  // vote.
  for (std::int32_t& remembered : m_remembered)
    if (remembered == sid) remembered = 0;
  if (sid != m_shownVote) {
    // Another vote went: the shown one stays.
    ShowPage(m_tab, false);
    return;
  }
  // The pane must pick the successor before ShowPage refills it from the shortened list. The id is
  // remembered first so that ShowPage selects it, and ShowVote hides the details if the model does
  // not find it.
  const std::int32_t next = Pane(m_tab)->RemoveVote(sid);
  m_remembered[static_cast<std::size_t>(m_tab)] = next;
  m_shownVote = next;
  ShowPage(m_tab, false);
  ShowVote(next);
}

void CVoteDlg::OnNotice(WPARAM code, LPARAM value) {
  // The model handles the notice first, and its answer decides how value is read: as a vote's id
  // for a removal, as a result code for a message.
  const VoteChange change = m_model.OnNotice(code, value);
  switch (change) {
    case VoteChange::kLists:
      ReloadAll();
      break;
    case VoteChange::kCounts:
      ReloadAfterVoting();
      break;
    case VoteChange::kComments:
      // Skipped when the shown vote is no longer in the model.
      if (m_model.Find(m_shownVote) != nullptr) m_detail->ShowComments(m_shownVote);
      break;
    case VoteChange::kRemoved:
      RemoveVote(static_cast<std::int32_t>(value));
      break;
    case VoteChange::kMessage:
      OnStartVoteResult(value);
      break;
    default:
      break;
  }
}

void CVoteDlg::OnStartVoteResult(LPARAM value) {
  const VoteResultMessage message = ResultMessageOf(static_cast<int>(value));
  if (!message.text.isEmpty()) m_host.Tell(this, message.text, message.icon, message.button);
  // Any result other than done enables the submit button again, so the user can send the form once
  // more.
  if (value != kVoteStartDone) {
    m_start->ElementAt(CVoteStartDlg::kSubmit).m_bEnabled = true;
    m_start->update();
  }
}

bool CVoteDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      close();
      break;
    case kMinimize:
      showMinimized();
      break;
    case kStart:
      StartNew();
      break;
    case kRecentTab:
    case kPastTab:
    case kMineTab:
      // The ids 5, 6 and 7 become the tabs 0, 1 and 2.
      SelectTab(id - kRecentTab);
      break;
    case kPrevious:
    case kNext:
      NextPage(id == kNext ? 1 : -1);
      break;
    default:
      break;
  }
  return true;
}

bool CVoteDlg::PreTranslateMessage(const InputMessage& msg) {
  // The window's own controls get the input first; what they consume does not reach the base
  // class.
  if (RouteInputToControls(msg) != 0) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CVoteDlg::DrawDialog(QPainter* dc) {
  const int h = kHeight;
  const QString skin = g_strSkinFolder;
  const bool light = skin.contains(QStringLiteral("/green")) ||
                     skin.contains(QStringLiteral("/pink")) ||
                     skin.contains(QStringLiteral("/purple"));
  // Set at each painting from the current skin folder, so this overrides the white set in
  // LoadSkin: white stays for the three named skins, dark text is used for the others.
  ElementAt(kStart).m_clrText = ElementAt(kStart).m_clrHover =
      light ? RGB(255, 255, 255) : RGB(0x34, 0x32, 0x33);
  // Later fills cover earlier ones, so the order counts: background, frame, dividing lines, left
  // panel, the tab band on top of that panel, and the controls last. A QRect made from two points
  // includes both corners, so the tab band is 240 x 25.
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  dc->fillRect(QRect(QPoint(241, 40), QPoint(241, h - 2)), QColor(0xCFCFCF));
  dc->fillRect(QRect(QPoint(1, h - 30), QPoint(240, h - 30)), QColor(0xCFCFCF));
  dc->fillRect(QRect(QPoint(1, 40), QPoint(240, h - 31)), QColor(0xF0F0F0));
  dc->fillRect(QRect(QPoint(1, 90), QPoint(240, 114)), QColor(0xDDDDDD));
  DrawControls(dc);
}
