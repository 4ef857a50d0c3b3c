/*
 * Presents a single vote and passes the user's actions on it to the model or the host. Create
 * builds the controls and child widgets; ShowVote and ShowComments dereference those children, so
 * it has to run first. ShowVote copies the record into m_vote, which painting, casting, deleting
 * and commenting then read, and it has ShowComments refresh the page. Queued requests change
 * nothing in the pane by themselves: their effect appears when ShowVote or ShowComments is called
 * again.
 */
#include "VoteShowDlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "ContactSettings.h"
#include "HtmlDialogEx.h"
#include "SkinFiles.h"
#include "TextLists.h"
#include "TimeTexts.h"
#include "VoteComments.h"
#include "VoteHost.h"
#include "VoteListDlg.h"
#include "VoteModel.h"
#include "VoteStatements.h"

namespace {

constexpr int kCommentLimit = 512;
const QRect kOptionsRect(20, 114, 538, 125);
// The top edge, y 330, lies directly below the one-pixel rule that DrawDialog paints at y 329;
// move the two together.
const QRect kPageRect(10, 330, 548, 150);
const QRect kCommentRect(25, 492, 400, 24);

QFont SongFont(int pixels, int weight) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

CVoteShowDlg::CVoteShowDlg(QWidget* parent, VoteHost& host, const VoteModel& model,
                           std::int32_t ownId)
    : CExDialog(parent),
      m_host(host),
      m_model(model),
      m_ownId(ownId),
      m_small(SongFont(12, 400)),
      m_large(SongFont(16, 400)) {
  setWindowFlags(Qt::Widget);
}

CVoteShowDlg::~CVoteShowDlg() = default;

void CVoteShowDlg::Create() {
  OnInitDialog();
}

bool CVoteShowDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  CreateElements();
  m_options = new CVoteListDlg(this);
  m_options->setGeometry(kOptionsRect);
  m_options->Create();
  m_options->hide();
  m_page = new CHtmlDialogEx(this, HWND{});
  m_page->SetPageKind(CHtmlDialogEx::kVoteComments);
  m_page->setGeometry(kPageRect);
  m_page->Navigate(AppPaths::ProgramPath(QStringLiteral("kivtpl/pinglun.html")));
  m_page->show();
  m_commentBox = new QLineEdit(this);
  m_commentBox->setFrame(false);
  m_commentBox->setMaxLength(kCommentLimit);
  m_commentBox->setPlaceholderText(QStringLiteral("请输入评论..."));
  m_commentBox->setGeometry(kCommentRect);
  const EmoticonSetPaths emoticons = EmoticonSetPaths::Of(EmoticonSetKind::System);
  m_emoticons = EmoticonFile::Read(emoticons.iniFile, emoticons.limit);
  m_thumbnails = emoticons.thumbnailFolder;
  LoadSkin();
  return true;
}

// A plan's id is also its index in m_elements, which ElementAt does not range-check. The array has
// kType + 1 = 9 slots, so an id above 8 needs a larger array.
void CVoteShowDlg::CreateElements() {
  struct Plan {
    int id;
    int kind;
    QRect rect;
    const char* text;
  };
  const Plan plans[] = {
      {kDelete, CExControl::kPushButton, QRect(514, 3, 28, 24), "删除"},
      {kCast, CExControl::kPushButton, QRect(232, 255, 98, 34), "投票"},
      {kSend, CExControl::kPushButton, QRect(465, 490, 74, 35), "评论"},
      {kCommentCount, CExControl::kLabel, QRect(259, 311, 280, 15), ""},
      {kShowResults, CExControl::kPushButton, QRect(432, 3, 80, 24), "查看结果"},
      {kType, CExControl::kLabel, QRect(487, 74, 40, 15), ""},
  };
  for (const Plan& plan : plans) {
    CExControl& element = ElementAt(plan.id);
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    element.SetFont(12, plan.id == kType ? 600 : 400, false, QStringLiteral("宋体"));
    element.MoveTo(plan.rect);
    element.m_bHandCursor = plan.id == kDelete || plan.id == kShowResults;
    element.m_bAlignCenter = plan.id == kSend || plan.id == kCast;
    AddControl(plan.id, &element);
  }
  ElementAt(kCommentCount).m_bAlignRight = true;
  ElementAt(kType).m_clrText = ElementAt(kType).m_clrHover = RGB(255, 77, 2);
  // Whether these three appear depends on the vote, so they stay hidden until ShowVote decides.
  ElementAt(kDelete).SetVisible(false);
  ElementAt(kCast).SetVisible(false);
  ElementAt(kShowResults).SetVisible(false);
}

