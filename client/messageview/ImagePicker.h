#pragma once
// The handle through which a window uses the shared emoticon picker (ImageDlg.h).
//
// The window sets m_hOwner to its own handle and m_nButtonId to the id of its emoticon
// element. A click on that element runs OnOwnerClick: the first opens the picker above the
// element; when the user picks, the picker marks the pick here and posts the element-click
// message (4024, WM_USER + 3000) with m_nButtonId to m_hOwner, so the same element click runs
// again and now returns the pick. UI thread.

#include <QRect>
#include <QString>

#include <optional>

#include "WinTypes.h"

class QWidget;

struct EmoticonPick {
  bool system = false;  // a system emoticon: its code goes into the message text
  QString file;         // the picture
  QString code;         // the system code; empty for a custom emoticon
};

class CImagePicker {
 public:
  CImagePicker() = default;
  // Hides the picker and detaches it when it serves this handle.
  ~CImagePicker();
  CImagePicker(const CImagePicker&) = delete;
  CImagePicker& operator=(const CImagePicker&) = delete;

  // Shows the picker for this handle with its lower left corner at the screen point; nothing
  // when the handle is open already. Before the picker exists it only marks the handle open.
  void Show(int x, int y);
  QString GetSelectedFile() const;
  QString GetSelectedCode() const;

  // The owner's emoticon element was clicked (element: its rectangle on the screen; opener:
  // the owner's window, which the popup is placed against). Without a waiting pick the
  // picker is created when needed, put in the mode and shown, and nothing is returned.
  // With a waiting pick, the pick is returned and consumed; an empty file means nothing to
  // insert.
  std::optional<EmoticonPick> OnOwnerClick(QWidget* opener, const QRect& element,
                                           bool systemOnly);

  bool m_bOpen = false;
  bool m_bSystem = false;
  bool m_bPicked = false;
  HWND m_hOwner{};
  int m_nButtonId = 0;
  QWidget* m_pOpener = nullptr;  // the window the popup is placed against while open
};
