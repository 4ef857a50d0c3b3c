/*
 * Does the arithmetic of paging in two modes. With a known count, moves go through SetPage, which
 * clamps to 0..m_lastPage. While the count is pending, moves change m_fromNewestPage and SetPage
 * does nothing. StartPendingCount enters the pending mode, and SetCount leaves it by turning the
 * place counted from the newest page into a page number.
 */
#include "HistoryPageState.h"

#include <algorithm>

void HistoryPageState::SetCount(int count) {
  m_recordCount = std::max(count, 0);
  m_lastPage = LastPageFor(m_recordCount);
  if (m_pending) {
    // The flag must drop before SetPage below, which returns early while it is set. With 30
    // records m_lastPage is 2, so one page back from the newest becomes page 1; a place beyond the
    // oldest page goes negative and is clamped to 0.
    m_pending = false;
    m_currentPage = m_lastPage - m_fromNewestPage;
  }
  SetPage(m_currentPage);
}

void HistoryPageState::Reset() {
  m_recordCount = 0;
  m_lastPage = 0;
  m_currentPage = 0;
  m_fromNewest = false;
  m_pending = false;
}

void HistoryPageState::StartPendingCount() {
  Reset();
  m_fromNewest = true;
  m_pending = true;
  m_fromNewestPage = 0;
  m_olderRemain = false;
}

void HistoryPageState::MoveFromNewest(int page) {
  if (m_pending) m_fromNewestPage = std::max(page, 0);
}

void HistoryPageState::SetPage(int page) {
  if (m_pending) return;
  m_currentPage = std::clamp(page, 0, m_lastPage);
}

void HistoryPageState::Next() {
  if (m_pending)
    m_fromNewestPage = std::max(m_fromNewestPage - 1, 0);
  else
    SetPage(m_currentPage + 1);
}

void HistoryPageState::Previous() {
  if (m_pending) {
    // Without a total, m_olderRemain from the last page read is the one sign that a further step
    // has rows.
    if (m_olderRemain) ++m_fromNewestPage;
  } else {
    SetPage(m_currentPage - 1);
  }
}

void HistoryPageState::Last() {
  if (m_pending)
    m_fromNewestPage = 0;
  else
    SetPage(m_lastPage);
}

HistoryPageState::Span HistoryPageState::SpanOf(int page) const {
  // Cut from the oldest end, the span is always a full page long, even if the newest page holds
  // fewer records.
  if (!m_fromNewest) return {page * kPageSize, kPageSize};
  // With 30 records, page 2 is [18, 30), page 1 is [6, 18), and page 0 would start at -6, so it is
  // cut to [0, 6).
  const int end = m_recordCount - (m_lastPage - page) * kPageSize;
  const int start = std::max(end - kPageSize, 0);
  return {start, std::max(end - start, 0)};
}

HistoryPageState::Buttons HistoryPageState::ButtonStates() const {
  if (m_pending) {
    const bool newer = m_fromNewestPage > 0;
    // The order is next, previous, first, last. First stays off because the oldest page isn't
    // known yet.
    return {newer, m_olderRemain, false, newer};
  }
  if (m_lastPage == 0) return {};
  const bool atEnd = m_currentPage == m_lastPage;
  const bool atStart = m_currentPage == 0;
  return {!atEnd, !atStart, !atStart, !atEnd};
}

std::vector<HistoryPageState::LabelPart> HistoryPageState::LabelParts() const {
  if (m_pending)
    return {{QStringLiteral("总条数： "), false},
            {QStringLiteral("正在统计...  "), false},
            {QStringLiteral("当前倒数第 "), false},
            {QString::number(m_fromNewestPage + 1), true},
            {QStringLiteral(" 页"), false}};
  return {{QStringLiteral("总条数： "), false},
          {QString::number(m_recordCount), true},
          {QStringLiteral(" 条  "), false},
          {QStringLiteral("当前第 "), false},
          {QString::number(m_currentPage + 1), true},
          {QStringLiteral(" 页/共 "), false},
          {QString::number(m_lastPage + 1), true},
          {QStringLiteral(" 页"), false}};
}

QString HistoryPageState::LabelText() const {
  QString text;
  for (const LabelPart& part : LabelParts())
    text += part.text;
  return text;
}
