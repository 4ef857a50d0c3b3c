/*
 * Wraps one CVoteList in an embedded pane and translates between vote records and list rows. Data
 * goes in through SetVotes, SetOptions or SetEditMode, each of which fills the list and then loads
 * the pictures for its new mode. Clicks come back through the list's m_onClick and leave as
 * m_onVote or m_onEdited. The rows live in the list alone, so the getters read them from there.
 */
#include "VoteListDlg.h"

#include <QPainter>

#include "ContactSettings.h"
#include "TimeTexts.h"

CVoteListDlg::CVoteListDlg(QWidget* parent) : CExDialog(parent) {
  // Replaces a dialog's window flags, so the pane sits inside its parent instead of opening as a
  // window of its own.
  setWindowFlags(Qt::Widget);
  m_list = new CVoteList(this);
  m_list->m_onClick = [this](int row) {
    // The row index is not used in this mode, as the click may have deleted that row.
    if (m_list->CurrentMode() == CVoteList::kEditing && m_onEdited) m_onEdited();
    if (m_list->CurrentMode() != CVoteList::kVotes || !m_onVote) return;
    m_onVote(m_list->VoteRows()[static_cast<std::size_t>(row)].sid);
  };
}

CVoteListDlg::~CVoteListDlg() = default;

void CVoteListDlg::Create() {
  OnInitDialog();
}

bool CVoteListDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  LoadSkin();
  m_list->setGeometry(rect());
  return true;
}

void CVoteListDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  m_list->setGeometry(rect());
}

void CVoteListDlg::LoadSkin() {
  LoadPictures();
  update();
}

// Depends on the list's mode and on m_singleChoice, so both must be set before the call. Running
// it too early would leave the pictures of the previous mode in place.
void CVoteListDlg::LoadPictures() {
  switch (m_list->CurrentMode()) {
    case CVoteList::kVotes:
      m_list->SetPictures(nullptr, nullptr);
      break;
    case CVoteList::kEditing:
      m_list->SetPictures(LoadSkinImage(QStringLiteral("V4_3_2_07.png")), nullptr);
      break;
    default:
      m_list->SetPictures(LoadSkinImage(m_singleChoice ? QStringLiteral("kiv_btn_radio.png")
                                                       : QStringLiteral("kiv_btn_check.png")),
                          LoadSkinImage(QStringLiteral("process.png")));
  }
}

void CVoteListDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(),
               m_list->CurrentMode() == CVoteList::kVotes ? QColor(0xF0F0F0) : QColor(Qt::white));
}

void CVoteListDlg::SetVotes(const std::vector<VoteRecord>& votes) {
  std::vector<VoteListRow> rows;
  rows.reserve(votes.size());
  for (const VoteRecord& vote : votes)
    rows.push_back(
        VoteListRow{vote.sid, GetContactDisplayName(vote.contactid),
                    vote.state == 2 ? QStringLiteral("已截止") : FormatShortTime(vote.closetime),
                    vote.subject});
  m_list->SetVoteRows(std::move(rows));
  LoadPictures();
}

void CVoteListDlg::SetOptions(CVoteList::Mode mode, bool singleChoice,
                              std::vector<VoteOptionRow> rows, int total) {
  m_singleChoice = singleChoice;
  m_list->SetOptionRows(mode, singleChoice, std::move(rows), total);
  LoadPictures();
}

void CVoteListDlg::SetEditMode() {
  m_list->SetEditRows();
  LoadPictures();
}

// Rows left empty are included, so the caller has to deal with blank texts.
std::vector<VoteOptionRecord> CVoteListDlg::GetOptionTexts() const {
  std::vector<VoteOptionRecord> options;
  for (const CVoteList::EditRow& row : m_list->EditRows()) {
    VoteOptionRecord option;
    option.option_id = row.number;
    option.option_name = row.text;
    options.push_back(option);
  }
  return options;
}

std::vector<std::int32_t> CVoteListDlg::GetCheckedOptions() const {
  std::vector<std::int32_t> ids;
  for (const VoteOptionRow& row : m_list->OptionRows())
    if (row.checked == 1) ids.push_back(row.option_id);
  return ids;
}

// An unknown sid, or 0, leaves the current selection alone; 0 is also the sid of the empty page's
// text row and must not match it.
void CVoteListDlg::SelectVote(std::int32_t sid) {
  if (m_list->CurrentMode() == CVoteList::kEditing) {
    m_list->CloseEditor();
    m_list->Select(-1);
    return;
  }
  if (m_list->CurrentMode() != CVoteList::kVotes) return;
  const std::vector<VoteListRow>& rows = m_list->VoteRows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].sid == sid && sid != 0) m_list->Select(static_cast<int>(i));
}

std::int32_t CVoteListDlg::RemoveVote(std::int32_t sid) {
  if (m_list->CurrentMode() != CVoteList::kVotes || sid == 0) return 0;
  const std::vector<VoteListRow>& rows = m_list->VoteRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].sid != sid) continue;
    // The rows are a reference into the list, so this call shifts them. The loop must not go on
    // with its index, and the sid below is read from the list after the removal. The result is
    // also 0 when the vote was removed but no row was selected.
    const int selected = m_list->RemoveVoteRow(static_cast<int>(i));
    return selected < 0 ? 0 : m_list->VoteRows()[static_cast<std::size_t>(selected)].sid;
  }
  return 0;
}
