/*
 * Collects the input for a new vote and turns it into one queued request. Create builds the
 * controls once, and OpenNew then resets them for each new vote. Submit gathers the fields into a
 * NewVoteInput, lets CheckNewVote judge them, and either shows its message or hands the host a
 * VoteRecord with the checked options. m_atTime says which of the two deadline editors counts,
 * while m_shown and m_prepared tell the votes window about the form's state.
 */
#include "VoteStartDlg.h"

#include <QPainter>

#include "ContactSettings.h"
#include "NewVoteCheck.h"
#include "RoleColours.h"
#include "TextHelpers.h"
#include "TextLists.h"
#include "VoteHost.h"
#include "VoteListDlg.h"
#include "VoteRequests.h"

namespace {

// The counter texts "%1/80" in OnInitDialog and "0/80" in CreateElements spell this number out, so
// a new limit has to be written there too.
constexpr int kSubjectLimit = 80;
// Seven days in seconds, 7 * 86400.
constexpr std::int64_t kWeek = 604800;

QFont SongFont() {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  return font;
}

}  // namespace

CVoteStartDlg::CVoteStartDlg(QWidget* parent, VoteHost& host, std::int32_t ownId)
    : CExDialog(parent), m_host(host), m_ownId(ownId) {
  setWindowFlags(Qt::Widget);
}

CVoteStartDlg::~CVoteStartDlg() = default;

void CVoteStartDlg::Create() {
  OnInitDialog();
}

bool CVoteStartDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  setWindowTitle(QStringLiteral("发起新投票"));
  const int d = kOffset;
  m_subject = new QLineEdit(this);
  m_subject->setFrame(false);
  m_subject->setFont(SongFont());
  m_subject->setMaxLength(kSubjectLimit);
  m_subject->setGeometry(89, 57, 407, 20);
  // textChanged also fires for changes made by code, so the clear in OpenNew takes the counter
  // back to 0/80.
  QObject::connect(m_subject, &QLineEdit::textChanged, this, [this](const QString& text) {
    ElementAt(kCounter).SetText(QStringLiteral("%1/80").arg(text.size()));
  });
  m_hours = new QLineEdit(this);
  m_hours->setFrame(false);
  m_hours->setFont(SongFont());
  m_hours->setMaxLength(2);
  m_hours->setGeometry(89, d + 137, 65, 18);
  // textEdited fires for the user's edits and not for setText, so putting the filtered digits back
  // does not call this handler again.
  QObject::connect(m_hours, &QLineEdit::textEdited, this, [this](const QString& text) {
    QString digits;
    KeepDigits(text, true, digits);
    if (digits != text) m_hours->setText(digits);
  });
  m_deadline = new QDateTimeEdit(this);
  m_deadline->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
  m_deadline->setGeometry(84, d + 132, 160, 25);
  // Keeps the chosen time within signed 32-bit seconds, which run out on 19 January 2038; Submit
  // casts the start time to that width as well.
  m_deadline->setMaximumDateTime(QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59)));
  m_deadline->hide();
  m_options = new CVoteListDlg(this);
  m_options->setGeometry(84, d + 210, 466, 120);
  m_options->Create();
  m_options->m_onEdited = [this] {
    ElementAt(kAddOption).SetVisible(m_options->GetRowCount() < CVoteList::kMaxRows);
  };
  // LoadSkin has to follow CreateElements, whose loop gives each control the same dark text
  // colour. In the reverse order the white submit text and the link colours would be overwritten.
  CreateElements();
  LoadSkin();
  SelectType(true);
  return true;
}

