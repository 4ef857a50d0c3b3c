#pragma once
// The rich edit that shows a conversation (and serves as the conversation window's message
// input): text with character formats, links and embedded items. Each item is one object
// replacement character whose format carries the item's id (ImageItemHandler.h); the view
// owns the item objects and keeps a record of each (MessageItem.h). Character positions count
// an item as one character and a line break as one, so positions are those of the document.
//
// The owner sets m_owner, m_viewRole and the flags it needs after creating the view, and
// starts the view's timer (SetTimer(kViewTimer, m_timerPeriod)). The timer sleeps at a tick
// that leaves it nothing to follow (no clip playing, no file running, the item tool bar not
// just put away) and wakes when the pointer enters, the text changes, the view scrolls,
// resizes, shows or hides, or a clip or file starts: a view left alone, the pointer resting on
// it or away, asks nothing of the window system. A hidden view animates nothing. A view with
// m_receivesDownloads set enters its handle in the list of clip windows at its first
// insertion and reloads its waiting pictures when a download ends (4023). UI thread.

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "AudioPlayer.h"
#include "ClipboardText.h"
#include "DataLineItem.h"
#include "EmoticonShortcuts.h"
#include "ItemZones.h"
#include "MessageCodes.h"
#include "MessageItem.h"
#include "ViewContextMenu.h"
#include "WinTypes.h"

