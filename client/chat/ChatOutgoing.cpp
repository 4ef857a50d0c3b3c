#include "ChatOutgoing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <mutex>

#include "FileCopy.h"

namespace {

QString PictureCode(std::uint32_t number) {
  return QStringLiteral("[\\INSPICID:%1]").arg(number);
}

QString PublicPictureCode(std::int32_t publicId) {
  return QStringLiteral("[\\INSPIC2ID:%1]").arg(publicId);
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

OutgoingMessage ComposeOutgoing(const QString& plainText,
                                const std::vector<std::pair<int, std::int32_t>>& objects,
                                const std::map<std::int32_t, InputItem>& items,
                                const OutgoingFolders& folders) {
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
        const std::uint32_t number = NextPictureNumber(folders.sendFolder);
        code = PictureCode(number);
        const QString source = folders.prepare ? folders.prepare(item.text) : item.text;
        const QString copy = folders.sendFolder.isEmpty()
                                 ? QString()
                                 : QDir(folders.sendFolder).filePath(QString::number(number));
        const QString path = !copy.isEmpty() && CopyToNewFile(source, copy) ? copy : source;
        out.pictures[number] = ChatPicture{number, 1, 0, path, {}};
        out.pictureCodes.emplace_back(code, path);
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