// kOffset shifts the rows below the participants: at 40, the deadline label lands at y 174. The
// participants button is placed from width(), so the form needs its width before Create runs.
void CVoteStartDlg::CreateElements() {
  const int d = kOffset;
  struct Plan {
    int id;
    int kind;
    QRect rect;
    const char* text;
  };
  const Plan plans[] = {
      {kParticipants, CExControl::kPushButton, QRect(width() - 50, 90, 30, 30), ""},
      {kAddOption, CExControl::kLink, QRect(84, d + 330, 80, 24), "+ 添加选项"},
      {kSubmit, CExControl::kPushButton, QRect(232, d + 380, 98, 34), "提交"},
      {kSingle, CExControl::kRadioButton, QRect(84, d + 178, 60, 16), "单选"},
      {kMultiple, CExControl::kRadioButton, QRect(149, d + 178, 60, 16), "多选"},
      {kDetailed, CExControl::kLink, QRect(228, d + 134, 80, 24), "详细"},
      {kNames, CExControl::kLabel, QRect(89, 94, 370, 24), ""},
      {kHoursMode, CExControl::kLink, QRect(380, d + 134, 80, 24), "收起详细"},
      {kSubjectLabel, CExControl::kLabel, QRect(20, 54, 100, 24), "主    题："},
      {kParticipantsLabel, CExControl::kLabel, QRect(20, 94, 100, 24), "参 与 人："},
      {kDeadlineLabel, CExControl::kLabel, QRect(20, d + 134, 100, 24), "截止日期："},
      {kTypeLabel, CExControl::kLabel, QRect(20, d + 174, 100, 24), "投票方式："},
      {kOptionsLabel, CExControl::kLabel, QRect(20, d + 214, 100, 24), "投票选项："},
      {kHoursUnit, CExControl::kLabel, QRect(167, d + 134, 100, 24), "小时之后"},
      {kCounter, CExControl::kLabel, QRect(510, 54, 100, 24), "0/80"},
  };
  for (const Plan& plan : plans) {
    CExControl& element = ElementAt(plan.id);
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(plan.rect);
    element.m_clrText = element.m_clrHover = RGB(25, 25, 25);
    AddControl(plan.id, &element);
  }
  ElementAt(kSubmit).m_bAlignCenter = true;
  ElementAt(kParticipants).m_strTip = QStringLiteral("添加（或删除）参与人");
  ElementAt(kNames).m_clrText = ElementAt(kNames).m_clrHover = RGB(130, 130, 130);
  ElementAt(kCounter).m_clrText = ElementAt(kCounter).m_clrHover = RGB(128, 128, 128);
  ElementAt(kHoursMode).SetVisible(false);
}

void CVoteStartDlg::LoadSkin() {
  CExControl& participants = ElementAt(kParticipants);
  participants.m_pImage = LoadSkinImage(QStringLiteral("V4_3_2_07.png"));
  participants.m_nFrameWidth = participants.m_nFrameHeight = 30;
  participants.m_nFrameCount = 2;
  participants.m_nPressedFrame = 1;
  CExControl& submit = ElementAt(kSubmit);
  submit.m_pImage = LoadSkinImage(QStringLiteral("V4_4_vote1.png"));
  submit.m_nFrameWidth = 98;
  submit.m_nFrameHeight = 33;
  // The frames start one frame height down in the image, at y 33.
  submit.m_nSrcY = 33;
  submit.m_nFrameCount = 2;
  submit.m_nPressedFrame = 1;
  submit.m_nDisabledFrame = 1;
  submit.m_clrText = submit.m_clrHover = RGB(255, 255, 255);
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  for (int id : {kSingle, kMultiple}) {
    ElementAt(id).m_pImage = radio;
    ElementAt(id).m_nFrameWidth = ElementAt(id).m_nFrameHeight = 16;
  }
  for (int id : {kAddOption, kDetailed, kHoursMode})
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = LinkColour();
  update();
}

void CVoteStartDlg::SelectType(bool single) {
  ElementAt(kSingle).SetCheckState(single ? 1 : 0);
  ElementAt(kMultiple).SetCheckState(single ? 0 : 1);
  update();
}

// Swaps the visible editor together with its link and unit label. Neither editor's value is
// touched, so the user can go back and forth without losing the hours or the date.
void CVoteStartDlg::SetDateMode(bool atTime) {
  m_atTime = atTime;
  ElementAt(kDetailed).SetVisible(!atTime);
  ElementAt(kHoursUnit).SetVisible(!atTime);
  m_hours->setVisible(!atTime);
  m_deadline->setVisible(atTime);
  ElementAt(kHoursMode).SetVisible(atTime);
  update();
}

// Discards what the form held and enables the submit button, which Submit leaves disabled. The
// date editor's minimum moves to the current time, so an earlier deadline cannot be entered, and
// its value is preset to a week from now although the form opens in hours mode.
void CVoteStartDlg::OpenNew() {
  m_prepared = true;
  ElementAt(kSubmit).m_bEnabled = true;
  show();
  m_options->SetEditMode();
  m_participants.clear();
  m_subject->clear();
  m_hours->setText(QStringLiteral("3"));
  const QDateTime now = QDateTime::fromSecsSinceEpoch(m_host.Now());
  m_deadline->setMinimumDateTime(now);
  m_deadline->setDateTime(now.addSecs(kWeek));
  SetDateMode(false);
  ElementAt(kNames).SetText(QString());
  SelectType(true);
  ElementAt(kAddOption).SetVisible(true);
  m_shown = true;
  update();
}