class CImageItem;
class QImage;
class QMimeData;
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
  bool KillTimer(UINT_PTR id);
  // The view's timer runs now (the owner started it and it has not gone to sleep).
  bool ViewTimerRunning() const;

  // The text limit of typed text, of a single space and of ReplaceSelWithinLimit.
  void SetLimitText(int limit) { m_textLimit = limit; }
  int GetLimitText() const { return m_textLimit; }
  // Replaces the selection by as much of the text as the limit leaves room for; false when
  // there is no room.
  bool ReplaceSelWithinLimit(const QString& text);

  // Clipboard (RichEditClipboard.cpp) ------------------------------------------------------
  // A selection with pictures or emoticons goes on the clipboard in the own format, as HTML
  // and as plain text; one without them as the control's own copy. The data-line view copies
  // the file of its current record instead.
  void Copy();
  void Cut();
  // Pastes, in this order of preference: the own format, a bitmap, HTML with local pictures,
  // and text with typed emoticon shortcuts, recording the pasted items in the owner's input
  // table. Copied files go to the conversation window when m_pasteFiles is set.
  void PasteFromClipboard();
  void PasteAsPlainText();

  // Message bodies ----------------------------------------------------------------------
  // Appends a message body at the end: a text starting with a voice or video code shows the
  // word and the clip; any other text is shown in the format with every known code replaced
  // by its picture. A view at its end stays at its end; a view scrolled up stays put.
  void AppendMessageBody(const QString& text, const KnownCodes& known,
                         const QTextCharFormat& format = {});
  // The same at the cursor, which is left after the body; the view does not scroll.
  void InsertMessageBody(QTextCursor& cursor, const QString& text, const KnownCodes& known,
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

  // Voice and video clips (RichEditClipItems.cpp) ------------------------------------------
  // Insert the clip's item at the selection: playable, waiting for the clip worker (in a view
  // that receives downloads) or failed.
  void InsertVoiceItem(const QString& path);
  void InsertVideoItem(const QString& path);
  // The clip worker made "<path>.wav" / "<path>.mp4": every item waiting for it turns
  // playable or failed.
  void OnVoiceMessage(const QString& path);
  void OnVideoMessage(const QString& path, bool ready);
  void SetItemAnimation(int position, bool on);
  // Stops and releases every open voice player.
  void ReleasePlayers();

  // File items of the data-line window (RichEditFileItems.cpp) ------------------------------
  // Renders the file's card and inserts its item at the selection; the new item's id, 0 when
  // nothing was inserted.
  std::int32_t InsertFileItem(const QString& path, std::int32_t fileId, int percent,
                              std::int64_t size, std::int64_t time);
  void SetItemProgressImage();
  // action 1 starts, 0 stops the item of the file; notify tells the owner (4019).
  void SetFileItemState(std::int32_t fileId, int action, bool notify);
  void MarkFileItemFinished(std::int32_t fileId);
  void SetFileItemAnimated(std::int32_t fileId, std::uint8_t value);
  std::int32_t FileIdAtPosition(int position) const;
  // Removes the line of text that holds the file's item.
  void DeleteFileItemLine(std::int32_t fileId);
  // The file menu's commands on m_currentFileRecord: 110 open, 111 open the folder, 112
  // delete the record.
  void OnFileCommand(int command);

  // Pointer over items and the item tool bar (RichEditPointer.cpp) ---------------------------
  // -1 no picture under the point, 1 the history link's words, 0 another picture (id set).
  int HitTestPictureItem(QPoint point, std::int32_t& id) const;
  bool IsOnHistoryPicture(QPoint point) const;
  void UpdateItemToolBar(QPoint point, bool samePosition);
  // A tool bar command (4020): 1 add to emoticons, 2 save as, 3 opens the full-size viewer on
  // the view's pictures with the tool bar's picture current, 4 draw.
  void OnItemCommand(int command);

  // The right-button menu and the picture commands (RichEditPictureCommands.cpp) -----------
  // The menu for a right click at the point (client coordinates): an item under it is taken
  // as the clicked one. Shown at the screen point; the chosen command runs.
  void OnContextMenu(QPoint point, QPoint screenPoint);
  // What the menu is built from for the current selection.
  ViewMenuInput ContextMenuInput();
  // A menu command (ViewMenuCommand).
  void OnMenuCommand(int command);
  // 107: the clicked picture (or the data-line file) under a new name.
  void SavePictureAs();
  // 108: the clicked picture into the custom emoticons, through the add dialog.
  void AddToCustomEmoticons();
  // The picture files of the view's picture items in text order (history pictures, clips and
  // file items left out) and the index among them of the item at position (-1 when none).
  QStringList PictureFiles(int position, int& index) const;
  // Where the item at the character position was drawn last, in client coordinates.
  std::optional<ItemBox> DrawnItemBox(int position) const;

  // Links, formats, typed emoticons -------------------------------------------------------
  void SetAllCharFormat(const QTextCharFormat& format);
  void SetSelectionLink();
  void InsertLink(const QString& text, const QString& target);
  // Appends the text as a link when a click on it does something (LinkOpensSomething), else as
  // plain text: nothing is drawn as a link that opens nothing.
  void AppendLink(const QString& text);
  // A link of this text does something: it is one of the view's own words (不再提醒, 详细,
  // 收起), a text of the target table when the view has one, or else a web address.
  bool LinkOpensSomething(const QString& text) const;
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
  // A click on a "详细" link (expand) or a "收起" link (collapse), while the selection is still
  // the link the view reported clicked: the link's word becomes the other one and its hidden
  // text shows behind it or goes; the embedded items are indexed again. The change of the
  // text's length in characters (0 when the selection was no longer the link).
  int ToggleClickedDetailLink(bool expand);
  void ClearContent();
  void DestroyPopups();
  // The picture tool bar over the picture under the pointer.
  void EnsureItemToolBar();
  void HideItemToolBar();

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
  bool m_skipNextChange = false;  // set by paste; the owner skips one change notice
  bool m_pasteFiles = false;      // copied files count as pasteable
  bool m_noContextMenu = false;   // no menu; paste takes plain text only
  bool m_keepPositionIndex = false;
  std::map<int, QString> m_linksByPosition;
  int m_clickedLinkStart = 0;
  int m_clickedLinkEnd = 0;
  int m_viewRole = 0;
  HWND m_owner{};
  std::map<std::int32_t, MessageItem> m_items;
  int m_timerPeriod = 100;
  bool m_viewTimerStarted = false;  // the owner started the view's timer and has not killed it
  bool m_fitPictures = false;
  int m_lastClientWidth = 0;
  bool m_registered = false;
  // The view's last scroll put it at its end: it follows its text as the text grows.
  bool m_atEnd = true;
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
  // Voice and video clips.
  std::map<int, MessageItem> m_voiceByPosition;
  std::map<int, MessageItem> m_videoByPosition;
  std::map<QString, std::unique_ptr<AudioPlayer>> m_players;
  std::map<QString, std::int64_t> m_clipDurations;
  std::map<std::int32_t, QString> m_pendingVoices;
  std::map<std::int32_t, QString> m_pendingVideos;
  QString m_pressedVoicePath;
  QString m_pressedVideoPath;
  // File items.
  std::map<int, MessageItem> m_filesByPosition;
  std::map<std::int32_t, int> m_filePercent;
  std::map<std::int32_t, int> m_fileStarted;
  int m_pressedFilePosition = -1;
  int m_fileButtonOffset = 0;
  DataLineItem m_currentFileRecord;
  // Pointer and item tool bar.
  bool m_allowAddEmoticon = false;
  bool m_allowGraffiti = true;
  int m_hoverPosition = -1;
  std::int32_t m_pressedItemId = -1;
  bool m_indexStale = false;
  bool m_hoverReady = true;
  int m_hoverTicks = 0;
  QString m_menuPicturePath;
  std::uint8_t m_menuPictureAnimated = 0;
  ViewMenuInput::Clicked m_menuClicked = ViewMenuInput::Clicked::Nothing;
  bool m_offerPlainPaste = false;  // the menu offers "粘贴纯文本"

  // The largest picture file the message input takes.
  static constexpr qint64 kMaxInputPictureBytes = 5'242'880;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  std::int32_t InsertPictureAt(QTextCursor& cursor, const QString& path);
  // Clipboard (RichEditClipboard.cpp).
  std::vector<ClipboardItem> SelectionItems(int start, int end) const;
  // Ctrl+C, Ctrl+X, Ctrl+V and Shift+Insert; true when the key was taken.
  bool HandleClipboardKey(QKeyEvent* event);
  void PasteMime(const QMimeData& mime);
  void PasteOwnFormat(QTextCursor& cursor, const QString& xml);
  void PasteBitmap(QTextCursor& cursor, const QImage& image);
  bool PasteHtml(QTextCursor& cursor, const QString& html);
  void PasteMatchedText(QTextCursor& cursor, const QString& text);
  // Inserts a pasted picture that decodes as one and records it in the owner's input table;
  // queued pictures go to the compression worker first.
  void InsertPastedPicture(QTextCursor& cursor, const QString& path, int kind,
                           const QString& recorded, bool queue);
  void InsertClip(QTextCursor& cursor, const ClipCode& clip, const QTextCharFormat& format);
  void InsertClipItemAt(QTextCursor& cursor, const QString& path, ClipCode::Kind kind);
  std::optional<QString> PrepareClip(const QString& path);
  void OnClipReady(const QString& path, ClipCode::Kind kind, bool ready);
  // The pointer handlers of voice, video and file items: true when an item of one of the three
  // tables is at the point (then the caller ends with default processing).
  bool PressOnClipOrFile(QPoint point);
  bool ReleaseOnClipOrFile(QPoint point);
  bool HoverOnClipOrFile(QPoint point);
  void PlayOrStopVoice(int position, const QString& path);
  void OpenVideo(const QString& path);
  void UpdateItemProgress();
  void ApplyItemCursor(QPoint point);
  void FinishFileItem(int position, std::int32_t id, MessageItem& record);
  CImageItem* ObjectAtPosition(int position) const;
  std::optional<std::pair<int, MessageItem>> TableItemAt(const std::map<int, MessageItem>& table,
                                                         QPoint point) const;
  std::int32_t EmbedItem(QTextCursor& cursor, std::unique_ptr<CImageItem> item);
  bool ReplaceWithinLimit(QTextCursor& cursor, const QString& text);
  void RegisterForDownloads();
  int FitLimit() const;
  void RepaintItem(std::int32_t id);
  void ResetItemTables();
  // One tick's work: the progress of clips and files, the item under the pointer while the
  // pointer is on the view, and which animated items are on screen.
  void UpdateViewItems();
  // Starts the view's timer again when the owner started it and it sleeps.
  void WakeViewTimer();
  // Something the view's timer follows: a clip playing, a file running or the ticks before the
  // item tool bar may show again.
  bool ViewTimerHasWork() const;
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
  bool m_handCursor = false;  // the pointer handler of the current event asks for the hand
};
