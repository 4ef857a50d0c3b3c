// The readers of the message view: the message text codes of received messages, the bounded
// picture loader that opens received pictures, the full-size viewer's frame reader, the
// clipboard's own XML and HTML readers, the RTF reader of the plain rich edit and the search
// box's clipboard lines.

#include <QBuffer>
#include <QRegularExpression>

#include "ClipboardText.h"
#include "FuzzTarget.h"
#include "GifFixture.h"
#include "MessageCodes.h"
#include "PictureLoader.h"
#include "RtfText.h"
#include "SearchBoxLines.h"
#include "ViewerPicture.h"
#include "WavFixture.h"
#include "WavHeader.h"

namespace {

// Each reader gets a pair of functions: one returns seed inputs, the other feeds one input to the
// reader and reports through the check callback what must hold. Arbitrary bytes first go to the
// reader as they are, where a refusal is a valid outcome and an accepted result must stay within
// its limits. The clipboard XML, RTF and search box feeds then reduce the same input to what their
// format can carry, write it with the matching writer and demand it back unchanged. No feed
// carries changing state over to the next input, so a failing input fails again on its own.
const QString kUserFolder = QStringLiteral("/home/u/kivuser/alice");

// Invalid UTF-8 becomes U+FFFD instead of an error, so any input gives a text to read. The
// explicit size keeps zero bytes inside the text from ending it.
QString Text(std::span<const std::uint8_t> input) {
  return QString::fromUtf8(reinterpret_cast<const char*>(input.data()),
                           static_cast<qsizetype>(input.size()));
}

FuzzBytes Bytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return FuzzBytes(utf8.begin(), utf8.end());
}

std::vector<FuzzBytes> CodeSeeds() {
  // The seeds reach the edges of the code search: a picture tag inside the user folder and one
  // outside it, a clip path with backslashes and one with slashes, codes that touch each other and
  // a tag pair with nothing in it.
  return {Bytes(QStringLiteral("hi [/:smile] and [\\INSPICID:7]\r\nx")),
          Bytes(QStringLiteral("[PIC]/home/u/kivuser/alice/recvpic/5_12[\\PIC][PIC]/etc/x[\\PIC]")),
          Bytes(QStringLiteral("语音消息[\\INSAUDIOID:C:\\a\\12_34.wav]")),
          Bytes(QStringLiteral("视频消息[\\INSVIDEOID:/r/5_6.mp4]")),
          Bytes(QStringLiteral("aaaa[/:cry][/:cry][PIC][\\PIC]"))};
}

void FeedCodes(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = Text(input);
  KnownCodes known;
  // The code "aa" is there to overlap with itself: in "aaaa" it fits at 0, 1 and 2, but only the
  // matches at 0 and 2 can be reported together without breaking the order check below.
  known.pictures = {
      {QStringLiteral("[/:smile]"), QStringLiteral("/e/1.png")},
      {QStringLiteral("[/:cry]"), QStringLiteral("/e/2.png")},
      {QStringLiteral("aa"), QStringLiteral("/e/3.png")},
      {QStringLiteral("[\\INSPICID:7]"), kUserFolder + QStringLiteral("/recvpic/5_7")}};
  known.displayTags = true;
  known.userFolder = kUserFolder;
  // The end is exclusive, so codes may touch but not overlap: after a code at 0 of length 2 the
  // next may start at 2. Starting from 0 also rules out a negative first position.
  int end = 0;
  for (const CodeOccurrence& code : FindMessageCodes(text, known)) {
    check(code.position >= end, "occurrences sorted and apart");
    check(code.length > 0 && code.position + code.length <= text.size(), "inside the text");
    end = code.position + code.length;
    // Emoticon paths under /e are exempt. A path that begins with the user folder must also lie
    // where pictures may be shown, so a tag can't display another file of that folder.
    if (code.path.startsWith(kUserFolder))
      check(IsShowablePicturePath(code.path, kUserFolder), "tags only in the picture folders");
  }
  if (const std::optional<ClipCode> clip = ReadClipCode(text, kUserFolder)) {
    static const QRegularExpression kName(QStringLiteral("^[0-9]+_[0-9]+\\.(wav|mp4)$"));
    // A clip code carries a path from the sender's machine, such as C:\a\12_34.wav. Whatever
    // folder it names, an accepted path must start with the own recvpic folder, and what remains
    // after that prefix must be a plain name like 12_34.wav, with no further folder in it.
    const QString prefix = kUserFolder + QStringLiteral("/recvpic/");
    check(clip->path.startsWith(prefix), "clips only in recvpic");
    check(kName.match(clip->path.mid(prefix.size())).hasMatch(), "clip names of received clips");
  }
  check(!NormalizeLineBreaks(text).contains(u'\r'), "no carriage return left");
}

