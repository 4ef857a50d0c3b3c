#include "HistoryPageState.h"

#include <algorithm>

void HistoryPageState::SetCount(int count) {
  m_recordCount = std::max(count, 0);
  m_lastPage = LastPageFor(m_recordCount);
  SetPage(m_currentPage);
}

void HistoryPageState::Reset() {
  m_recordCount = 0;
  m_lastPage = 0;
  m_currentPage = 0;
}

void HistoryPageState::SetPage(int page) {
  m_currentPage = std::clamp(page, 0, m_lastPage);
}

HistoryPageState::Buttons HistoryPageState::ButtonStates() const {
  if (m_lastPage == 0) return {};
  const bool atEnd = m_currentPage == m_lastPage;
  const bool atStart = m_currentPage == 0;
  return {!atEnd, !atStart, !atStart, !atEnd};
}

std::vector<HistoryPageState::LabelPart> HistoryPageState::LabelParts() const {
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
