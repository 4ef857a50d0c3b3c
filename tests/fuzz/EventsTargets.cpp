// The readers of the incoming events as fuzz targets: the system header, the OA and broadcast
// texts, receiver id lists with the program version text, and the font record's style.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

#include "BroadcastRichBody.h"
#include "FuzzTarget.h"
#include "MessageBoxStore.h"
#include "NoticeMessageTexts.h"
#include "ReceivedMessage.h"
#include "ReceivedMessageFields.h"
#include "RichEditEx.h"
#include "RtfText.h"
#include "TextLists.h"

namespace {

// Seeds are written as QString literals and stored as UTF-8 bytes, the form that TextOf reads
// back.
FuzzBytes Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return FuzzBytes(bytes.begin(), bytes.end());
}

// Malformed UTF-8 does not fail here: Qt puts U+FFFD in its place, so the text parsers still get a
// usable QString. The size is passed along, so zero bytes stay in the text.
QString TextOf(std::span<const std::uint8_t> input) {
  return QString::fromUtf8(reinterpret_cast<const char*>(input.data()),
                           static_cast<qsizetype>(input.size()));
}

// A seed is four big-endian words, then the text and a zero byte. The fourth word is the text's
// length in UTF-8 bytes without that zero: 维护通知 has 4 characters but gives 12, so its seed is 16 +
// 12 + 1 = 29 bytes long.
std::vector<FuzzBytes> HeaderSeeds() {
  std::vector<FuzzBytes> seeds;
  for (const char* title : {"", "维护通知", "a longer header text of the system"}) {
    const auto length = static_cast<std::uint32_t>(std::strlen(title));
    FuzzBytes bytes;
    for (const std::uint32_t value : {0x01020304u, 1700000000u, 3000u, length}) {
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    bytes.insert(bytes.end(), title, title + length);
    bytes.push_back(0);
    seeds.push_back(bytes);
  }
  return seeds;
}

void FeedHeader(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const auto header = ParseSystemHeader(input);
  if (input.size() < 16) check(!header, "a short header is refused");
  if (!header) return;
  // A malformed byte can turn into U+FFFD, which takes three bytes when written as UTF-8 again,
  // hence the factor 3: a single text byte 0xFF after the 16 header bytes may come back as 3
  // bytes.
  check(static_cast<std::size_t>(header->text.toUtf8().size()) <= 3 * (input.size() - 16),
        "the text within the bytes");
  // The results are dropped: these calls only run the receiver filter on a header made from the
  // input, with no ids, client type 0 and client type 2.
  for (const char* receivers : {"", "0,0", "0,2"})
    (void)IsSystemMessageShown(*header, 0x01020304u, 1700000000, QString::fromUtf8(receivers));
}

std::vector<FuzzBytes> OaSeeds() {
  return {Utf8(QStringLiteral("w@x.cn\x10审批\x10请假\x10已批准")),
          Utf8(QStringLiteral("\x10\x10\x10")), Utf8(QStringLiteral("a\x10b"))};
}

void FeedOa(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = TextOf(input);
  const auto oa = SplitOaText(text);
  // The test runs both ways: a text with fewer separators must be refused, and one with more than
  // three must still be accepted.
  check(oa.has_value() == (text.count(QChar(0x10)) >= 3), "three separators make an OA text");
  if (!oa) return;
  // The 3 stands for the separators that were cut out. The first seed gives 6 + 2 + 2 + 3
  // characters and 3 separators, 16 in all.
  check(oa->mailAddress.size() + oa->oaName.size() + oa->subject.size() + oa->content.size() + 3 ==
            text.size(),
        "the parts make up the text");
  check(!oa->mailAddress.contains(QChar(0x10)) && !oa->subject.contains(QChar(0x10)),
        "the first parts hold no separator");
}

std::vector<FuzzBytes> BroadcastSeeds() {
  // The seeds cover an id line with a body that has a line feed of its own, a body without an id
  // line, and a lone line feed that leaves both parts empty.
  return {Utf8(QStringLiteral("1002,1003\n下午开会\n第二行")), Utf8(QStringLiteral("只有正文")),
          Utf8(QStringLiteral("\n"))};
}

void FeedBroadcast(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = TextOf(input);
  const BroadcastText parts = SplitBroadcastText(text);
  check(!parts.ids.contains(u'\n'), "the ids end at the first line feed");
  // Only the first line feed is dropped; later ones belong to the body. The first seed gives 9 + 8
  // + 1 = 18. Without a line feed nothing is dropped, so the parts must add up to the whole text.
  check(parts.ids.size() + parts.body.size() + (text.contains(u'\n') ? 1 : 0) == text.size(),
        "the parts make up the text");
  std::vector<std::int32_t> ids;
  SplitIdList(ids, parts.ids);
  check(ids.size() <= static_cast<std::size_t>(parts.ids.size()), "no more ids than characters");
}

std::vector<FuzzBytes> ReceiverSeeds() {
  return {Utf8(QStringLiteral("1002,77,1000,1003")), Utf8(QStringLiteral("0,1")),
          Utf8(QStringLiteral("1.2.3.4")), Utf8(QStringLiteral(",,-5,99999999999,x"))};
}

void FeedReceivers(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString text = TextOf(input);
  std::vector<std::int32_t> ids;
  SplitIdList(ids, text);
  // A text with n commas has n + 1 parts, and parts that are no number may give no id, so this is
  // an upper limit.
  check(ids.size() <= static_cast<std::size_t>(text.count(u',') + 1), "one id per part at most");
  // A default header, no own id and time 0 leave the receiver text alone to decide whether the
  // message is shown.
  const SystemHeader everyone;
  const bool shown = IsSystemMessageShown(everyone, std::nullopt, 0, text);
  // The second id is the client type: 0 and 1 are shown, and a list too short to have one is shown
  // too. The size is tested first because ids[1] needs two entries. "0,1" is shown, while 77 in
  // second place hides the message.
  check(shown == (ids.size() < 2 || ids[1] == 0 || ids[1] == 1), "the client type decides");
  (void)ProgramVersionNumber(QByteArray(reinterpret_cast<const char*>(input.data()),
                                        static_cast<qsizetype>(input.size())));
}

std::vector<FuzzBytes> FontSeeds() {
  // The second record has no zero byte at all, so a text field in it has no end mark. The third is
  // two bytes shorter than the others.
  FuzzBytes font(81, 0);
  font[0] = 1;
  font[12] = 'A';
  font[76] = 200;
  FuzzBytes full(81, 0xFF);
  return {font, full, FuzzBytes(79, 1)};
}

void FeedFont(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  ReceivedMessage message;
  // The input becomes the raw font bytes unchanged, whatever their length; the other fields keep
  // their defaults.
  message.font.assign(input.begin(), input.end());
  const QString style = StyleOf(message);
  check(style.count(u',') >= 6, "seven style values");
  if (!HasFontRecord(message)) {
    check(style == CMessageBoxStore::kPlainStyle, "the plain style without a record");
    check(!IsMarkedAutoReply(message) && !IsAutoReply(message), "no reply without a record");
  }
  // This holds in one direction only: a message may be marked without counting as an automatic
  // reply, but not the reverse.
  check(!IsAutoReply(message) || IsMarkedAutoReply(message), "a reply is marked");
}

// A received broadcast's formatted body as its window takes it: the picture file the
// connection wrote, read and deleted, then the text into the window's rich edit, which reads
// it with the RTF reader alone. Hostile documents among the seeds: deep nesting, a control
// word of 64 KiB, embedded objects and pictures, fields naming files.
std::vector<FuzzBytes> RichBodySeeds() {
  return {Utf8(WriteRtf({{QStringLiteral("Hi "), {{}, 0, QColor(), true}},
                         {QStringLiteral("all 😀"), {{}, 0, QColor(255, 0, 0)}}})),
          Utf8(QString(3000, u'{') + QStringLiteral("\\rtf1 deep") + QString(3000, u'}')),
          Utf8(QStringLiteral("{\\rtf1 \\") + QString(1 << 16, u'a') +
               QStringLiteral("123456789012345678901234567890 x}")),
          Utf8(QStringLiteral("{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result r}}"
                              "{\\pict\\pngblip 89504e47}{\\field{\\*\\fldinst INCLUDEPICTURE "
                              "\"/etc/passwd\"}{\\fldrslt f}}\\u-1\\u99999999999 b}"))};
}

void FeedRichBody(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // One folder serves the whole process. The file name is the same for each input, which works
  // because the body's file has to be gone after each call.
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("1002_5"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(reinterpret_cast<const char*>(input.data()), static_cast<qint64>(input.size()));
  // Closing writes out the buffered bytes before the file is read again by its path.
  file.close();
  const QString rtf = TakeBroadcastRichBody({{5, path}}, folder.path());
  check(!QFile::exists(path), "the body's file is deleted");
  CRichEditEx edit;
  edit.SetRtf(rtf);
  // Both sizes count UTF-16 units. An empty result from the file reader therefore also demands an
  // empty edit.
  check(edit.toPlainText().size() <= rtf.size(), "no more text shown than arrived");
  // Characters beyond ASCII, such as the emoji of the first seed, have to be written as escapes.
  const QString written = edit.GetRtf();
  check(std::all_of(written.begin(), written.end(), [](QChar c) { return c.unicode() < 0x80; }),
        "ASCII RTF written back");
}

}  // namespace

const std::vector<FuzzTarget>& EventsFuzzTargets() {
  // The table is built on the first call, which may come during static initialization, when the
  // tests are registered. It then lives until the program ends, so pointers to its entries stay
  // valid.
  static const std::vector<FuzzTarget> targets = {
      {"SystemHeader", HeaderSeeds, FeedHeader},
      {"OaText", OaSeeds, FeedOa},
      {"BroadcastText", BroadcastSeeds, FeedBroadcast},
      {"ReceiverIds", ReceiverSeeds, FeedReceivers},
      {"FontRecord", FontSeeds, FeedFont},
      {"BroadcastRichBody", RichBodySeeds, FeedRichBody},
  };
  return targets;
}
