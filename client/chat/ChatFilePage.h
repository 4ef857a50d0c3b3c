#pragma once
// The file page of a conversation window's right panel: the file list of one-to-one and visitor
// windows (its cards are ChatFileCards') and the transfer tree of multi-person and group windows
// (its transfers are ChatGroupTransfers'), made as children of the window, laid out and shown on
// the page, its tab marked while either holds an item, and what runs on them stopped when the
// window closes or the tab is closed. Owned by the window (std::unique_ptr). UI thread.

#include <QRect>

#include <cstdint>
#include <functional>

class CFileControl;
class CRichEditCtrlEx;
class CTransferTree;
class CWnd;
class ChatConversation;
class ChatFileCards;
class ChatGroupTransfers;

class ChatFilePage {
 public:
  // What the page asks of its window.
  struct WindowCalls {
    // The right panel's chosen tab (1 to 6), read and chosen.
    std::function<int()> tab;
    std::function<void(int tab)> chooseTab;
    // The window laid out again.
    std::function<void()> relayout;
    // The right panel expanded (and the window laid out) when it is collapsed.
    std::function<void()> expandPanel;
  };
  static constexpr int kFilesTab = 2;

  ChatFilePage(CWnd& window, const ChatConversation& chat, ChatFileCards& fileCards,
               ChatGroupTransfers& groupTransfers, WindowCalls calls);

  // Makes the file list (and a group window's transfer tree), hidden; files pasted into the
  // input are sent from then on.
  void Make(CRichEditCtrlEx* input);
  // The lists at their places, shown while the files tab is chosen and marked in an expanded
  // panel.
  void Layout(const QRect& fileList, const QRect& transferTree);
  // The files tab chosen and marked, the panel expanded or the window laid out again.
  void Show();
  // After the file list or the transfer tree lost an item: the page that shows what is left.
  void AfterListRemoval();
  void AfterTreeRemoval();
  // The files tab's close mark: running transfers stop (after the user agrees), both lists are
  // emptied and the tab goes; false when the user keeps them.
  bool Close();

  // Whether a transfer of the lists runs; mode 1 cancels the running ones and tells the peers,
  // mode 2 empties both lists.
  bool HasActiveTransfers() const;
  void StopTransfers(int mode);
  // Asks whether closing may stop the running file transfers; true when the user agrees.
  bool ConfirmStoppingTransfers();
  // The transfers of both lists with the person (every one for the user himself) stop.
  void StopTransfersWithUser(std::uint32_t userId);

  // Null until made; the tree only in multi-person and group windows.
  CFileControl* FileList() const { return m_fileList; }
  CTransferTree* TransferTree() const { return m_transferTree; }
  // Whether the files tab shows.
  bool Marked() const { return m_marked; }
  // The items the lists hold.
  int FileItems() const;
  int TransferItems() const;

 private:
  // The tab goes with the last item of both lists; the page the user chose otherwise stays.
  void AfterRemoval(bool otherHasItems);

  CWnd& m_window;
  const ChatConversation& m_chat;
  ChatFileCards& m_fileCards;
  ChatGroupTransfers& m_groupTransfers;
  WindowCalls m_calls;
  CFileControl* m_fileList = nullptr;       // a child of the window
  CTransferTree* m_transferTree = nullptr;  // a child of the window
  bool m_marked = false;
};
