#include "ChatOutgoing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <mutex>

#include "AppPaths.h"
#include "FileCopy.h"
#include "Log.h"
#include "PictureHelpers.h"
#include "UniqueNames.h"
#include "Wnd.h"
#include "WorkerQueue.h"

namespace {

QString PictureCode(std::uint32_t number) {
  return QStringLiteral("[\\INSPICID:%1]").arg(number);
}

QString PublicPictureCode(std::int32_t publicId) {
  return QStringLiteral("[\\INSPIC2ID:%1]").arg(publicId);
}

constexpr int kThumbnailWidth = 640;
// How many messages may wait for the picture copier besides the one it prepares.
constexpr std::size_t kWaitingMessageLimit = 16;

// The one thread that prepares and copies the pictures of outgoing messages, in the order
// they came. Constructed on first use; joined at exit (after the messages it took).
CWorkerQueue& PictureCopier() {
  static CWorkerQueue copier(kWaitingMessageLimit);
  return copier;
}

}  // namespace

std::uint32_t NextPictureNumber(const QString& sendFolder) {
  static std::mutex guard;
  static std::uint32_t next = 0;
  std::lock_guard lock(guard);
  if (next == 0) next = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch() & 0x7fffffff);
  while (!sendFolder.isEmpty() && QFile::exists(QDir(sendFolder).filePath(QString::number(next))))
    ++next;
  return next++;
}

OutgoingMessage ComposeOutgoingText(const QString& plainText,
                                    const std::vector<std::pair<int, std::int32_t>>& objects,
                                    const std::map<std::int32_t, InputItem>& items,
                                    const QString& sendFolder) {
  OutgoingMessage out;
  QString text = plainText;
  // From the last object to the first, so that a code longer than its object leaves the
  // positions of the objects still to come as they were.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const auto [position, id] = *it;
    if (position < 0 || position >= text.size()) continue;
    const auto found = items.find(id);
    const InputItem item = found == items.end() ? InputItem{} : found->second;
    QString code;
    switch (item.kind) {
      case InputItem::kEmoticon:
        code = item.text;
        break;
      case InputItem::kPicture:
      case InputItem::kScreenShot: {
        const std::uint32_t number = NextPictureNumber(sendFolder);
        code = PictureCode(number);
        const QString copy =
            sendFolder.isEmpty() ? QString() : QDir(sendFolder).filePath(QString::number(number));
        out.pending.push_back(PendingPicture{number, item.text, copy, out.pictureCodes.size()});
        out.pictures[number] = ChatPicture{number, 1, 0, item.text, {}};
        out.pictureCodes.emplace_back(code, item.text);
        break;
      }
      case InputItem::kPublic: {
        code = PublicPictureCode(item.publicId);
        out.pictures[static_cast<std::uint32_t>(id)] =
            ChatPicture{static_cast<std::uint32_t>(id), 4,
                        static_cast<std::uint32_t>(item.publicId), item.text, item.name};
        out.pictureCodes.emplace_back(code, item.text);
        break;
      }
      default:
        // An object the window knows nothing of is not sent as a stray character.
        break;
    }
    text = text.left(position) + code + text.mid(position + 1);
  }
  out.text = text;
  return out;
}

void PreparePictures(OutgoingMessage& message,
                     const std::function<QString(const QString&)>& prepare) {
  for (const PendingPicture& picture : message.pending) {
    const QString source = prepare ? prepare(picture.source) : picture.source;
    const QString path =
        !picture.copy.isEmpty() && CopyToNewFile(source, picture.copy) ? picture.copy : source;
    message.pictures[picture.number].localPath = path;
    message.pictureCodes[picture.codeIndex].second = path;
  }
  message.pending.clear();
}

bool QueuePicturePreparation(HWND window, std::unique_ptr<OutgoingMessage>& message,
                             std::function<QString(const QString&)> prepare) {
  // A job must be copyable; the message moves into it through a shared holder.
  auto held = std::make_shared<std::unique_ptr<OutgoingMessage>>(std::move(message));
  const bool taken = PictureCopier().TryPost([window, held, prepare = std::move(prepare)] {
    PreparePictures(**held, prepare);
    if (!::PostMessage(window, kMsgOutgoingPrepared, 0, std::move(*held)))
      LogInfo(u"outgoing message dropped: its window closed while its pictures were copied\r\n");
  });
  if (!taken) message = std::move(*held);
  return taken;
}

OutgoingMessage ComposeOutgoing(const QString& plainText,
                                const std::vector<std::pair<int, std::int32_t>>& objects,
                                const std::map<std::int32_t, InputItem>& items,
                                const OutgoingFolders& folders) {
  OutgoingMessage out = ComposeOutgoingText(plainText, objects, items, folders.sendFolder);
  PreparePictures(out, folders.prepare);
  return out;
}

QString ScaledForVisitor(const QString& path) {
  const QImage picture = LoadImageFile(path);
  if (picture.isNull() || picture.width() <= kThumbnailWidth) return path;
  const float scale = static_cast<float>(picture.width()) / static_cast<float>(kThumbnailWidth);
  const int height = static_cast<int>(static_cast<float>(picture.height()) / scale);
  const QImage scaled = StretchBitmap(picture, kThumbnailWidth, std::max(height, 1));
  // A name of its own for every thumbnail: pictures of the same name never share one, and a
  // thumbnail that cannot be written leaves the original to be sent.
  const QString folder = AppPaths::DataPath(QStringLiteral("screenpicture")) + u'/';
  QString chosen;
  const QString target =
      QDir().mkpath(folder)
          ? MakeUniqueFileName(QStringLiteral("缩略640_") + QFileInfo(path).fileName(), folder,
                               chosen)
          : QString();
  if (target.isEmpty() || !SaveBitmapAsPng(scaled, target)) {
    LogError(__FILE__, __LINE__, u"visitor thumbnail not written: %s\r\n", target);
    return path;
  }
  return target;
}
