// Reading message text codes: which occurrences become pictures, display tags confined to the
// user's picture folders, clip codes confined to received clip names, and line breaks.

#include <gtest/gtest.h>

#include "MessageCodes.h"

namespace {

// The folder need not exist for these tests. The display tag and clip cases expect paths built
// from this text.
const QString kUser = QStringLiteral("/home/u/kivuser/alice");

// Each call builds a fresh set, so a test may change its copy freely. The two-letter code "aa" can
// overlap itself, which the bracketed codes cannot, and the collected picture 7 has no neighbour
// 8, so code 8 must stay text.
KnownCodes Known() {
  KnownCodes known;
  known.pictures = {{QStringLiteral("[/:smile]"), QStringLiteral("/skin/e01.png")},
                    {QStringLiteral("[/:cry]"), QStringLiteral("/skin/e02.png")},
                    {QStringLiteral("aa"), QStringLiteral("/skin/aa.png")},
                    {QStringLiteral("[\\INSPICID:7]"), kUser + QStringLiteral("/recvpic/5_7")}};
  known.displayTags = true;
  known.userFolder = kUser;
  return known;
}

// An expected occurrence is its start, its length and the picture path, counted in QString
// characters. In "a[/:smile]b[/:smile]" the nine-character codes start at 1 and 11.
struct CodesCase {
  const char* name;
  QString text;
  std::vector<CodeOccurrence> expected;
};

// A display tag's length covers its markers: five characters for the opening one and six for the
// closing one, so the path's length plus 11. The backslash case has a 31-character path and so a
// length of 42, while the path handed back has forward slashes.
TEST(MessageCodes, OccurrencesOfKnownCodesAndTags) {
  // This picture is not among the known codes, so the tag case shows that a tag is accepted for
  // its folder and not for being listed.
  const QString recv = kUser + QStringLiteral("/recvpic/5_12");
  const std::vector<CodesCase> cases = {
      {"plain text", QStringLiteral("hello"), {}},
      {"emoticon twice",
       QStringLiteral("a[/:smile]b[/:smile]"),
       {{1, 9, QStringLiteral("/skin/e01.png")}, {11, 9, QStringLiteral("/skin/e01.png")}}},
      {"two codes sorted by position",
       QStringLiteral("[/:cry][/:smile]"),
       {{0, 7, QStringLiteral("/skin/e02.png")}, {7, 9, QStringLiteral("/skin/e01.png")}}},
      {"unknown substitute stays text", QStringLiteral("[/:nope]"), {}},
      {"collected picture code",
       QStringLiteral("x[\\INSPICID:7]"),
       {{1, 13, kUser + QStringLiteral("/recvpic/5_7")}}},
      {"picture code not collected", QStringLiteral("[\\INSPICID:8]"), {}},
      {"picture code without bracket", QStringLiteral("[\\INSPICID:7"), {}},
      // Overlapping occurrences: the search resumes one character after a match, and only
      // the first of overlapping occurrences is replaced.
      {"overlapping substitutes", QStringLiteral("aaa"), {{0, 2, QStringLiteral("/skin/aa.png")}}},
      {"adjacent substitutes",
       QStringLiteral("aaaa"),
       {{0, 2, QStringLiteral("/skin/aa.png")}, {2, 2, QStringLiteral("/skin/aa.png")}}},
      {"display tag in recvpic",
       QStringLiteral("[PIC]") + recv + QStringLiteral("[\\PIC]"),
       {{0, int(11 + recv.size()), recv}}},
      {"display tag with backslashes",
       QStringLiteral("[PIC]/home/u/kivuser/alice\\sendpic\\3[\\PIC]"),
       {{0, 42, kUser + QStringLiteral("/sendpic/3")}}},
      {"display tag in public",
       QStringLiteral("[PIC]") + kUser + QStringLiteral("/public/77[\\PIC]"),
       {{0, int(11 + kUser.size() + 10), kUser + QStringLiteral("/public/77")}}},
      // U2: a tag naming any other file stays text.
      {"tag outside the picture folders", QStringLiteral("[PIC]/etc/passwd[\\PIC]"), {}},
      {"tag climbing out of recvpic",
       QStringLiteral("[PIC]") + kUser + QStringLiteral("/recvpic/../setup.ini[\\PIC]"),
       {}},
      {"tag naming the folder itself",
       QStringLiteral("[PIC]") + kUser + QStringLiteral("/recvpic/[\\PIC]"),
       {}},
      {"tag in a folder of a similar name",
       QStringLiteral("[PIC]") + kUser + QStringLiteral("/recvpicx/1[\\PIC]"),
       {}},
      {"tag of another user", QStringLiteral("[PIC]/home/u/kivuser/bob/recvpic/1[\\PIC]"), {}},
      {"tag without its end", QStringLiteral("[PIC]") + recv, {}},
  };
  for (const CodesCase& c : cases) {
    // The whole list is compared, so an extra, missing or misplaced occurrence fails the case, and
    // the case name tells which one.
    EXPECT_EQ(FindMessageCodes(c.text, Known()), c.expected) << c.name;
  }
}

// The flag and the user folder are both required. Each is taken away in turn while the other is in
// place, using a tag that names a file directly in recvpic.
TEST(MessageCodes, DisplayTagsAreReadOnlyWhenTheWindowReadsThem) {
  KnownCodes known = Known();
  known.displayTags = false;
  const QString text = QStringLiteral("[PIC]") + kUser + QStringLiteral("/recvpic/1[\\PIC]");
  EXPECT_TRUE(FindMessageCodes(text, known).empty());
  // The flag is turned on again first; otherwise the second expectation would pass because of the
  // flag and say nothing about the empty folder.
  known.displayTags = true;
  known.userFolder.clear();
  EXPECT_TRUE(FindMessageCodes(text, known).empty());
}

struct ClipCase {
  const char* name;
  QString text;
  std::optional<ClipCode> expected;
};

// The code may follow a short lead-in: starts at 0 and 4 are accepted and a start at 5 is refused.
// Whatever folder the code names, the result keeps the file name alone and places it in the user's
// recvpic.
TEST(MessageCodes, ClipCodesAtTheStartNameReceivedClipsOnly) {
  const QString recv = kUser + QStringLiteral("/recvpic/");
  // The word is expected even when the text lacks it: the bare code and the one after "abcd" must
  // both give this same value.
  const ClipCode voice{ClipCode::Kind::Voice, QStringLiteral("语音消息"),
                       recv + QStringLiteral("12_34.wav")};
  const ClipCode video{ClipCode::Kind::Video, QStringLiteral("视频消息"),
                       recv + QStringLiteral("5_6.mp4")};
  const std::vector<ClipCase> cases = {
      {"voice code alone", QStringLiteral("[\\INSAUDIOID:C:\\kiv\\recvpic\\12_34.wav]"), voice},
      {"after the word", QStringLiteral("语音消息[\\INSAUDIOID:/x/12_34.wav]"), voice},
      {"after any four characters", QStringLiteral("abcd[\\INSAUDIOID:12_34.wav]"), voice},
      {"video code", QStringLiteral("视频消息[\\INSVIDEOID:/a/b/5_6.mp4]"), video},
      {"after five characters", QStringLiteral("abcde[\\INSAUDIOID:12_34.wav]"), std::nullopt},
      {"without the closing bracket", QStringLiteral("[\\INSAUDIOID:12_34.wav"), std::nullopt},
      // A bracket before the code is not the code's end.
      {"bracket before the code", QStringLiteral("a]cd[\\INSAUDIOID:12_34.wav]"), voice},
      // U1: only "<n>_<n>.wav" (voice) or "<n>_<n>.mp4" (video) names, taken in recvpic.
      {"a program", QStringLiteral("[\\INSAUDIOID:/usr/bin/xterm]"), std::nullopt},
      {"a script named like a clip", QStringLiteral("[\\INSAUDIOID:/tmp/run.sh]"), std::nullopt},
      {"video extension on a voice code", QStringLiteral("[\\INSAUDIOID:1_2.mp4]"), std::nullopt},
      {"voice extension on a video code", QStringLiteral("[\\INSVIDEOID:1_2.wav]"), std::nullopt},
      {"extra text after the extension", QStringLiteral("[\\INSAUDIOID:1_2.wav.desktop]"),
       std::nullopt},
      {"climbing folders", QStringLiteral("[\\INSAUDIOID:../../1_2.wav/..]"), std::nullopt},
      {"letters in the numbers", QStringLiteral("[\\INSAUDIOID:1a_2.wav]"), std::nullopt},
      {"no underscore", QStringLiteral("[\\INSAUDIOID:12.wav]"), std::nullopt},
      {"no code", QStringLiteral("语音消息"), std::nullopt},
  };
  for (const ClipCase& c : cases) {
    EXPECT_EQ(ReadClipCode(c.text, kUser), c.expected) << c.name;
  }
  // The voice code is tried first; a refused voice code is not read as anything else.
  EXPECT_EQ(ReadClipCode(QStringLiteral("[\\INSAUDIOID:x][\\INSVIDEOID:5_6.mp4]"), kUser),
            std::nullopt);
  // Without a user folder there is no recvpic to place the clip in, so even a well-formed code
  // gives no result.
  EXPECT_EQ(ReadClipCode(QStringLiteral("[\\INSAUDIOID:12_34.wav]"), QString()), std::nullopt);
}

// A span is a start and a length. In the first case the address starts at 4 and runs for 25
// characters, leaving the sentence's full stop outside. A full-width comma, a closing parenthesis
// and the bracket of a following emoticon code also end an address.
TEST(MessageCodes, WebAddressesInText) {
  using Spans = std::vector<std::pair<int, int>>;
  const std::pair<QString, Spans> cases[] = {
      {QStringLiteral("see https://example.com/a?b=1."), {{4, 25}}},
      {QStringLiteral("http://a.cn，www.b.com/x)"), {{0, 11}, {12, 11}}},
      {QStringLiteral("[/:微笑]https://x.org[/:微笑]"), {{6, 13}}},
      {QStringLiteral("no address here, ftp://x.org"), {}},
      {QStringLiteral("HTTPS://EXAMPLE.COM"), {{0, 19}}},
  };
  for (const auto& [text, spans] : cases)
    EXPECT_EQ(FindWebAddresses(text), spans) << text.toStdString();
}

// A carriage return directly followed by a line feed counts once. In the reverse order the two are
// separate breaks, which is why "d\n\re" becomes two line feeds between d and e.
TEST(MessageCodes, EachLineBreakFormIsOneBreak) {
  EXPECT_EQ(NormalizeLineBreaks(QStringLiteral("a\r\nb\rc\nd\n\re")),
            QStringLiteral("a\nb\nc\nd\n\ne"));
}

}  // namespace
