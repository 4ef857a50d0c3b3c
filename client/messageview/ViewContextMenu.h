#pragma once
// The right-button menu of a message view as a pure table: which entries the clicked item
// (a file item, a picture, nothing), the view's flags and the clipboard give, with texts and
// grey marks. The view shows the result with BCMenu and runs the chosen id.

#include <QString>

#include <vector>

enum class ViewMenuCommand : int {
  kCut = 102,
  kCopy = 103,
  kPaste = 104,
  kSelectAll = 106,
  kSaveAs = 107,
  kAddToEmoticons = 108,
  kPastePlain = 109,
  kOpen = 110,
  kOpenFolder = 111,
  kDeleteRecord = 112,
};

struct ViewMenuInput {
  enum class Clicked { Nothing, Picture, Voice, File };
  Clicked clicked = Clicked::Nothing;
  QString picturePath;    // the clicked picture
  QString programFolder;  // without a trailing '/'
  bool fileReady = false;         // the clicked file item's record has status 2
  bool offerPlainPaste = false;   // the view offers "粘贴纯文本"
  bool textOnClipboard = false;
  bool allowAddEmoticon = false;
  bool ownerLeft = false;         // the owner's conversation was left
  bool selectionEmpty = true;
  bool readOnly = true;
  bool canPaste = false;          // the clipboard holds something the view takes
};

struct ViewMenuEntry {
  int id = 0;  // 0: a separator
  QString text;
  bool grey = false;
  bool operator==(const ViewMenuEntry&) const = default;
};

// The entries in order; empty when no menu is shown (a voice item, the history pictures).
std::vector<ViewMenuEntry> BuildViewContextMenu(const ViewMenuInput& input);