// A GIF that a mutation made: a logical screen of 4 x 0 and a frame far beyond it.
constexpr const char* kScreenOfWidthFourHeightZero =
    "47494638396104000000810000ffffffff000000ff000000ff2c000002110400029f00020a942851a24489122"
    "54a05003b";

// Both picture targets start from these seeds, so a file that troubled one reader is tried on the
// other too. The frame of 1024 x 128 breaks both limits of the feeds: 1024 is above 300 a side,
// and its 131,072 pixels are above 40,000.
std::vector<FuzzBytes> PictureSeeds() {
  std::vector<FuzzBytes> seeds;
  const std::vector<QColor> colours = {Qt::white, Qt::red, Qt::green, Qt::blue};
  for (const QByteArray& bytes :
       {MakePng(QSize(12, 9), Qt::red),
        MakeGif(QSize(8, 6), colours, {{QRect(0, 0, 8, 6), 1, 5}, {QRect(2, 1, 4, 3), 2, 5}}).bytes,
        MakeGif(QSize(4, 4), colours, {{QRect(0, 0, 4, 4), 2}}, false).bytes,
        // Once taken by the viewer: a screen with a side of 0, whose first frame the reader
        // decoded at its own size, beyond the limits; made so, and as mutations found it.
        MakeGif(QSize(0, 128), colours, {{QRect(0, 0, 1024, 128), 1, 5}}).bytes,
        QByteArray::fromHex(kScreenOfWidthFourHeightZero),
        QByteArray::fromHex("47494638396100000400810000ffffffff000000ff000000ff2c396102dc0000000004"
                            "00040000020a942851a24489")})
    seeds.emplace_back(bytes.begin(), bytes.end());
  return seeds;
}

