#pragma once
// The quick-reply page of a visitor window's right panel: the panel of the organisation's
// phrases and public files, made hidden with the window's controls, shown while its tab is
// chosen, its open group kept when the window closes; and what a public file chosen there
// asks of the window. Owned by the window (std::unique_ptr); the panel is a child of the
// window and posts its choices to it. UI thread.

#include <QString>

#include "WinTypes.h"

class CQuickReplyDlg;
class QRect;
class QWidget;
struct QuickReplyGroupRecord;

class ChatQuickReplyPage {
 public:
  // What a public file chosen in the panel asks: a picture into the input, a file sent to the
  // visitor offline, or a refusal the user is told; nothing for another type.
  struct FileChoice {
    enum Action { kNothing, kInsertPicture, kSendFile, kRefuse };
    Action action = kNothing;
    QString text;  // the local path, or the refusal
  };

  // The panel, hidden, over the organisation's lists as they are stored.
  void Create(QWidget* window, HWND owner);
  CQuickReplyDlg* Panel() const { return m_panel; }
  // The panel at the page's place, visible while its tab is chosen.
  void Show(bool chosen, const QRect& page);
  // The window closes: the panel's open group is kept for the next one.
  void SaveState() const;

  // The file's local copy must exist; no file goes to a WeChat user (visitor type 1) or a
  // mobile site (2), nor without the offline server (sessionReady).
  static FileChoice ChooseFile(const QuickReplyGroupRecord& file, int visitorType,
                               bool sessionReady);

 private:
  CQuickReplyDlg* m_panel = nullptr;  // a child of the window
};
