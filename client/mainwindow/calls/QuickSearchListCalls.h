#pragma once
// What the main window's search box asks of the drop list of its matches (the quick-search
// list). The contact views build the list and register it (UpwardCalls.h); until then nothing
// drops down. The list reports a pick back through CMainSearchBox::OpenChatForContact and, for
// Enter while it is hidden, through CMainSearchBox::StartChatFromSearch. UI thread.
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "UpwardCalls.h"
#include "WinTypes.h"

// The matches of one search, each id with its row text, in the order found. The list puts
// the captions in front of the groups itself.
struct QuickSearchResults {
  std::vector<std::int32_t> staffIds;
  std::vector<QString> staffTexts;
  std::vector<std::int32_t> visitorIds;
  std::vector<QString> visitorTexts;
};

class QuickSearchListCalls : public UpwardCalls<QuickSearchListCalls> {
 public:
  // Rebuilds the rows from the matches.
  virtual void FillResults(const QuickSearchResults& /*results*/) {}
  // Shows the list top-most without activating it, at a rectangle in screen coordinates, and
  // starts its watch on the foreground window.
  virtual void ShowAt(const QRect& /*screenRect*/) {}
  virtual void HideList() {}
  virtual bool IsHidden() const { return true; }
  // The skin changed: the scroll-bar picture and the selection colour are taken again.
  virtual void ReloadSkinColours() {}
  // The list's window: the search box posts it the keys it passes on (WM_KEYDOWN, wparam the
  // Qt key, lparam 1). Null while there is no list.
  virtual HWND ListHandle() const { return {}; }
};