void FeedPicture(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  PictureLimits limits;
  // The limits are low so that small inputs can cross them. Side and pixel count bind separately:
  // 300 x 300 passes the side limit but has 90,000 pixels, while 200 x 200 just fits.
  limits.maxSide = 300;
  limits.maxPixels = 40'000;
  limits.maxFrames = 16;
  // The buffer reads from this array without owning it, so the array is declared first and
  // outlives it.
  QByteArray bytes(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const LoadedPicture picture = ReadBoundedPicture(buffer, limits);
  // Exactly one of the two must be present: a failure without a reason breaks this as much as a
  // picture that comes with an error.
  check(picture.ok() == picture.error.isEmpty(), "a picture or a reason");
  if (!picture.ok()) return;
  check(PictureWithinLimits(picture.firstFrame.size(), picture.frameCount, limits),
        "a loaded frame within the limits");
  // This holds in one direction only: a picture with several frames need not be marked as
  // animated.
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
  // The viewer takes ownership of its source, because it goes on reading frames from it after Load
  // returns. setData copies the input, so the source doesn't depend on the caller's bytes.
  auto source = std::make_unique<QBuffer>();
  source->setData(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
  source->open(QIODevice::ReadOnly);
  ViewerPicture picture;
  QString error;
  const bool loaded = picture.Load(std::move(source), limits, error);
  check(loaded == picture.IsLoaded() && loaded == error.isEmpty(), "a picture or a reason");
  if (!loaded) return;
  // With the limit of 16 frames this makes 33 steps, so even the longest permitted animation is
  // wrapped twice. The size is checked anew at each step, since a later frame is decoded only when
  // it is reached.
  for (int step = 0; step < 2 * limits.maxFrames + 1; ++step) {
    const QSize size = picture.Image().size();
    check(size.width() <= limits.maxSide && size.height() <= limits.maxSide,
          "a frame within the limits");
    // Frames count from 0, so with a limit of 16 the highest valid index is 15.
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
  // This check gives the next one its meaning: with an offset of 50 in 44 bytes the unsigned
  // subtraction would wrap to a huge number and let any length pass. Subtracting also avoids the
  // overflow that adding offset and length could cause.
  check(format->dataOffset <= input.size(), "samples start within the bytes");
  check(format->dataBytes <= input.size() - format->dataOffset, "samples end within the bytes");
  // The test for 0 comes first and guards the division. With 4 bytes to a frame, 8 data bytes pass
  // and 10 don't.
  check(format->blockAlign > 0 && format->dataBytes % format->blockAlign == 0, "whole frames");
  check(format->channels >= 1 && format->channels <= 8, "a channel count that plays");
  check(format->LengthMs() >= 0, "a length");
}

std::vector<FuzzBytes> ClipboardXmlSeeds() {
  const QChar item = QChar::ObjectReplacementCharacter;
  // The text "]]>" would end a CDATA section early, so the writer has to break it up. The last
  // seed stops inside an open section.
  return {Bytes(BuildClipboardXml(QStringLiteral("a") + item + QStringLiteral("b]]>c") + item,
                                  {{1, ClipboardItem::Emoticon, QStringLiteral("/p/e.gif")},
                                   {6, ClipboardItem::Picture, QStringLiteral("/u/p.png")}},
                                  {})),
          Bytes(QStringLiteral("x") + item + QStringLiteral("你好\n") + item + item),
          Bytes(QStringLiteral("<VantorixQReditFormat><EditElement type=\"0\"><![CDATA[a"))};
}

// Any text read as the own format must not crash the reader; a selection written by copy
// reads back as the same text runs and pictures.
void FeedClipboardXml(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  QString text = Text(input);
  ParseClipboardXml(text);
  // XML readers turn a literal carriage return into a line feed, so it couldn't come back as
  // written. Replacing it before the items are placed keeps their positions valid, since the
  // length stays the same.
  text.replace(u'\r', u'\n');
  std::vector<ClipboardItem> items;
  QString expected;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QChar::ObjectReplacementCharacter) {
      // Each object replacement character stands for one picture, tied to it by its index: in a
      // text with the character at 1, the item is at position 1 with the path /u/1.png. It adds
      // nothing to the expected text.
      items.push_back({int(i), ClipboardItem::Picture, QStringLiteral("/u/%1.png").arg(i)});
      continue;
    }
    // Whole pairs are taken before the surrogate test below, which would otherwise drop both
    // halves of an emoji.
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (pair) {
      expected += c;
      expected += text[++i];
      continue;
    }
    // XML 1.0 can't carry lone surrogates, U+FFFE, U+FFFF or control characters other than tab and
    // line breaks. They are left out of the expected text, so the writer must drop them and not
    // fail or replace them.
    if (c.isSurrogate() || c.unicode() >= 0xFFFE) continue;
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\n') continue;
    expected += c;
  }
  // Pictures split the text into several runs, so the runs are joined before the comparison.
  QString runs;
  int pictures = 0;
  for (const OwnFormatElement& element : ParseClipboardXml(BuildClipboardXml(text, items, {}))) {
    if (element.type == OwnFormatElement::Text) {
      check(!element.text.isEmpty(), "no empty runs");
      runs += element.text;
    } else {
      check(element.type == OwnFormatElement::Picture && element.path.endsWith(u".png"),
            "pictures read back as pictures");
      ++pictures;
    }
  }
  check(pictures == int(items.size()), "every picture read back");
  check(runs == expected, "the text read back");
}

std::vector<FuzzBytes> HtmlSeeds() {
  return {Bytes(QStringLiteral("<p>a&amp;b<br><img src=\"file:///u/p.png\"></p>&#20320;")),
          Bytes(QStringLiteral("<html><head><style>x</style></head><!-- c --><IMG SRC='/u/q.png' "
                               "/><img src=\"http://e/x.png\">&nbsp;&lt;")),
          Bytes(QStringLiteral("<script><img src=\"/u/r.png\"></scr<b>"))};
}

// Only local files that the picture test accepts become pictures, never a web address, and
// the step limit bounds the parts.
void FeedHtml(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString html = Text(input);
  QStringList asked;
  const HtmlFragment fragment = ParseHtmlFragment(html, [&asked](const QString& path) {
    asked << path;
    return path.endsWith(u".png");
  });
  check(fragment.parts.size() <= std::size_t(kMaxHtmlSteps), "parts within the step limit");
  int pictures = 0;
  for (const HtmlPart& part : fragment.parts) {
    if (part.type == HtmlPart::Picture) {
      ++pictures;
      check(part.text.endsWith(u".png"), "only accepted pictures");
    }
    // The result is dropped: decoding text that was already read must merely cope with whatever
    // entities are left in it.
    if (part.type == HtmlPart::Text) DecodeHtmlEntities(part.text);
  }
  check(pictures == fragment.pictureCount, "pictures counted");
  for (const QString& path : asked)
    check(path.startsWith(u'/'), "no address but a local path is looked at");
}

std::vector<FuzzBytes> RtfSeeds() {
  return {Bytes(WriteRtf({{QStringLiteral("你好 😀\tx\n{y}"),
                           {QStringLiteral("宋体"), 24, QColor(255, 0, 0), true}},
                          {QStringLiteral("b\u2028c"), {QStringLiteral("Arial"), 18}}})),
          Bytes(QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset136 M;}}"
                               "{\\colortbl ;\\red1\\green2\\blue3;}\\f0\\cf1\\'a7\\'41"
                               "\\uc2\\u-10179\\'3f?{\\*\\x y}{\\field{\\*\\fldinst "
                               "INCLUDEPICTURE \"http://e/x\"}{\\fldrslt r}}}"))};
}

