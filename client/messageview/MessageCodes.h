#pragma once
// Reading the codes that ride in message text, for showing a message in a message view.
//
// A message body is shown as its text with every known code replaced by a picture item: the
// emoticon substitutes and the code-to-picture pairs the showing window knows, and the
// display tags "[PIC]<path>[\PIC]" of stored messages. A display tag becomes a picture only
// when its path lies in the user folder's recvpic, sendpic or public folder, so that a peer who
// types a tag cannot make the view load any other local file. A voice or video code at the
// start of a text names a clip received into recvpic: only its file name is taken, and only a
// name of two numbers joined by an underscore with the clip's extension is accepted.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One code found in a text: its characters [position, position + length) become the picture
// at path.
struct CodeOccurrence {
  int position = 0;
  int length = 0;
  QString path;
  bool operator==(const CodeOccurrence&) const = default;
};

// What the showing window knows: code text -> picture path pairs (emoticon substitutes and the
// collected picture codes) and whether display tags are read.
struct KnownCodes {
  std::vector<std::pair<QString, QString>> pictures;
  bool displayTags = false;
  QString userFolder;  // the folders a display tag may name lie in it
};

// Every occurrence of a known code in the text, sorted by position. Occurrences of one code
// may overlap (the search resumes one character after each match); of overlapping
// occurrences only the first is kept, so that replacing them from the last to the first never
// takes characters of another.
std::vector<CodeOccurrence> FindMessageCodes(const QString& text, const KnownCodes& known);

// Whether a display tag's path may be shown: it lies (after resolving "." and "..", with '\'
// taken as '/') in <userFolder>/recvpic, sendpic or public.
bool IsShowablePicturePath(const QString& path, const QString& userFolder);

// A voice or video code at the start of a text (at 0, or after a word of four characters).
struct ClipCode {
  enum class Kind { Voice, Video };
  Kind kind = Kind::Voice;
  QString word;  // "语音消息" or "视频消息", shown before the clip
  QString path;  // <userFolder>/recvpic/<file name>
  bool operator==(const ClipCode&) const = default;
};

// The clip code the text starts with; nothing when there is none, when it has no closing "]",
// or when its file name is not a received clip's ("<n>_<n>.wav" for a voice clip,
// "<n>_<n>.mp4" for a video clip): such a text is shown as it stands.
std::optional<ClipCode> ReadClipCode(const QString& text, const QString& userFolder);

// Whether the path names a received clip: "<userFolder>/recvpic/<n>_<n>.wav" or ".mp4".
bool IsReceivedClipPath(const QString& path, const QString& userFolder);

// The web addresses in a text ("http://", "https://" or "www." up to the next blank, quote or
// angle bracket, without a closing punctuation mark): (position, length) each, in order.
std::vector<std::pair<int, int>> FindWebAddresses(const QString& text);

// The text with "\r\n", "\r" and "\n" each made one line break ("\n").
QString NormalizeLineBreaks(QString text);
