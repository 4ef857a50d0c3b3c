/*
 * Decides what a card says and offers in each state, and how states follow one another.
 * DescribeFileCard sends the record to the sending or receiving table, where a switch on the state
 * sets the status line and the words with their codes and spans. NextItemState and
 * StateAfterOffline only compute a state; storing it in the record is left to the caller, and the
 * next face is then built from it.
 */
#include "FileTransferItem.h"

namespace {

using namespace FileItemState;
using namespace FileButton;

CardWord Right(const char16_t* text, int code) {
  // The span stays 0, 0 because a right-hand word is placed from the card's right edge.
  return {QString::fromUtf16(text), code, true, 0, 0};
}
CardWord Left(const char16_t* text, int code, int left, int right) {
  return {QString::fromUtf16(text), code, false, left, right};
}
QString Pick(bool offline, bool folder, const char16_t* offlineText, const char16_t* folderText,
             const char16_t* fileText) {
  // A null offline text means the state has no wording of its own for offline files, so the folder
  // or file text is used. When there is one, it wins over the folder flag.
  if (offline && offlineText) return QString::fromUtf16(offlineText);
  return QString::fromUtf16(folder ? folderText : fileText);
}

CardFace SendingFace(const FileTransferItem& item, bool serverKnown) {
  const bool off = item.offline != 0;
  const bool dir = item.isFolder != 0;
  CardFace face;
  switch (item.state) {
    case kOffered:
      face.status = Pick(false, dir, nullptr, u"发送文件夹请求", u"发送文件请求");
      face.words.push_back(Right(u"取消", kCancel));
      // The offline route is offered only for a single file and only while a server is known.
      if (!dir && serverKnown) face.words.push_back(Left(u"发送离线文件", kSendOffline, 8, 74));
      break;
    case kRunning:
      face.status = Pick(off, dir, u"正在发送离线文件", u"正在发送文件夹文件", u"正在发送文件");
      face.words.push_back(Right(u"取消", kCancel));
      break;
    case kDone:
      face.status = Pick(off, dir, u"离线文件发送成功", u"成功发送文件夹", u"成功发送文件");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kRefusedByPeer:
      face.status = Pick(false, dir, nullptr, u"对方拒绝了文件夹接收", u"对方拒绝了文件接收");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kFailed:
      face.status = !item.statusText.isEmpty()
                        ? item.statusText
                        : Pick(off, dir, u"离线文件发送失败", u"文件夹发送失败", u"文件发送失败");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kCancelledByPeer:
      face.status = Pick(false, dir, nullptr, u"对方取消了文件夹接收", u"对方取消了文件接收");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kRefusedByUser:
      face.status = Pick(false, dir, nullptr, u"您取消了文件夹发送", u"您取消了文件发送");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    // Takes states 7, 8 and 9 and any value not listed. State 7 has fixed wording; the others
    // prefer the record's own status text.
    default:
      if (item.state == kCancelledByUser) {
        face.status = Pick(off, dir, u"暂停", u"您取消了文件夹发送", u"您取消了文件发送");
      } else {
        face.status =
            !item.statusText.isEmpty() ? item.statusText : QStringLiteral("离线文件发送中断");
      }
      // The label is the same, but an offline item reports kCloseReceived, so the owner can tell
      // the two closes apart.
      face.words.push_back(Right(u"关闭", off ? kCloseReceived : kClose));
      if (off) face.words.push_back(Left(u"再次发送", kSendAgain, 8, 52));
      break;
  }
  return face;
}

CardFace ReceivingFace(const FileTransferItem& item) {
  const bool off = item.offline != 0;
  const bool dir = item.isFolder != 0;
  CardFace face;
  switch (item.state) {
    case kOffered:
      face.status = Pick(off, dir, u"接收离线文件", u"接收文件夹请求", u"接收文件请求");
      face.words = {Left(u"接收", kAccept, 8, 30), Left(u"另存为", kSaveAs, 40, 76),
                    Right(u"拒绝", kRefuse)};
      break;
    case kRunning:
      face.status = Pick(off, dir, u"正在接收离线文件", u"正在接收文件夹", u"正在接收文件");
      face.words.push_back(Right(u"取消", kCancel));
      break;
    case kDone:
      face.status = Pick(off, dir, u"成功接收离线文件", u"成功接收文件夹", u"成功接收文件");
      // A folder gets no open word; the open-folder word keeps its place at 40 to 100 either way.
      if (!dir) face.words.push_back(Left(u"打开", kOpen, 8, 30));
      face.words.push_back(Left(u"打开文件夹", kOpenFolder, 40, 100));
      face.words.push_back(Right(u"关闭", kCloseReceived));
      break;
    // Whether the sender withdrew before or during the transfer, the receiver reads the same text.
    case kRefusedByPeer:
    case kCancelledByPeer:
      face.status = Pick(false, dir, nullptr, u"对方取消了文件夹发送", u"对方取消了文件发送");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kFailed:
      face.status = !item.statusText.isEmpty()
                        ? item.statusText
                        : Pick(false, dir, nullptr, u"文件夹接收失败", u"文件接收失败");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kRefusedByUser:
      face.status =
          Pick(off, dir, u"您拒绝了离线文件接收", u"您拒绝了文件夹接收", u"您拒绝了文件接收");
      face.words.push_back(Right(u"关闭", kClose));
      break;
    case kCancelledByUser:
      face.status = Pick(off, dir, u"暂停", u"您取消了文件夹接收", u"您取消了文件接收");
      // A paused offline file can go on, so it offers resuming instead of closing. Its save-as
      // word looks like the one on a new offer but carries kSaveElsewhere, not kSaveAs.
      if (off) {
        face.words = {Left(u"续传", kResume, 8, 30), Left(u"另存为", kSaveElsewhere, 40, 76),
                      Right(u"拒绝", kRefuse)};
      } else {
        face.words.push_back(Right(u"关闭", kClose));
      }
      break;
    default:
      face.status =
          !item.statusText.isEmpty() ? item.statusText : QStringLiteral("离线文件接收中断");
      // An interrupted offline file can be resumed or refused, but not saved elsewhere as a paused
      // one can.
      if (off) {
        face.words = {Left(u"续传", kResume, 8, 30), Right(u"拒绝", kRefuse)};
      } else {
        face.words.push_back(Right(u"关闭", kClose));
      }
      break;
  }
  return face;
}

}  // namespace

