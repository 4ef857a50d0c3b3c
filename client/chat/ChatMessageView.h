#pragma once
// The host of a conversation window's message view: the lines it writes at the end of the
// view (notice lines, stored and own message bodies, the "不再提醒" notice), each in a
// paragraph of its own, the view following the end only while the user has not scrolled up,
// and the new-message strip shown while he has. Owned by the window (std::unique_ptr); the
// view, a child of the window, is attached when the window makes its controls, and until then
// nothing is written. UI thread.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "Colorref.h"

class CRichEditCtrlEx;
struct MapPictureRequest;

class ChatMessageView {
 public:
  void Attach(CRichEditCtrlEx& view) { m_view = &view; }

  // A notice line in the colour and height (twips), its line breaks kept but the last.
  void AppendLine(const QString& text, COLORREF colour, int height);
  // A message body read back from the log, in the font of its style string; its emoticon codes
  // and "[PIC]" tags of the user's picture folders become pictures.
  void AppendStoredBody(const QString& body, const QString& style);
  // The user's own message in the style, its codes shown as the emoticons and the pictures
  // (code, path) they stand for.
  void AppendOwnBody(const QString& text, const std::vector<std::pair<QString, QString>>& pictures,
                     const QString& style);
  // A notice in the style, then the link "不再提醒".
  void AppendNotRemind(const QString& text, const QString& style);
  // Every "不再提醒" link of the view turns grey, the view staying where it was.
  void DisableNotRemindLinks();
  // The new-message strip with the sender and the message, while the user has scrolled up.
  void ShowNewMessageTip(std::int32_t sender, const QString& text);
  // The location line of a fetched map, under its picture; a map that could not be fetched
  // (offline) shows the picture of no map in its place.
  void AppendLocation(const MapPictureRequest& map, bool fetched);
  // A new paragraph at the end of the view, unless it is empty.
  void StartParagraph();
  // The view at its end.
  void ScrollToEnd();
  // The view emptied and its new-message strip hidden.
  void Clear();

 private:
  CRichEditCtrlEx* m_view = nullptr;
};