// Any text must read without crash within the bounds; runs written by the writer read back
// as the same text.
void FeedRtf(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = Text(input);
  for (const RtfRun& run : ReadRtf(text))
    check(!run.text.isEmpty(), "no empty runs");
  // Control characters other than tab and line feed are removed before writing, so "a\r\nb" is
  // expected back as "a\nb".
  QString kept;
  for (const QChar c : text)
    if (c.unicode() >= 0x20 || c == u'\n' || c == u'\t') kept += c;
  const QString rtf = WriteRtf({{kept, {QStringLiteral("Arial"), 20}}});
  check(std::all_of(rtf.begin(), rtf.end(), [](QChar c) { return c.unicode() < 0x80; }),
        "ASCII RTF");
  QString read;
  for (const RtfRun& run : ReadRtf(rtf))
    read += run.text;
  check(read == kept, "the text read back");
}

std::vector<FuzzBytes> SearchBoxSeeds() {
  // The ids in the second seed are the largest 32-bit signed number and one below the valid range.
  return {Bytes(SearchBoxEntryLines({{true, 12, QStringLiteral("Bob;")},
                                     {false, 0, QStringLiteral("x;y")},
                                     {true, 7, QStringLiteral("张三;")}})),
          Bytes(QStringLiteral("<id>2147483647<txt>a\r\n<id>-1<txt>b\n  c  "))};
}

// Entries read from any text carry ids in range; entry lines written read back as the same
// entries.
void FeedSearchBox(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = Text(input);
  for (const SearchBoxPiece& piece : ReadSearchBoxLines(text)) {
    check(!piece.entry || piece.id > 0, "entry ids above 0");
    check(!piece.text.contains(u'\n'), "one line each");
  }
  // An entry takes one line, so a line break in the name would split it in two. Everything else
  // stays, even a "<txt>" inside the name, which must not confuse the reader.
  QString name = text;
  name.remove(u'\n').remove(u'\r');
  const std::vector<SearchBoxPiece> pieces = {{true, 5, name}};
  check(ReadSearchBoxLines(SearchBoxEntryLines(pieces)) == pieces, "an entry line reads back");
}

}  // namespace

const std::vector<FuzzTarget>& MessageViewFuzzTargets() {
  // The table is built on the first call and lives until the program ends, so callers may keep the
  // reference.
  static const std::vector<FuzzTarget> targets = {
      {"MessageCodes", CodeSeeds, FeedCodes},
      {"BoundedPicture", PictureSeeds, FeedPicture},
      {"ViewerPicture", PictureSeeds, FeedViewerPicture},
      {"WavHeader", WavSeeds, FeedWav},
      {"ClipboardXml", ClipboardXmlSeeds, FeedClipboardXml},
      {"HtmlFragment", HtmlSeeds, FeedHtml},
      {"Rtf", RtfSeeds, FeedRtf},
      {"SearchBoxLines", SearchBoxSeeds, FeedSearchBox},
  };
  return targets;
}
