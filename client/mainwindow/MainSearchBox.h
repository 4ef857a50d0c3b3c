#pragma once
// The main window's search box (control 1059) in the strip under the own header: hidden behind
// its painted hint until a click in the strip opens it; the typed word is searched among the
// known people (QuickSearchModel) and the drop list (QuickSearchListCalls) shows what matched;
// a person picked there becomes an entry of the box. Its buttons start a chat with the last
// person entered (element 21), empty the box (22) and open the menu of message, file and
// broadcast to the people entered (23), shown only while the box is in use. UI thread.

#include <QPoint>

#include <cstdint>
#include <functional>

#include "QuickSearchModel.h"

class CAutomatchRichEdit;
class CExControl;
class ChatWindows;
class MainWindowPane;
class QWidget;

class CMainSearchBox {
 public:
  // The hint the empty box shows.
  static constexpr const char16_t* kSearchHint = u"搜索：访客、客服";

  // What the box needs of the main window around it.
  struct Host {
    QWidget& window;  // the box's parent, drawn and mapped to the screen
    std::function<CExControl&(int)> element;
    std::function<bool()> initialised;  // the window's initialisation ended
    ChatWindows& chats;
    std::function<MainWindowPane*()> recentPane;  // the recent conversations, or null
    std::function<void()> restoreFocus;           // the focus back to the window's focus button
  };
  explicit CMainSearchBox(Host host);
  CMainSearchBox(const CMainSearchBox&) = delete;
  CMainSearchBox& operator=(const CMainSearchBox&) = delete;

  // Creates the box hidden, its hint shown; hands the actions of its buttons to the click map
  // as (element id, action). Once, with the content areas.
  void Create(const std::function<void(int, std::function<void()>)>& registerClick);
  // The window goes: the box, which outlives it while the base tears the children down, calls
  // back no more.
  void Detach();

  // Null until Create.
  CAutomatchRichEdit* Box() const { return m_pSearchEdit; }
  // The box as the window places and paints around it.
  QWidget* Widget() const;
  bool InSearchMode() const { return m_bSearchMode; }
  const QuickSearchModel& QuickSearch() const { return m_search; }

  // The box got the focus: the hint goes, search mode on, the chat and send buttons show.
  void OnSearchSetFocus();
  // The box lost the focus: an empty box takes the hint back and hides.
  void OnSearchKillFocus();
  // The text changed: the typed word is searched (or narrowed) and the drop list filled.
  void OnSearchChange();
  // A person picked from the drop list becomes an entry of the box; open starts a chat.
  void OpenChatForContact(std::int32_t id, bool open);
  // A one-to-one chat with the last person entered (element 21, Enter in the list).
  void StartChatFromSearch();
  // The menu of element 23: message, file and broadcast to the people entered.
  void ShowSearchSendMenu();
  // Element 22: the box emptied, the focus in it.
  void ClearSearchBox();
  // A click on the window's face: in the search strip it opens the box, elsewhere it closes
  // the drop list.
  void OnFaceClick(const QPoint& screenPt);

 private:
  Host m_host;
  CAutomatchRichEdit* m_pSearchEdit = nullptr;  // a child of the window
  bool m_bSearchMode = false;
  QuickSearchModel m_search;
};
