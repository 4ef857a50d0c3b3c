/*
 * Keeps two states side by side: what the edits and the drop-down show, and the filters and view
 * mode in force. ShowNode, TakeSearch and the reset methods copy or clear the first into the
 * second, while SetFilters changes the filters alone until ShowFilters writes them back to the
 * edits. The view mode works alike: ShowViewMode sets what the drop-down displays, and
 * m_viewModeIndex remembers the mode last applied, so that ChooseViewMode can tell a new choice
 * from a repeated one. TimeRange turns the displayed mode and the pickers' dates into the span to
 * query.
 */
#include "HistorySearchPanel.h"

#include <QDate>
#include <QLineEdit>

#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "ExControl.h"
#include "ExEdit.h"
#include "HistoryKind.h"
#include "HistoryTreeModel.h"
#include "HistoryViewModes.h"
#include "MessageManagerHost.h"

using namespace HistoryKind;

HistorySearchPanel::HistorySearchPanel(QWidget* window, MessageManagerHost& host, Labels labels,
                                       Listener& listener)
    : m_window(window),
      m_host(host),
      m_labels(labels),
      m_nameEdit(new CExEdit(window)),
      m_contentEdit(new CExEdit(window)) {
  // The window draws the filter edits' frames.
  for (QLineEdit* edit : {m_nameEdit, m_contentEdit}) {
    edit->setFrame(false);
    edit->setFont(MsgRecordLayout::SongFont(12));
    QObject::connect(edit, &QLineEdit::returnPressed, edit,
                     [&listener] { listener.OnSearchEntered(); });
  }
  // The view mode's drop-down reports a choice (3104 code 1), the date pickers a date the user
  // entered (3104 code 4); a press in one closes the others' calendars (3107).
  m_viewMode = new CComboxDlg(window, false, 23);
  m_viewMode->m_bDropList = true;
  m_viewMode->m_bPlaceholder = false;
  m_viewMode->Create();
  m_viewMode->EnableEdit(false);
  for (const QString& text : HistoryViewModes::ItemTexts())
    m_viewMode->AddString(text);
  // Has to follow the AddString loop, because ShowViewMode reads the item's text out of the
  // drop-down's strings.
  ShowViewMode(HistoryViewModes::kInitialIndex);
  m_viewModeIndex = HistoryViewModes::kInitialIndex;
  const QDate today = HistoryViewModes::DayOf(m_host.Now(), m_host.TimeZone());
  m_startPicker = new CDatetimeEx(window);
  m_endPicker = new CDatetimeEx(window);
  for (CDatetimeEx* picker : {m_startPicker, m_endPicker}) {
    picker->Model().m_limits = {QDateTime(QDate(1971, 1, 1), QTime(0, 0)),
                                QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59))};
    picker->Create();
    picker->hide();
  }
  // 604800 seconds are seven days, so the hidden pickers start out with the same first and last
  // day that the initial mode, the last week, selects.
  m_startPicker->SetDate(HistoryViewModes::DayOf(m_host.Now() - 604800, m_host.TimeZone()));
  m_endPicker->SetDate(today);
}

void HistorySearchPanel::Place(const MsgRecordLayout::Geometry& geometry) {
  m_nameEdit->setGeometry(geometry.nameEdit);
  m_contentEdit->setGeometry(geometry.contentEdit);
  m_viewMode->setGeometry(geometry.viewMode);
  m_startPicker->setGeometry(geometry.startPicker);
  m_endPicker->setGeometry(geometry.endPicker);
}

// Reads the drop-down's selection rather than m_viewModeIndex. Both dates are passed in each mode,
// but TimeRangeFor uses the start date only for a single day or a span, and the end date only for
// a span.
HistoryTimeRange HistorySearchPanel::TimeRange() const {
  return HistoryViewModes::TimeRangeFor(m_viewMode->GetCurSel(), m_host.Now(),
                                        m_startPicker->Date(), m_endPicker->Date(),
                                        m_host.TimeZone());
}

// With an invalid node the labels and edits stay as they are, but the edits' present texts still
// become the filters in force.
void HistorySearchPanel::ShowNode(const QModelIndex& node) {
  if (node.isValid()) {
    const int kind = HistoryTreeModel::NodeKind(node);
    const bool root = HistoryTreeModel::IsRoot(node);
    m_nameEdit->clear();
    m_contentEdit->clear();
    m_contentEdit->setEnabled(true);
    const char16_t* participant = u"参与者：";
    const char16_t* content = u"消息内容：";
    if (kind == kFile) {
      participant = u"发送者：";
      content = u"文件名：";
    } else if (kind == kBroadcast) {
      participant = u"发送者：";
      content = u"广播内容：";
    }
    m_labels.participant.SetText(QString::fromUtf16(participant));
    m_labels.content.SetText(QString::fromUtf16(content));
    // The multi-person category keeps the name edit open and empty on whichever of its nodes is
    // chosen. Elsewhere a root leaves it open and empty, and a partner's node fills in the
    // partner's name and locks it.
    if (kind == kMultiPerson) {
      m_nameEdit->setEnabled(true);
    } else {
      if (!root) m_nameEdit->setText(node.data(Qt::DisplayRole).toString());
      m_nameEdit->setEnabled(root);
    }
    m_window->update();
  }
  m_nameFilter = m_nameEdit->text();
  m_contentFilter = m_contentEdit->text();
}

