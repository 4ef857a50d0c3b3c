#pragma once
// What the conversation window sends of its input: the input's text with every embedded
// emoticon and picture replaced by its code, and the pictures the codes stand for, copied into
// the user's sendpic folder under names that no earlier picture used. The window keeps a
// record of each object it puts into the input (InputItem); an object without a record is
// left out of the text. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ChatRequests.h"

// One object of the input, under the item id the input gave it.
struct InputItem {
  enum Kind : std::int32_t { kNone = -1, kEmoticon = 0, kPicture = 1, kScreenShot = 2, kPublic = 3 };
  std::int32_t kind = kNone;
  std::int32_t publicId = 0;  // a public picture's id on the server
  QString name;               // a public picture's name
  QString text;               // the emoticon's code; a picture's path
};

struct OutgoingMessage {
  QString text;  // "\n" line ends, with the codes
  std::map<std::uint32_t, ChatPicture> pictures;
  // Each picture code of the text and the file it shows in the user's own view.
  std::vector<std::pair<QString, QString>> pictureCodes;
};

struct OutgoingFolders {
  QString sendFolder;  // <user folder>/sendpic; empty: the pictures go from where they are
  // The file to send for a picture the user chose: its compressed copy, or a copy scaled for
  // a visitor; the path itself when there is none.
  std::function<QString(const QString&)> prepare;
};

// The message of the input's plain text (one character per object, "\n" between paragraphs)
// with its objects (position, item id) in text order.
OutgoingMessage ComposeOutgoing(const QString& plainText,
                                const std::vector<std::pair<int, std::int32_t>>& objects,
                                const std::map<std::int32_t, InputItem>& items,
                                const OutgoingFolders& folders);

// A number for a picture of this run whose sendpic file does not exist yet; numbers grow from
// the time of the first picture of the run, so a later run does not reuse them either.
std::uint32_t NextPictureNumber(const QString& sendFolder);
