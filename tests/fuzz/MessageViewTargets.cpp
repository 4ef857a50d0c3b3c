// The readers of the message view: the message text codes of received messages, the bounded
// picture loader that opens received pictures, and the full-size viewer's frame reader.

#include <QBuffer>
#include <QRegularExpression>

#include "FuzzTarget.h"
#include "GifFixture.h"
#include "MessageCodes.h"
#include "PictureLoader.h"
#include "ViewerPicture.h"
#include "WavFixture.h"
#include "WavHeader.h"

namespace {

const QString kUserFolder = QStringLiteral("/home/u/kivuser/alice");

QString Text(std::span<const std::uint8_t> input) {
  return QString::fromUtf8(reinterpret_cast<const char*>(input.data()),
                           static_cast<qsizetype>(input.size()));
}

FuzzBytes Bytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return FuzzBytes(utf8.begin(), utf8.end());
}

std::vector<FuzzBytes> CodeSeeds() {
  return {Bytes(QStringLiteral("hi [/:smile] and [\\INSPICID:7]\r\nx")),
          Bytes(QStringLiteral("[PIC]/home/u/kivuser/alice/recvpic/5_12[\\PIC][PIC]/etc/x[\\PIC]")),
          Bytes(QStringLiteral("语音消息[\\INSAUDIOID:C:\\a\\12_34.wav]")),
          Bytes(QStringLiteral("视频消息[\\INSVIDEOID:/r/5_6.mp4]")),
          Bytes(QStringLiteral("aaaa[/:cry][/:cry][PIC][\\PIC]"))};
}

void FeedCodes(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = Text(input);
  KnownCodes known;
  known.pictures = {
      {QStringLiteral("[/:smile]"), QStringLiteral("/e/1.png")},
      {QStringLiteral("[/:cry]"), QStringLiteral("/e/2.png")},
      {QStringLiteral("aa"), QStringLiteral("/e/3.png")},
      {QStringLiteral("[\\INSPICID:7]"), kUserFolder + QStringLiteral("/recvpic/5_7")}};
  known.displayTags = true;
  known.userFolder = kUserFolder;
  int end = 0;
  for (const CodeOccurrence& code : FindMessageCodes(text, known)) {
    check(code.position >= end, "occurrences sorted and apart");
    check(code.length > 0 && code.position + code.length <= text.size(), "inside the text");
    end = code.position + code.length;
    if (code.path.startsWith(kUserFolder))
      check(IsShowablePicturePath(code.path, kUserFolder), "tags only in the picture folders");
  }
  if (const std::optional<ClipCode> clip = ReadClipCode(text, kUserFolder)) {
    static const QRegularExpression kName(QStringLiteral("^[0-9]+_[0-9]+\\.(wav|mp4)$"));
    const QString prefix = kUserFolder + QStringLiteral("/recvpic/");
    check(clip->path.startsWith(prefix), "clips only in recvpic");
    check(kName.match(clip->path.mid(prefix.size())).hasMatch(), "clip names of received clips");
  }
  check(!NormalizeLineBreaks(text).contains(u'\r'), "no carriage return left");
}

std::vector<FuzzBytes> PictureSeeds() {
  std::vector<FuzzBytes> seeds;
  const std::vector<QColor> colours = {Qt::white, Qt::red, Qt::green, Qt::blue};
  for (const QByteArray& bytes :
       {MakePng(QSize(12, 9), Qt::red),
        MakeGif(QSize(8, 6), colours, {{QRect(0, 0, 8, 6), 1, 5}, {QRect(2, 1, 4, 3), 2, 5}}).bytes,
        MakeGif(QSize(4, 4), colours, {{QRect(0, 0, 4, 4), 2}}, false).bytes})
    seeds.emplace_back(bytes.begin(), bytes.end());
  return seeds;
}

void FeedPicture(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  PictureLimits limits;
  limits.maxSide = 300;
  limits.maxPixels = 40'000;
  limits.maxFrames = 16;
  QByteArray bytes(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const LoadedPicture picture = ReadBoundedPicture(buffer, limits);
  check(picture.ok() == picture.error.isEmpty(), "a picture or a reason");
  if (!picture.ok()) return;
  check(PictureWithinLimits(picture.firstFrame.size(), picture.frameCount, limits),
        "a loaded frame within the limits");
  check(!picture.animated || picture.frameCount > 1, "animated pictures have frames");
}

// The viewer reads one frame at a time and wraps after the last: stepping through more frames
// than the file holds must keep a frame within the limits.
void FeedViewerPicture(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  ViewerPictureLimits limits;
  limits.maxFileBytes = 1 << 16;
  limits.maxSide = 300;
  limits.maxPixels = 40'000;
  limits.maxFrames = 16;
  ViewerPicture picture;
  QString error;
  const bool loaded = picture.Load(
      QByteArray(reinterpret_cast<const char*>(input.data()), qsizetype(input.size())), limits,
      error);
  check(loaded == picture.IsLoaded() && loaded == error.isEmpty(), "a picture or a reason");
  if (!loaded) return;
  for (int step = 0; step < 2 * limits.maxFrames + 1; ++step) {
    const QSize size = picture.Image().size();
    check(size.width() <= limits.maxSide && size.height() <= limits.maxSide,
          "a frame within the limits");
    check(picture.CurrentFrame() < limits.maxFrames, "frames counted within the limit");
    check(picture.CurrentDelay() >= 0, "a delay");
    if (!picture.NextFrame()) break;
  }
}

std::vector<FuzzBytes> WavSeeds() {
  std::vector<FuzzBytes> seeds;
  for (const QByteArray& bytes :
       {MakeWav(8000, 1, 16, 3200), MakeWav(44100, 2, 16, 4410, true),
        MakeWav(22050, 1, 8, 7, false), MakeWav(8000, 1, 16, 100, false, 1'000'000)})
    seeds.emplace_back(bytes.begin(), bytes.end());
  return seeds;
}

void FeedWav(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const std::optional<WavFormat> format = ReadWavHeader(input);
  if (!format) return;
  check(format->dataOffset <= input.size(), "samples start within the bytes");
  check(format->dataBytes <= input.size() - format->dataOffset, "samples end within the bytes");
  check(format->blockAlign > 0 && format->dataBytes % format->blockAlign == 0, "whole frames");
  check(format->channels >= 1 && format->channels <= 8, "a channel count that plays");
  check(format->LengthMs() >= 0, "a length");
}

}  // namespace

const std::vector<FuzzTarget>& MessageViewFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"MessageCodes", CodeSeeds, FeedCodes},
      {"BoundedPicture", PictureSeeds, FeedPicture},
      {"ViewerPicture", PictureSeeds, FeedViewerPicture},
      {"WavHeader", WavSeeds, FeedWav},
  };
  return targets;
}