// Trimming can only shorten a text, so equal lengths mean nothing changed and setText, which would
// move the cursor to the end, is skipped. Below a root the name goes into the filter untrimmed,
// exactly as the edit holds it.
void HistorySearchPanel::TakeSearch(bool root) {
  const QString content = m_contentEdit->text().trimmed();
  if (content.size() != m_contentEdit->text().size()) m_contentEdit->setText(content);
  if (root) {
    const QString name = m_nameEdit->text().trimmed();
    if (name.size() != m_nameEdit->text().size()) m_nameEdit->setText(name);
  }
  m_nameFilter = m_nameEdit->text();
  m_contentFilter = content;
}

// On a partner's node the filter is taken again from the edit, which also restores it after
// SetFilters had put another name in force. An empty edit falls through to clearing both.
void HistorySearchPanel::Reset(bool partnerNode) {
  if (partnerNode && !m_nameEdit->text().isEmpty())
    m_nameFilter = m_nameEdit->text();
  else
    ClearName();
  ClearContent();
}

void HistorySearchPanel::SetFilters(const QString& name, const QString& content) {
  m_nameFilter = name;
  m_contentFilter = content;
}

void HistorySearchPanel::ShowFilters() {
  m_nameEdit->setText(m_nameFilter);
  m_contentEdit->setText(m_contentFilter);
}

void HistorySearchPanel::ClearName() {
  m_nameEdit->clear();
  m_nameFilter.clear();
}

void HistorySearchPanel::ClearContent() {
  m_contentEdit->clear();
  m_contentFilter.clear();
}

// The name filter is dropped even when clearNameEdit is false, so the edit may then show a name
// that is not in force until the filters are next taken from it. Setting m_viewModeIndex here
// makes a later ChooseViewMode of the same index return false.
void HistorySearchPanel::ResetView(int index, bool clearNameEdit) {
  ShowViewMode(index);
  m_viewModeIndex = index;
  m_nameFilter.clear();
  if (clearNameEdit) m_nameEdit->clear();
  ClearContent();
  HideDates();
}

void HistorySearchPanel::HideDates() {
  m_startPicker->hide();
  m_endPicker->hide();
  m_labels.start.SetVisible(false);
  m_labels.end.SetVisible(false);
}

// Compares with the mode last applied, since the drop-down may already show the new one. A single
// day shows the start picker alone under the "选择日期" label, a span shows both pickers, and other
// modes hide both. Dates picked earlier are overwritten with today when either dated mode is
// entered, but are left alone by the others.
bool HistorySearchPanel::ChooseViewMode(int index) {
  if (index == m_viewModeIndex) return false;
  m_labels.start.SetVisible(false);
  m_labels.start.SetText(QStringLiteral("开始时间："));
  const QDate today = HistoryViewModes::DayOf(m_host.Now(), m_host.TimeZone());
  const bool oneDay = index == HistoryViewModes::kOneDay;
  const bool span = index == HistoryViewModes::kSpan;
  if (oneDay || span) {
    for (CDatetimeEx* picker : {m_startPicker, m_endPicker})
      picker->SetDate(today);
  }
  m_startPicker->setVisible(oneDay || span);
  m_endPicker->setVisible(span);
  if (oneDay) m_labels.start.SetText(QStringLiteral("选择日期："));
  m_labels.start.SetVisible(oneDay || span);
  m_labels.end.SetVisible(span);
  m_viewModeIndex = index;
  return true;
}

// An end date counts only for a span; a start date counts for a span and for a single day. In the
// other modes the result is false.
bool HistorySearchPanel::DateMatters(bool startPicker) const {
  const int index = m_viewMode->GetCurSel();
  return index == HistoryViewModes::kSpan || (startPicker && index == HistoryViewModes::kOneDay);
}

void HistorySearchPanel::CloseOtherCalendars(WPARAM pressed) {
  CDatetimeEx::CloseOtherCalendars({m_startPicker, m_endPicker}, pressed);
}

// The index must be a valid position in m_strings, as it is not checked here. m_viewModeIndex is
// left alone, so callers that put the mode in force set it themselves.
void HistorySearchPanel::ShowViewMode(int index) {
  m_viewMode->m_nCurSel = index;
  m_viewMode->SetWindowText(m_viewMode->m_strings[static_cast<std::size_t>(index)]);
}
