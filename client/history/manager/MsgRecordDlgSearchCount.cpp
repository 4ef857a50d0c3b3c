// A search whose count reads every message of a long conversation (one character): its newest
// page is shown at once, walked newest-first, with the label telling that the count is being
// taken; the count follows from a worker, and the page shown stays where it is. Its pages are
// cut from the newest end, before the count and after it alike.

#include "Log.h"
#include "MsgRecordDlg.h"

void CMsgRecordDlg::StartSearchCount(const HistoryQuery& query) {
  m_pages.StartPendingCount();
  m_searchQuery = query;
  m_walkEdges.clear();
  m_searchPlaces.reset();
  m_searchCount = std::make_unique<SearchCount>(
      m_reader, query, this,
      [this](const std::optional<ConversationLog::Counted>& counted) { OnSearchCounted(counted); });
}

void CMsgRecordDlg::CancelSearchCount() {
  m_searchCount.reset();
}

void CMsgRecordDlg::KeepPageFromNewest(int fromNewest) {
  if (!m_pages.CountPending() || fromNewest <= 0) return;
  constexpr int kSize = HistoryPageState::kPageSize;
  // One more than the pages before it tells whether the page has a match left.
  const std::optional<std::vector<LogKey>> places =
      m_reader.NewestPlaces(m_searchQuery, fromNewest * kSize + 1);
  if (!places) return;
  const auto found = static_cast<int>(places->size());
  const int page = std::min(fromNewest, (found - 1) / kSize);
  m_walkEdges.clear();
  for (int i = 0; i < page; ++i)
    m_walkEdges.push_back((*places)[static_cast<std::size_t>(found - kSize * (i + 1))]);
  m_pages.MoveFromNewest(page);
}

PageRows CMsgRecordDlg::ShownPageRows(int page) const {
  if (!m_pages.CutFromNewest()) return PageRows::Number(page);
  if (m_pages.CountPending()) {
    const auto fromNewest = static_cast<std::size_t>(m_pages.PageFromNewest());
    if (fromNewest > 0 && fromNewest <= m_walkEdges.size())
      return PageRows::Walk(m_walkEdges[fromNewest - 1]);
    return PageRows::Walk(std::nullopt);
  }
  const HistoryPageState::Span span = m_pages.SpanOf(page);
  return PageRows::Places(m_searchPlaces, span.start, span.count);
}

void CMsgRecordDlg::NoteShownPage(const std::vector<HistoryMessage>& messages, bool olderRemain) {
  if (!m_pages.CountPending()) return;
  const auto fromNewest = static_cast<std::size_t>(m_pages.PageFromNewest());
  m_walkEdges.resize(std::min(fromNewest, m_walkEdges.size()));
  if (!messages.empty()) m_walkEdges.push_back({messages.front().time, messages.front().id});
  m_pages.SetOlderRemain(olderRemain);
  // Nothing on the newest page: nothing to count.
  if (messages.empty() && fromNewest == 0) CancelSearchCount();
}

void CMsgRecordDlg::OnSearchCounted(const std::optional<ConversationLog::Counted>& counted) {
  CancelSearchCount();
  if (!m_pages.CountPending()) return;
  if (!counted || !counted->keys) {
    // The pages go on by the walk; the label keeps saying the count is not there.
    LogError(__FILE__, __LINE__, u"search count failed\r\n");
    return;
  }
  m_searchPlaces = counted->keys;
  m_pages.SetCount(counted->count);
  UpdatePageLabel(true);
  UpdatePageButtons();
}
