#pragma once
// The rich edit that shows a conversation (and serves as the conversation window's message
// input): text with character formats, links and embedded items. Each item is one object
// replacement character whose format carries the item's id (ImageItemHandler.h); the view
// owns the item objects and keeps a record of each (MessageItem.h). Character positions count
// an item as one character and a line break as one, so positions are those of the document.
//
// The owner sets m_owner, m_viewRole and the flags it needs after creating the view, and
// starts the view's timer (SetTimer(kViewTimer, m_timerPeriod)). A view with
// m_receivesDownloads set enters its handle in the list of clip windows at its first
// insertion and reloads its waiting pictures when a download ends (4023). UI thread.

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "EmoticonShortcuts.h"
#include "MessageCodes.h"
#include "MessageItem.h"
#include "WinTypes.h"

class CImageItem;
class CImageItemHandler;
class CRichContentInputing;
class CRichContentTip;
class CRichToolBar;
class CRichViewWindow;

class CRichEditCtrlEx : public QTextEdit {
 public:
  explicit CRichEditCtrlEx(QWidget* parent = nullptr);
  ~CRichEditCtrlEx() override;
  CRichEditCtrlEx(const CRichEditCtrlEx&) = delete;
  CRichEditCtrlEx& operator=(const CRichEditCtrlEx&) = delete;

  // The view's window handle: messages posted to the view and its timer.
  HWND GetSafeHwnd() const;
  bool SetTimer(UINT_PTR id, UINT periodMs);

  // The text limit of typed text, of a single space and of ReplaceSelWithinLimit.
  void SetLimitText(int limit) { m_textLimit = limit; }
  int GetLimitText() const { return m_textLimit; }
  // Replaces the selection by as much of the text as the limit leaves room for; false when
  // there is no room.
  bool ReplaceSelWithinLimit(const QString& text);

  // Message bodies ----------------------------------------------------------------------
  // Appends a message body at the end: a text starting with a voice or video code shows the
  // word and the clip; any other text is shown in the format with every known code replaced
  // by its picture. A view at its end stays at its end; a view scrolled up stays put.
  void AppendMessageBody(const QString& text, const KnownCodes& known,
                         const QTextCharFormat& format = {});
  // Inserts "语音消息"/"视频消息", the clip and a line break at the selection when the text
  // starts with a received clip's code; false otherwise.
  bool InsertVoiceOrVideoMessage(const QString& text);

  // Picture items -------------------------------------------------------------------------
  // Replaces the selection by one picture item (placeholders while fetching or when missing;
  // a space in the message input for a missing, empty or over-large picture). The new item's
  // id, or 0 when nothing was inserted.
  std::int32_t InsertPicture(const QString& path);
  // Inserts the history link (link set) or header picture at the selection.
  void InsertLocalPicture(const QString& path, bool link);
  // A download ended: the items waiting for the path show it (or "null.gif" when it failed).
  void OnPictureFetched(const QString& path, bool arrived);

  // Links, formats, typed emoticons -------------------------------------------------------
  void SetAllCharFormat(const QTextCharFormat& format);
  void SetSelectionLink();
  void InsertLink(const QString& text, const QString& target);
  void AppendLink(const QString& text);
  void DisableLink(int start, int end);
  // The text the shortcut matcher looks at: from after the last item before the selection to
  // the first item after it, and no further than six characters past the selection.
  QString GetTextAroundCaret(int& start, int& end) const;

  // Timer and position index --------------------------------------------------------------
  void OnTimer(UINT_PTR id);
  void RebuildPositionIndex();
  int GetHistoryHeaderPosition() const;
  void SetHistoryLinkHover(int state);