void CVoteShowDlg::LoadSkin() {
  CExControl& cast = ElementAt(kCast);
  cast.m_pImage = LoadSkinImage(QStringLiteral("V4_4_vote1.png"));
  cast.m_nFrameWidth = 98;
  cast.m_nFrameHeight = 33;
  cast.m_nFrameCount = 2;
  cast.m_nNormalFrame = 0;
  cast.m_nHoverFrame = cast.m_nPressedFrame = 1;
  cast.m_clrText = cast.m_clrHover = RGB(255, 255, 255);
  ElementAt(kSend).SetImage(LoadSkinImage(QStringLiteral("V4_3_2_05.png")), 3);
  for (int id : {kDelete, kShowResults})
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = RGB(119, 119, 119);
  // The page is null until OnInitDialog has created it, so a skin load before that point has to
  // pass over it.
  if (m_page != nullptr) m_page->ApplySkinStyle();
  update();
}

// Serves both a switch to another vote and a refresh of the one on display. A refresh keeps ticks
// that the user has set but not cast, and leaves revealed results revealed.
void CVoteShowDlg::ShowVote(const VoteRecord& vote) {
  ShowComments(vote.sid);
  // Compared before m_vote is overwritten below. Afterwards the sids would match on each call, and
  // ticks made in the previous vote would be carried into the new one.
  const bool same = vote.sid == m_vote.sid;
  std::vector<std::int32_t> ticked;
  if (same) ticked = m_options->GetCheckedOptions();
  m_vote = vote;
  std::vector<VoteOptionRow> rows;
  for (const VoteOptionResult& result : m_model.Results(vote.sid)) {
    const bool mine =
        GetVoteStatisticsOfContact(vote.sid, result.option_id, m_ownId).contactid == m_ownId;
    rows.push_back(VoteOptionRow{result.option_id, mine ? 1 : 0, result.count, result.option_name});
  }
  // The participants: the initiator and every id of partner, each once.
  std::vector<std::int32_t> ids;
  SplitIdList(ids, vote.partner);
  // The set drops repeated ids, and 0 is not counted. Partner ids 5, 7, 7, 0 with initiator 5
  // leave {5, 7}, so the list is given 2 participants.
  std::set<std::int32_t> participants(ids.begin(), ids.end());
  participants.insert(vote.contactid);
  participants.erase(0);
  const bool open = vote.vote_state == 0 && vote.state == 0;
  CVoteList* list = m_options->List();
  // An open vote hides its results on a switch; on a refresh the flag stays as it is, so results
  // opened through RevealResults remain visible.
  if (open && !same) list->SetResultsShown(false);
  if (!open) list->SetResultsShown(true);
  for (VoteOptionRow& row : rows)
    if (std::find(ticked.begin(), ticked.end(), row.option_id) != ticked.end()) row.checked = 1;
  m_options->SetOptions(open ? CVoteList::kChoices : CVoteList::kResults, vote.type == 1,
                        std::move(rows), static_cast<int>(participants.size()));
  m_options->show();
  // The button keeps its distance from the right edge: a pane 559 pixels wide puts it at x 432,
  // where CreateElements first placed it.
  ElementAt(kShowResults).MoveTo(QRect(width() - 127, 3, 80, 24));
  ElementAt(kDelete).SetVisible(vote.contactid == m_ownId);
  ElementAt(kCast).SetVisible(open);
  ElementAt(kShowResults).SetVisible(open && !list->ResultsShown());
  ElementAt(kType).SetText(vote.type == 1 ? QStringLiteral("单选") : QStringLiteral("多选"));
  update();
}

// Appends to the page instead of rebuilding it: m_commentsShown holds the ids already there, and
// another sid clears both. With 1 and 2 in the page and 1, 2 and 3 stored, html receives comment 3
// alone while the count line says 3. The vote is tracked in m_commentsOf, apart from m_vote, so
// ShowVote can call this before it replaces m_vote.
void CVoteShowDlg::ShowComments(std::int32_t sid) {
  if (sid != m_commentsOf) {
    m_commentsShown.clear();
    m_commentsOf = sid;
    m_page->SetInnerHtml(QString(), QStringLiteral("main"), QString());
  }
  std::vector<VoteCommentRecord> comments;
  GetVoteComments(comments, sid);
  QString html;
  for (const VoteCommentRecord& comment : comments) {
    if (!m_commentsShown.insert(comment.commentid).second) continue;
    html += FormatVoteComment(comment, GetContactDisplayName(comment.contactid), m_emoticons,
                              m_thumbnails);
  }
  // With no new comment the page is left alone, so a refresh does not scroll the reader to the
  // bottom.
  if (!html.isEmpty()) {
    m_page->InsertAdjacentHtml(QStringLiteral("main"), html);
    m_page->CallScriptFunction(QStringLiteral("scrollBottom"), {});
  }
  CExControl& count = ElementAt(kCommentCount);
  count.ClearItems();
  count.AddItem(QStringLiteral("共有"), RGB(0, 0, 0), 1);
  count.AddNumberItem(static_cast<int>(comments.size()), RGB(255, 0, 0), 1);
  count.AddItem(QStringLiteral("条评论"), RGB(0, 0, 0), 1);
  count.Invalidate();
}

void CVoteShowDlg::RevealResults() {
  m_options->List()->SetResultsShown(true);
  ElementAt(kShowResults).SetVisible(false);
}