void CVoteStartDlg::ShowNames() {
  QStringList names;
  for (const std::int32_t id : m_participants)
    names << GetContactDisplayName(id);
  ElementAt(kNames).SetText(names.join(QLatin1Char(';')));
}

// No value from the picker leaves the current choice alone, whereas an empty list clears it. The
// own id and 0 are dropped: with own id 5, a choice of 5, 8 and 0 becomes just 8.
void CVoteStartDlg::AddParticipants() {
  const auto chosen = m_host.PickParticipants(m_participants);
  if (!chosen) return;
  m_participants.clear();
  for (const std::int32_t id : *chosen)
    if (id != m_ownId && id != 0) m_participants.push_back(id);
  ShowNames();
}

// A non-empty message from the check ends the attempt before anything is changed or queued, so the
// user can correct the input and submit again.
void CVoteStartDlg::Submit() {
  NewVoteInput input;
  input.subject = m_subject->text();
  input.participants = static_cast<int>(m_participants.size());
  input.rows = m_options->GetOptionTexts();
  input.atTime = m_atTime;
  input.hours = m_hours->text();
  input.deadline = m_deadline->dateTime().toSecsSinceEpoch();
  // Read once, so that the check and the record's start time use the same moment.
  input.now = m_host.Now();
  const NewVoteCheck check = CheckNewVote(input);
  if (!check.message.isEmpty()) {
    m_host.Tell(this, check.message, 0, QStringLiteral("确定"));
    return;
  }
  VoteRecord vote;
  vote.subject = input.subject;
  QString ids;
  JoinIdList(m_participants, ids);
  // The user's own id goes in front because AddParticipants keeps it out of the list. ShowVote in
  // VoteShowDlg.cpp also adds the initiator, but its set counts the id once.
  vote.partner = QString::number(m_ownId) + QLatin1Char(',') + ids;
  vote.starttime = static_cast<std::int32_t>(input.now);
  vote.closetime = check.closetime;
  vote.contactid = m_ownId;
  // 1 is single choice and 2 multiple; ShowVote in VoteShowDlg.cpp tests for the 1.
  vote.type = ElementAt(kSingle).m_nCheck == 1 ? 1 : 2;
  m_host.QueueNewVote(check.options, vote, check.deadlineKind);
  m_shown = false;
  m_prepared = false;
  ElementAt(kSubmit).m_bEnabled = false;
  ElementAt(kSubmit).Invalidate();
}

bool CVoteStartDlg::OnControlClick(int id) {
  switch (id) {
    case kParticipants:
      AddParticipants();
      break;
    case kAddOption:
      m_options->AddOptionRow();
      ElementAt(kAddOption).SetVisible(m_options->GetRowCount() < CVoteList::kMaxRows);
      break;
    case kSubmit:
      Submit();
      break;
    case kSingle:
    case kMultiple:
      SelectType(id == kSingle);
      break;
    case kDetailed:
    case kHoursMode:
      SetDateMode(id == kDetailed);
      break;
    default:
      break;
  }
  return true;
}

void CVoteStartDlg::DrawDialog(QPainter* dc) {
  const int w = width(), d = kOffset;
  dc->fillRect(rect(), Qt::white);
  dc->fillRect(QRect(0, 0, w, 30), QColor(242, 242, 242));
  dc->setFont(SongFont());
  dc->setPen(QColor(119, 119, 119));
  dc->drawText(QRect(QPoint(20, 8), QPoint(w - 180, 23)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("新投票"));
  dc->fillRect(QRect(20, d + 365, w - 40, 1), QColor(207, 207, 207));
  dc->setPen(QColor(217, 217, 217));
  dc->drawRect(QRect(QPoint(84, 50), QPoint(500, 80)));
  dc->drawRect(QRect(QPoint(84, 90), QPoint(500, 120)));
  // The line edits are frameless, so their boxes are painted here. The hours box, x 84 to 159
  // around an edit 65 pixels wide at x 89, is left out while the date editor takes its place.
  if (!m_atTime) dc->drawRect(QRect(QPoint(84, d + 130), QPoint(159, d + 160)));
  dc->setPen(QColor(128, 128, 128));
  dc->drawText(QRect(QPoint(340, d + 330), QPoint(497, d + 354)), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("每个选项最多80个字符"));
  DrawControls(dc);
}
