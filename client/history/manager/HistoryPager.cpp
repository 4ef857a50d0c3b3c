/*
 * Decides which rows the window reads for the page shown and keeps the label and buttons in step.
 * Count either gets a total from the reader at once or starts a SearchCount and leaves the pages
 * pending. While they are pending, the window reads what RowsOf names and reports back through
 * NoteShownPage, whose recorded edges let RowsOf name the next older page. OnCounted then replaces
 * this walk with the places the count found.
 */
#include "HistoryPager.h"

#include <QWidget>

#include <algorithm>

#include "Colorref.h"
#include "ExControl.h"
#include "Log.h"

HistoryPager::HistoryPager(const CMsgDB& reader, QWidget* window, Elements elements)
    : m_reader(reader), m_window(window), m_elements(elements) {}

int HistoryPager::PageFromNewestKept() const {
  return m_pages.CutFromNewest() ? m_pages.PageFromNewest() : 0;
}

void HistoryPager::SetShown(bool shown) {
  const int state = shown ? 5 : 0;
  // m_shownState starts at -1, so the first call takes effect even when it hides the elements.
  if (m_shownState == state) return;
  m_shownState = state;
  for (CExControl* element : {&m_elements.label, &m_elements.next, &m_elements.previous,
                              &m_elements.first, &m_elements.last})
    element->SetVisible(shown);
  m_window->update();
}

void HistoryPager::Count(HistoryQuery query, bool locate, std::int32_t target) {
  CancelCount();
  // Pages cut from the newest end belong to the search counted apart alone.
  if (m_pages.CutFromNewest()) m_pages.Reset();
  // A query with a target is counted directly, since its position is needed now to choose the
  // page.
  if (target == 0 && m_reader.SearchCountFollows(query)) {
    StartCount(query);
  } else if (target != 0) {
    query.target = target;
    std::int32_t position = 0;
    // The count must be set before the page, because SetPage clamps to the last page. A message at
    // position 13 then lands on page 1.
    m_pages.SetCount(m_reader.LocateHistoryMessage(query, position));
    if (locate) m_pages.SetPage(HistoryPageState::PageOfPosition(position));
  } else {
    m_pages.SetCount(m_reader.CountHistory(query));
  }
}

void HistoryPager::StartCount(const HistoryQuery& query) {
  m_pages.StartPendingCount();
  m_searchQuery = query;
  // Edges and places belong to one search; left over, they would make RowsOf name rows of the
  // previous one.
  m_walkEdges.clear();
  m_searchPlaces.reset();
  m_searchCount = std::make_unique<SearchCount>(
      m_reader, query, m_window,
      [this](const std::optional<ConversationLog::Counted>& counted) { OnCounted(counted); });
}

void HistoryPager::CancelCount() {
  m_searchCount.reset();
}

void HistoryPager::KeepPageFromNewest(int fromNewest) {
  if (!m_pages.CountPending() || fromNewest <= 0) return;
  constexpr int kSize = HistoryPageState::kPageSize;
  // One more than the pages before it tells whether the page has a match left.
  const std::optional<std::vector<LogKey>> places =
      m_reader.NewestPlaces(m_searchQuery, fromNewest * kSize + 1);
  if (!places) return;
  const auto found = static_cast<int>(places->size());
  // For page 2, 25 places are asked for. If 14 come back, (14 - 1) / 12 gives page 1, the oldest
  // that still has a match. With none found, the division truncates to 0.
  const int page = std::min(fromNewest, (found - 1) / kSize);
  m_walkEdges.clear();
  // The places are read as oldest first: with 14 found, the newest page is indices 2 to 13 and its
  // edge is index 2.
  for (int i = 0; i < page; ++i)
    m_walkEdges.push_back((*places)[static_cast<std::size_t>(found - kSize * (i + 1))]);
  m_pages.MoveFromNewest(page);
}