  // Scrolling, strips and upkeep ----------------------------------------------------------
  bool IsScrolledToBottom() const;
  void MoveCaretToFirstVisible();
  void EnsureNewMessageStrip();
  void ShowNewMessageStrip(int value, const QString& text);
  void PlaceNewMessageStrip();
  void HidePopup();
  void EnsureInputTip();
  void ShowInputTip(const QString& text);
  void PlaceInputTip();
  void HideInputTip();
  void ToggleLinkText(int position, bool collapse);
  void ClearContent();
  void DestroyPopups();
  // The picture tool bar over the picture under the pointer.
  void EnsureItemToolBar();
  void HideItemToolBar();
  // Shows the tool bar over the picture under the point (viewport coordinates), at the
  // picture's right and bottom edges inside the view, or hides it when no picture is there.
  void UpdateItemToolBar(const QPoint& point);
  // The tool bar's commands (4020): 3 opens the full-size viewer on the view's pictures with
  // the tool bar's picture current.
  void OnItemCommand(int command);
  // The picture files of the view's picture items in text order (history pictures, clips and
  // file items left out) and the index among them of the item at position (-1 when none).
  QStringList PictureFiles(int position, int& index) const;

  // The embedded objects in text order: (position, item id).
  std::vector<std::pair<int, std::int32_t>> EmbeddedObjects() const;
  // The object of an item id; null when the view has none.
  CImageItem* ItemObject(std::int32_t id) const;
  // Items whose animation is on (the timer turns it on for items on screen).
  const std::set<std::int32_t>& AnimatedOnScreen() const { return m_animatedOnScreen; }

  // State the owners and the handlers read and set (names as the system gives them).
  std::map<QString, QString> m_linkTargets;
  int m_readOnly = 1;
  std::int32_t m_lastItemId = 0;
  bool m_keepPositionIndex = false;
  std::map<int, QString> m_linksByPosition;
  int m_clickedLinkStart = 0;
  int m_clickedLinkEnd = 0;
  int m_viewRole = 0;
  HWND m_owner{};
  std::map<std::int32_t, MessageItem> m_items;
  int m_timerPeriod = 100;
  bool m_fitPictures = false;
  int m_lastClientWidth = 0;
  bool m_registered = false;
  bool m_receivesDownloads = false;
  std::map<int, std::int32_t> m_positionIndex;
  bool m_limitPictureSize = false;
  std::map<std::int32_t, QString> m_pendingPictures;
  std::int32_t m_historyLinkItemId = -1;
  std::int32_t m_historyHeaderItemId = -1;
  int m_historyLinkHover = 0;
  int m_historyHeaderPosition = 0;
  std::unique_ptr<CRichContentTip> m_newMessageStrip;
  std::unique_ptr<CRichContentInputing> m_inputTip;
  std::unique_ptr<CRichToolBar> m_itemToolBar;
  bool m_inputTipShown = false;

  // The largest picture file the message input takes.
  static constexpr qint64 kMaxInputPictureBytes = 5'242'880;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::int32_t InsertPictureAt(QTextCursor& cursor, const QString& path);
  void InsertClip(QTextCursor& cursor, const ClipCode& clip, const QTextCharFormat& format);
  std::int32_t EmbedItem(QTextCursor& cursor, std::unique_ptr<CImageItem> item);
  bool ReplaceWithinLimit(QTextCursor& cursor, const QString& text);
  void RegisterForDownloads();
  int FitLimit() const;
  void RepaintItem(std::int32_t id);
  void ResetItemTables();
  void RefitPictures();
  void ScrollToEnd();
  void OnLinkClicked(const QPoint& point);
  void ReplaceTypedShortcuts();
  QTextCharFormat CharFormatAt(int position) const;
  QRect NewMessageStripGeometry() const;
  QRect InputTipGeometry() const;
  void HideStripAtEnd();

  std::unique_ptr<CRichViewWindow> m_window;
  CImageItemHandler* m_handler = nullptr;
  std::unordered_map<std::int32_t, std::unique_ptr<CImageItem>> m_objects;
  std::set<std::int32_t> m_animatedOnScreen;
  QTextCharFormat m_defaultFormat;
  int m_textLimit = 32767;
};
