#pragma once
// The record of one file or folder in a conversation window's file list: what the card shows
// (icon, names, progress, state, status text) and the keys that find it again (file id,
// sender, receiver). The list owns it while its card exists; before the window is made the
// conversation keeps it among its waiting file items. UI thread.
//
// States: 0 offered and waiting, 1 running, 2 done, 3 refused (or cancelled) by the other side
// before it ran, 4 failed, 5 cancelled by the other side while running, 6 refused or cancelled
// by the user before it ran, 7 cancelled by the user while running (an offline file: paused),
// 8 offline transfer interrupted, 9 the same, final. The record is live while its state can
// still change (0 and 1; an offline file again when it is resumed).

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace FileItemState {
inline constexpr int kOffered = 0;
inline constexpr int kRunning = 1;
inline constexpr int kDone = 2;
inline constexpr int kRefusedByPeer = 3;
inline constexpr int kFailed = 4;
inline constexpr int kCancelledByPeer = 5;
inline constexpr int kRefusedByUser = 6;
inline constexpr int kCancelledByUser = 7;
inline constexpr int kInterrupted = 8;
inline constexpr int kInterruptedFinal = 9;
}  // namespace FileItemState

// The codes of the card's clickable words.
namespace FileButton {
inline constexpr int kAccept = 0;
inline constexpr int kSaveAs = 1;
inline constexpr int kRefuse = 2;
inline constexpr int kCancel = 3;
inline constexpr int kClose = 4;
inline constexpr int kOpen = 5;
inline constexpr int kOpenFolder = 6;
inline constexpr int kCloseReceived = 7;
inline constexpr int kSendAgain = 8;
inline constexpr int kResume = 9;
inline constexpr int kSaveElsewhere = 10;
inline constexpr int kSendOffline = 11;
}  // namespace FileButton

struct FileTransferItem {
  std::uint32_t fileId = 0;
  QImage icon;
  QString fileName;  // the last component of the path
  QString path;      // the full local path
  std::int64_t bytesDone = 0;
  std::int64_t size = 0;  // a folder: the total of its files
  std::int32_t outgoing = 0;  // 1 the user sends, 0 an offer to the user
  std::int32_t state = FileItemState::kOffered;
  QString statusText;  // when not empty, replaces the default failure or interruption text
  std::uint32_t senderId = 0;
  std::uint32_t receiverId = 0;
  std::uint8_t live = 1;
  std::uint8_t offline = 0;
  std::uint8_t isFolder = 0;

  bool Matches(std::uint32_t id, std::uint32_t sender, std::uint32_t receiver) const {
    return fileId == id && senderId == sender && receiverId == receiver;
  }
};

// The last component of a path ("/" or "\" separated); the whole text when it has none.
QString PathBaseName(const QString& path);

// What a card says and offers: its status line and its clickable words. A left word spans
// [left, right) pixels from the card's left side; a right-hand word is drawn from R - 32 to R
// and takes clicks from R - 32 to R - 10.
struct CardWord {
  QString text;
  int code = 0;
  bool rightHand = false;
  int left = 0;
  int right = 0;
};
struct CardFace {
  QString status;
  std::vector<CardWord> words;
};
CardFace DescribeFileCard(const FileTransferItem& item, bool offlineServerKnown);

// The state an item takes when the transfer reports a new state: a finished item keeps its
// state, a running one that the other side refuses becomes "cancelled by the other side
// while running" (5); anything else takes the reported state.
int NextItemState(int current, int reported);

// A waiting item (state 0 or 1) of a window never shown, whose sender or receiver went offline:
// its new state, by whether that was the user himself and whether the user is still signed
// in; the item's own state for one that no longer waits.
int StateAfterOffline(int state, bool userWentOffline, bool userSignedIn);