QString PathBaseName(const QString& path) {
  // lastIndexOf gives -1 when a separator is absent, so a bare name is cut at 0 and returned
  // whole. In "C:\a/b.txt" the separators are at 2 and 4; the later one wins and leaves "b.txt". A
  // path ending in a separator gives an empty name.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

CardFace DescribeFileCard(const FileTransferItem& item, bool offlineServerKnown) {
  return item.outgoing != 0 ? SendingFace(item, offlineServerKnown) : ReceivingFace(item);
}

int NextItemState(int current, int reported) {
  // Only done is locked. A paused item (7) reported as running (1) runs again, which resuming
  // relies on.
  if (current == kDone) return current;
  // A refusal (3) of a running item becomes 5, while a waiting item keeps the reported 3.
  if (current == kRunning && reported == kRefusedByPeer) return kCancelledByPeer;
  return reported;
}

int StateAfterOffline(int state, bool userWentOffline, bool userSignedIn) {
  using namespace FileItemState;
  if (state != kOffered && state != kRunning) return state;
  // The user's own absence is tested first, so userSignedIn counts only when the other side left.
  if (userWentOffline) return state == kRunning ? kCancelledByUser : kRefusedByUser;
  if (state == kRunning) return kCancelledByPeer;
  // A waiting item whose peer left becomes 3 if the user is still signed in, otherwise 6.
  return userSignedIn ? kRefusedByPeer : kRefusedByUser;
}
