#pragma once
// The main window's search box: a one-line rich edit that collects people. The user types part
// of a name; a person picked from the drop list becomes an entry, one text label (style 2)
// showing the name and standing in the text as one character, whose key leads to the entry's
// record (id and name). Typed text between the entries is the query. Several entries can be
// gathered; the ids of those still present are the people the main window acts on.
//
// Up, Down and Enter are posted on to the drop list's window (m_hCandidateWnd) and then
// handled here too; Space and Esc are posted and never typed. An input-method commit tells the
// main window to hide the drop list. Copy, cut and paste turn entries into "<id>N<txt>name"
// lines of an own type (and plain names) and back (SearchBoxLines.h); an id that
// isKnownContact does not accept is pasted as plain text. The holder is told of focus and
// text changes. Records are never removed while the box lives. UI thread.

#include <QTextCharFormat>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "SearchBoxLines.h"
#include "WinTypes.h"

class CImageItem;
class CImageItemHandler;

// The main window's notice that a key went to the input method: hide the drop list.
inline constexpr UINT kMsgSearchBoxNotice = WM_USER + 2071;  // 3095
inline constexpr WPARAM kSearchBoxHideList = 2;

class CAutomatchRichEdit : public QTextEdit {
 public:
  struct AutomatchEntry {
    std::int32_t key = 0;  // the entry's object's value
    std::int32_t id = 0;   // the person
    QString name;          // the text shown ("name;")
  };

  explicit CAutomatchRichEdit(QWidget* parent = nullptr);
  ~CAutomatchRichEdit() override;
  CAutomatchRichEdit(const CAutomatchRichEdit&) = delete;
  CAutomatchRichEdit& operator=(const CAutomatchRichEdit&) = delete;

  // The formats of typed text (9-point "Tahoma", black) and of the hint (grey).
  void SetupCharFormats();
  // The typed text around the caret between the entries on either side: [start, end).
  QString GetCurrentSegment(int& start, int& end) const;
  // Makes an entry for the person: at the selection (atCaret), or in place of the whole
  // segment around the caret.
  void InsertEntry(std::int32_t id, const QString& name, bool atCaret = false);
  // The ids of the entries still in the text, in text order, each once.
  std::vector<std::int32_t> GetMatchedIds() const;
  // Inserts a text label showing the name at the selection; false for an empty name.
  bool InsertTextItem(const QString& name);

  // The commands of the context menu and of Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A.
  static constexpr int kCmdCut = 103;
  static constexpr int kCmdCopy = 104;
  static constexpr int kCmdPaste = 105;
  static constexpr int kCmdSelectAll = 106;
  void OnCommand(int command);
  void OnCut();
  void OnCopy();
  void OnPaste();
  void OnSelectAll();

  // The whole text in the hint format, caret at the end.
  void ShowHint(const QString& hint);
  // The text as shown, each entry as its name.
  QString Text() const;
  // The entry objects in text order: (position, key).
  std::vector<std::pair<int, std::int32_t>> EntryObjects() const;

  HWND m_hCandidateWnd{};
  std::int32_t m_nItemCounter = 0;
  std::vector<AutomatchEntry> m_vecEntries;
  QTextCharFormat m_cfNormal;
  QTextCharFormat m_cfHint;
  bool m_bNeedRegister = false;

  std::function<bool(std::int32_t id)> isKnownContact;
  std::function<void()> onSetFocus;
  std::function<void()> onKillFocus;
  std::function<void()> onChange;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  const AutomatchEntry* EntryOfKey(std::int32_t key) const;
  CImageItem* ItemObject(std::int32_t key) const;
  // The selection as pieces of typed text and entries.
  std::vector<SearchBoxPiece> SelectedPieces() const;
  void PasteLines(const QString& text);

  CImageItemHandler* m_handler = nullptr;  // a child
  std::unordered_map<std::int32_t, std::unique_ptr<CImageItem>> m_objects;
};