// Returns silently when nothing is ticked. m_onCast hears the sid before the model is asked; a
// non-zero answer from Cast is a refusal, after which m_onCast gets 0 in place of the sid and the
// refusal's text is shown.
void CVoteShowDlg::CastVote() {
  const std::vector<std::int32_t> chosen = m_options->GetCheckedOptions();
  if (chosen.empty()) return;
  if (m_onCast) m_onCast(m_vote.sid);
  const int refused = m_model.Cast(m_vote.sid, chosen, static_cast<std::uint32_t>(m_host.Now()));
  if (refused == 0) return;
  if (m_onCast) m_onCast(0);
  const VoteResultMessage message = ResultMessageOf(refused);
  m_host.Tell(this, message.text, message.icon, message.button);
}

void CVoteShowDlg::DeleteVote() {
  if (m_vote.sid == 0 ||
      !m_host.Confirm(this, QStringLiteral("删除投票后，将不能查看该投票的信息，您确定删除吗？")))
    return;
  // The vote leaves the window when the server confirms its deletion.
  m_host.QueueDeleteVote(m_vote.sid);
}

// Trimming serves the emptiness test alone: the text is queued as typed, outer spaces included. It
// is not put into the page here but appears once ShowComments finds it among the stored comments.
void CVoteShowDlg::SendComment() {
  const QString text = m_commentBox->text();
  if (text.trimmed().isEmpty()) {
    m_commentBox->setFocus();
    return;
  }
  m_commentBox->clear();
  m_commentBox->setFocus();
  VoteCommentRecord comment;
  comment.sid = m_vote.sid;
  comment.contactid = m_ownId;
  comment.update_time = static_cast<std::int32_t>(m_host.Now());
  comment.comment = text;
  m_host.QueueVoteComment(comment);
}

bool CVoteShowDlg::OnControlClick(int id) {
  switch (id) {
    case kDelete:
      DeleteVote();
      break;
    case kCast:
      CastVote();
      break;
    case kSend:
      SendComment();
      break;
    case kShowResults:
      RevealResults();
      break;
    default:
      break;
  }
  return true;
}

// The pane's controls get each message first. Return, or Enter on the keypad, in the comment box
// then sends the comment and is consumed, so the base dialog does not act on it.
bool CVoteShowDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg) != 0) return true;
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) &&
      msg.window == m_commentBox) {
    SendComment();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CVoteShowDlg::DrawDialog(QPainter* dc) {
  const int w = width(), h = height();
  dc->fillRect(rect(), Qt::white);
  dc->fillRect(QRect(0, 0, w, 30), QColor(242, 242, 242));
  const QString skin = g_strSkinFolder;
  QColor theme(106, 186, 250);
  if (skin.contains(QStringLiteral("/green")))
    theme = QColor(130, 163, 36);
  else if (skin.contains(QStringLiteral("/pink")))
    theme = QColor(217, 105, 121);
  else if (skin.contains(QStringLiteral("/purple")))
    theme = QColor(155, 107, 129);
  // Two fills draw the comment box's frame: the white one is a pixel smaller at the left, top and
  // bottom. Both reach x = w - 93, as a QRect made from two points includes the second, so no line
  // remains on the right.
  dc->fillRect(QRect(QPoint(20, h - 49), QPoint(w - 93, h - 14)), theme);
  dc->fillRect(QRect(QPoint(21, h - 48), QPoint(w - 93, h - 15)), Qt::white);
  if (m_vote.sid != 0) {
    dc->setFont(m_large);
    dc->setPen(QColor(67, 67, 67));
    const QRect subject(QPoint(20, 40), QPoint(w - 20, 60));
    dc->drawText(subject, Qt::AlignCenter | Qt::TextSingleLine,
                 dc->fontMetrics().elidedText(m_vote.subject, Qt::ElideRight, subject.width()));
    dc->setFont(m_small);
    dc->setPen(QColor(159, 159, 159));
    const QString initiator =
        QStringLiteral("发起人：%1").arg(GetContactDisplayName(m_vote.contactid));
    // The deadline text starts where the initiator text ends: a width of 130 puts it at x 150,
    // while anything over 245 is elided and puts it at x 265.
    const int iw = std::min(245, dc->fontMetrics().horizontalAdvance(initiator));
    dc->drawText(QRect(20, 75, iw, 15), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 dc->fontMetrics().elidedText(initiator, Qt::ElideRight, iw));
    dc->drawText(QRect(20 + iw, 75, 220, 15), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("    截止时间：%1").arg(FormatShortTime(m_vote.closetime)));
    dc->setPen(QColor(67, 67, 67));
    dc->drawText(QRect(QPoint(w - 46, 75), QPoint(w - 20, 90)), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("投票"));
  }
  dc->fillRect(QRect(20, 92, w - 40, 1), QColor(207, 207, 207));
  dc->setFont(m_small);
  dc->setPen(QColor(67, 67, 67));
  dc->drawText(QRect(20, 306, w - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("评论"));
  dc->fillRect(QRect(20, 329, w - 40, 1), QColor(207, 207, 207));
  DrawControls(dc);
}
