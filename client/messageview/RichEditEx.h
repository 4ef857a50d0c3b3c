#pragma once
// The plain rich edit: formatted text without embedded items, for broadcasts, notes, notices
// and small text boxes. Its content goes in and out as RTF (RtfText.h); paste takes RTF (when
// allowed) or plain text and never HTML; letters and digits typed take the fixed text format
// when m_useFixedFormat is set; web addresses are links that open in the browser; an own
// context menu offers cut, copy, paste and select all. UI thread.

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <climits>
#include <cstdint>

#include "RtfText.h"

class CRichEditEx : public QTextEdit {
 public:
  explicit CRichEditEx(QWidget* parent = nullptr);

  // The text format of typing: the face, the height in twips and the colour, no effects; it
  // becomes the default format, the caret's and the selection's.
  void SetTextFont(const QString& face, int heightTwips, const QColor& colour);
  // Replaces the content by the RTF text (an empty text empties the box).
  void SetRtf(const QString& rtf);
  // The content as RTF.
  QString GetRtf() const;
  // Pastes RTF when m_allowRtfPaste is set and the clipboard holds it, else plain text.
  void Paste();

  // The content from one position to another as runs, and runs put in at the caret.
  std::vector<RtfRun> Runs(int from = 0, int to = INT_MAX) const;
  void InsertRuns(const std::vector<RtfRun>& runs);

  QTextCharFormat m_charFormat;
  bool m_allowRtfPaste = true;
  bool m_useFixedFormat = false;
  int m_savedSelStart = 0;
  int m_savedSelEnd = 0;
  int m_readOnly = 0;

  // The context menu's commands.
  static constexpr int kCmdUndo = 101;
  static constexpr int kCmdCut = 102;
  static constexpr int kCmdCopy = 103;
  static constexpr int kCmdPaste = 104;
  static constexpr int kCmdSelectAll = 105;
  void OnCommand(int command);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The selection as plain text and as RTF.
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Puts the runs in at the cursor, each in the typing format with its own changes.
  void InsertRunsAt(QTextCursor& cursor, const std::vector<RtfRun>& runs);
  void MarkWebAddresses();
};
