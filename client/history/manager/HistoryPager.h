#pragma once
// The message manager's pages: which page of a conversation shows and how many there are,
// the page label and the four page buttons, and a search whose count follows its newest page
// (one character in a long conversation): the count taken on a worker while the pages are
// walked newest-first, the walk's places noted after each page was read, and the count's
// arrival. Its pages are cut from the newest end, before the count and after it alike. The
// window owns it, reads the pages it names and hands it the label and button elements, which
// the window draws. UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "HistoryPageState.h"
#include "MsgDB.h"
#include "SearchCount.h"

class CExControl;
class QWidget;

class HistoryPager {
 public:
  // The label and the buttons, elements of the window.
  struct Elements {
    CExControl& label;
    CExControl& next;
    CExControl& previous;
    CExControl& first;
    CExControl& last;
  };
  enum class Turn { kNext, kPrevious, kFirst, kLast };

  // The window receives the count's arrival and is drawn again when the paging shows or not.
  HistoryPager(const CMsgDB& reader, QWidget* window, Elements elements);

  HistoryPageState& State() { return m_pages; }
  const HistoryPageState& State() const { return m_pages; }
  // Whether a search's count is still being taken on its worker.
  bool CountPending() const { return m_searchCount != nullptr; }
  // The page shown, counted from the newest, when the pages are cut from the newest end; else 0.
  int PageFromNewestKept() const;

  // The label and the buttons shown or not.
  void SetShown(bool shown);
  // Counts the query's matches: with a target, the pages up to it (the target's page shown when
  // locating); a search whose count follows starts its count on the worker.
  void Count(HistoryQuery query, bool locate, std::int32_t target);
  void CancelCount();
  // With the count pending again (a message deleted, a return from a hit): the page that was
  // shown, counted from the newest, as far as the matches reach.
  void KeepPageFromNewest(int fromNewest);
  // The rows of the page to read.
  PageRows RowsOf(int page) const;
  // The walk's place after a page was read.
  void NoteShownPage(const std::vector<HistoryMessage>& messages, bool olderRemain);
  void Go(Turn turn);
  // The label's text (reset to no pages unless shown) and the buttons' states.
  void UpdateLabel(bool show);
  void UpdateButtons();

 private:
  void StartCount(const HistoryQuery& query);
  void OnCounted(const std::optional<ConversationLog::Counted>& counted);

  const CMsgDB& m_reader;
  QWidget* m_window;
  Elements m_elements;
  HistoryPageState m_pages;
  int m_shownState = -1;
  // A search whose count follows: the oldest place of each page walked so far, counted from the
  // newest page, and the places the count found.
  HistoryQuery m_searchQuery;
  std::vector<LogKey> m_walkEdges;
  std::shared_ptr<const std::vector<LogKey>> m_searchPlaces;
  std::unique_ptr<SearchCount> m_searchCount;
};