PageRows HistoryPager::RowsOf(int page) const {
  if (!m_pages.CutFromNewest()) return PageRows::Number(page);
  if (m_pages.CountPending()) {
    const auto fromNewest = static_cast<std::size_t>(m_pages.PageFromNewest());
    // The edge of the page just newer is where the walk continues, so page 2 from the newest uses
    // m_walkEdges[1]. The newest page has no such edge and walks from the end.
    if (fromNewest > 0 && fromNewest <= m_walkEdges.size())
      return PageRows::Walk(m_walkEdges[fromNewest - 1]);
    return PageRows::Walk(std::nullopt);
  }
  const HistoryPageState::Span span = m_pages.SpanOf(page);
  return PageRows::Places(m_searchPlaces, span.start, span.count);
}

void HistoryPager::NoteShownPage(const std::vector<HistoryMessage>& messages, bool olderRemain) {
  if (!m_pages.CountPending()) return;
  const auto fromNewest = static_cast<std::size_t>(m_pages.PageFromNewest());
  // Reading a page again drops its own edge and those of older pages before the new one is added.
  // With three edges known and page 1 read again, one is kept and the vector ends with two.
  m_walkEdges.resize(std::min(fromNewest, m_walkEdges.size()));
  if (!messages.empty()) m_walkEdges.push_back({messages.front().time, messages.front().id});
  m_pages.SetOlderRemain(olderRemain);
  // Nothing on the newest page: nothing to count.
  if (messages.empty() && fromNewest == 0) CancelCount();
}

void HistoryPager::OnCounted(const std::optional<ConversationLog::Counted>& counted) {
  CancelCount();
  if (!m_pages.CountPending()) return;
  if (!counted || !counted->keys) {
    // The pages go on by the walk; the label keeps saying the count is not there.
    LogError(__FILE__, __LINE__, u"search count failed\r\n");
    // m_pages stays pending here, although the pager's own CountPending() already answers false
    // because the worker is gone.
    return;
  }
  // SetCount ends the pending state, and from then on RowsOf takes its spans from these places.
  m_searchPlaces = counted->keys;
  m_pages.SetCount(counted->count);
  UpdateLabel(true);
  UpdateButtons();
}

// This moves the page number alone; reading the rows and refreshing the label and buttons are
// separate calls.
void HistoryPager::Go(Turn turn) {
  switch (turn) {
    case Turn::kNext:
      m_pages.Next();
      break;
    case Turn::kPrevious:
      m_pages.Previous();
      break;
    case Turn::kFirst:
      m_pages.First();
      break;
    case Turn::kLast:
      m_pages.Last();
      break;
  }
}

void HistoryPager::UpdateLabel(bool show) {
  // Hiding also ends a running count, so no late result can bring the old pages back. The label
  // then reads zero records, page 1 of 1.
  if (!show) {
    CancelCount();
    m_pages.Reset();
  }
  m_pages.SetPage(m_pages.CurrentPage());
  CExControl& label = m_elements.label;
  label.ClearItems();
  for (const HistoryPageState::LabelPart& part : m_pages.LabelParts())
    label.AddItem(part.text, RGB(25, 25, 25), part.number ? 2 : 1);
  label.SetAltFont(12, 600, false, QStringLiteral("宋体"));
  if (!show) UpdateButtons();
  label.SetVisible(m_shownState != 0);
  label.Invalidate();
}

void HistoryPager::UpdateButtons() {
  const HistoryPageState::Buttons states = m_pages.ButtonStates();
  const std::pair<CExControl*, bool> buttons[] = {{&m_elements.next, states.next},
                                                  {&m_elements.previous, states.previous},
                                                  {&m_elements.first, states.first},
                                                  {&m_elements.last, states.last}};
  for (const auto& [button, enabled] : buttons) {
    // Unchanged buttons are skipped to avoid needless redraws.
    if (button->m_bEnabled == enabled) continue;
    button->m_bEnabled = enabled;
    button->Invalidate();
  }
}
