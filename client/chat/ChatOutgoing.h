#pragma once
// What the conversation window sends of its input: the input's text with every embedded
// emoticon and picture replaced by its code, and the pictures the codes stand for, copied into
// the user's sendpic folder under names that no earlier picture used. The window keeps a
// record of each object it puts into the input (InputItem); an object without a record is
// left out of the text. The text is made on the UI thread; the pictures may be prepared and
// copied there or on the picture copier's thread, which posts the message back whole.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ChatRequests.h"
#include "Msg.h"
#include "WinTypes.h"

// One object of the input, under the item id the input gave it.
struct InputItem {
  enum Kind : std::int32_t { kNone = -1, kEmoticon = 0, kPicture = 1, kScreenShot = 2, kPublic = 3 };
  std::int32_t kind = kNone;
  std::int32_t publicId = 0;  // a public picture's id on the server
  QString name;               // a public picture's name
  QString text;               // the emoticon's code; a picture's path
};

// A picture the user chose that is numbered in the text but not prepared yet.
struct PendingPicture {
  std::uint32_t number = 0;
  QString source;             // the file the user chose
  QString copy;               // <sendFolder>/<number>; empty: it goes from where it is
  std::size_t codeIndex = 0;  // its entry in pictureCodes
};

struct OutgoingMessage {
  QString text;  // "\n" line ends, with the codes
  std::map<std::uint32_t, ChatPicture> pictures;
  // Each picture code of the text and the file it shows in the user's own view.
  std::vector<std::pair<QString, QString>> pictureCodes;
  // The pictures still to prepare (PreparePictures); their entries above name the source.
  std::vector<PendingPicture> pending;
};

// The picture copier's answer to the window that queued a message: the message with its
// pictures prepared (the window owns the record).
inline constexpr Msg<OutgoingMessage> kMsgOutgoingPrepared{WM_USER + 2171};

struct OutgoingFolders {
  QString sendFolder;  // <user folder>/sendpic; empty: the pictures go from where they are
  // The file to send for a picture the user chose: its compressed copy, or a copy scaled for
  // a visitor; the path itself when there is none.
  std::function<QString(const QString&)> prepare;
};

// The message of the input's plain text (one character per object, "\n" between paragraphs)
// with its objects (position, item id) in text order: its text and codes, the pictures the
// user chose numbered and left pending (no file is read or written but the numbers' look-up).
OutgoingMessage ComposeOutgoingText(const QString& plainText,
                                    const std::vector<std::pair<int, std::int32_t>>& objects,
                                    const std::map<std::int32_t, InputItem>& items,
                                    const QString& sendFolder);
// Prepares each pending picture (prepare, when set, gives the file to send) and copies it into
// sendpic; a picture that cannot be copied goes from the prepared file. Any thread.
void PreparePictures(OutgoingMessage& message,
                     const std::function<QString(const QString&)>& prepare);
// Prepares the message's pictures on the picture copier's thread, one message after another in
// the order they came, and posts the message to the window (kMsgOutgoingPrepared); a window
// that is gone by then drops it. False, the message left with the caller, when the copier
// already holds as many messages as it takes.
bool QueuePicturePreparation(HWND window, std::unique_ptr<OutgoingMessage>& message,
                             std::function<QString(const QString&)> prepare);
// The text and the pictures at once, on the calling thread.
OutgoingMessage ComposeOutgoing(const QString& plainText,
                                const std::vector<std::pair<int, std::int32_t>>& objects,
                                const std::map<std::int32_t, InputItem>& items,
                                const OutgoingFolders& folders);

// A number for a picture of this run whose sendpic file does not exist yet; numbers grow from
// the time of the first picture of the run, so a later run does not reuse them either.
std::uint32_t NextPictureNumber(const QString& sendFolder);

// The picture to send to a visitor: one wider than 640 pixels scaled to 640 wide, written into
// the screenpicture folder under a name of its own; the path itself otherwise. Any thread.
QString ScaledForVisitor(const QString& path);
