// The client's parsers of received data as fuzz targets.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "AmrToWav.h"
#include "Base64Coder.h"
#include "ByteOrder.h"
#include "EmoticonFile.h"
#include "FeedPacketParsers.h"
#include "FuzzTarget.h"
#include "GifBlocks.h"
#include "GifFixture.h"
#include "HtmlTemplate.h"
#include "JpegCoder.h"
#include "JsonValue.h"
#include "LittleEndian.h"
#include "PacketBuilder.h"
#include "PeerDatagrams.h"
#include "PeerRendezvousLines.h"
#include "ProfileIni.h"
#include "QRcodeLoginThread.h"
#include "SignInPackets.h"

namespace {

// The length comes from strlen, so the closing NUL stays out of the seed and a text with a zero
// byte inside would be cut there.
FuzzBytes Text(const char* text) {
  return FuzzBytes(text, text + std::strlen(text));
}

// Parsers that read files get each input as a file of one scratch folder per process, in
// shared memory where there is one (a million small files cost minutes on a disk).
QString ScratchFile(const char* name) {
  // Made on the first call and removed with its files when the process ends. The X's are replaced
  // by a unique suffix, so processes running side by side don't overwrite each other's files.
  static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/pq-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/pq-fuzz-XXXXXX"));
  return QDir(folder.path()).filePath(QString::fromLatin1(name));
}

QString WriteScratch(const char* name, std::span<const std::uint8_t> input) {
  const QString path = ScratchFile(name);
  QFile file(path);
  // One name is one path, so each input overwrites the one before it. Without Truncate a shorter
  // input could keep the tail of a longer one.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(reinterpret_cast<const char*>(input.data()), static_cast<qint64>(input.size()));
  }
  // The file is closed as the function returns, so the bytes are written out before the caller's
  // parser opens the path.
  return path;
}

// Packets, parts and reassembly, TCP framing, SOCKS, the HTTP CONNECT answer, body fields.
std::vector<FuzzBytes> PacketSeeds() {
  std::vector<FuzzBytes> seeds;
  FuzzBytes body(2500);
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<std::uint8_t>(i * 7);
  for (const std::uint16_t command : {10, 17, 68, 74, 125, 209, 30010}) {
    const auto packet = BuildPacket(command, 5, 1001, std::span(body).first(300));
    seeds.emplace_back(packet.begin(), packet.end());
  }
  // Each part is a seed of its own, so the message can come together only across several inputs,
  // through the assembler that FeedPackets keeps.
  for (const auto& part : BuildParts(74, body, 40, 0x1234, 1001))
    seeds.emplace_back(part.begin(), part.end());
  seeds.push_back(Text("HTTP/1.1 200 Connection established\r\n\r\n"));
  seeds.push_back({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
  return seeds;
}

void FeedPackets(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // Static, so that parts of earlier inputs are still there when a later one arrives. What an
  // input does can therefore depend on the inputs fed before it.
  static CPartAssembler assembler;
  FeedPacketParsers(input.data(), input.size(), assembler, check);
}

// Route, version and login answers, the QR-code server's locator answer and its packets.
std::vector<FuzzBytes> SignInSeeds() {
  std::vector<FuzzBytes> seeds;
  // A 12-byte head, sixteen entries of 6 bytes and a 16-byte tail: 124 bytes, which is also the
  // value of the length field.
  FuzzBytes route(12 + 6 * 16 + 16, 0);
  StoreU16BE(route.data(), static_cast<std::uint16_t>(route.size()));
  StoreU16BE(route.data() + 2, 223);
  StoreU32BE(route.data() + 8, 16);
  for (std::uint32_t k = 0; k < 16; ++k) {
    StoreU32BE(route.data() + 12 + 6 * k, 0x7F000001u + k);
    StoreU16BE(route.data() + 16 + 6 * k, static_cast<std::uint16_t>(9000 + k));
  }
  // The tail starts at 12 + 96 = 108. Its first two words are set here and its last eight bytes
  // stay zero.
  StoreU32BE(route.data() + 12 + 6 * 16, 3);
  StoreU32BE(route.data() + 16 + 6 * 16, 2);
  seeds.push_back(route);
  // A bare 12-byte head whose length field is right but which has no entry behind it.
  seeds.push_back({0, 12, 0, 223, 0, 0, 0, 0, 0, 4, 0, 0});

  FuzzBytes version(16, 0);
  StoreU16BE(version.data() + 2, CMDG_VERSION_ANSWER);
  StoreU16BE(version.data() + 8, 2);
  StoreU16BE(version.data() + 12, 1);
  StoreU16BE(version.data() + 14, 2);
  for (const char* name : {"PC", "Phone"}) {
    const std::uint8_t head[] = {0, 3, 0, 7, 0, 0, 1, 0};
    version.insert(version.end(), head, head + sizeof head);
    version.insert(version.end(), name, name + std::strlen(name) + 1);
  }
  // Stored last because the names decide the size: 16 + (8 + 3) + (8 + 6) = 41 bytes.
  StoreU16BE(version.data(), static_cast<std::uint16_t>(version.size()));
  seeds.push_back(version);

  FuzzBytes login(kLoginReplySize, 0);
  StoreU16BE(login.data(), static_cast<std::uint16_t>(login.size()));
  StoreU16BE(login.data() + 2, CMDG_LOGIN_REPLY);
  std::memcpy(login.data() + 38, "305419896", 9);
  seeds.push_back(login);

  FuzzBytes locator(kQrLocatorAnswerSize, 0);
  PutU32(locator.data() + 8, 0x0100007Fu);
  // The port is written low byte first, so 0x90, 0x1F is 8080, unlike the big-endian fields of the
  // packets above.
  locator[48] = 0x90;
  locator[49] = 0x1F;
  seeds.push_back(locator);

  // The QR-code server's code, scan, confirmation and expiry packets.
  const std::uint8_t code[] = {0, 0, 0, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0};
  const auto codePacket = BuildPacket(CMDG_QR_CODE, 1, 77, code);
  seeds.emplace_back(codePacket.begin(), codePacket.end());
  // Four body bytes after the 12-byte head make 16, the smallest size at which FeedSignIn expects
  // a result.
  const auto scanned = BuildPacket(CMDG_QR_SCANNED, 2, 77, std::span(code).first(4));
  seeds.emplace_back(scanned.begin(), scanned.end());
  // The body is shorter by the packet's head, so the whole packet has kQrConfirmSize bytes. No
  // body byte is zero, so the zeros that FeedSignIn looks for must come from the reader and not
  // from the input.
  FuzzBytes confirmation(kQrConfirmSize - 12, 'a');
  const auto confirmed = BuildPacket(CMDG_QR_CONFIRMED, 3, 77, confirmation);
  seeds.emplace_back(confirmed.begin(), confirmed.end());
  // With an empty body the packet is its 12-byte head, which covers the case without a result.
  const auto expired = BuildPacket(CMDG_QR_EXPIRED, 4, 77, {});
  seeds.emplace_back(expired.begin(), expired.end());
  return seeds;
}

// One input goes through all the parsers, whatever it was a seed for. A refusal is a normal
// outcome, so the checks apply only to what a parser accepted.
void FeedSignIn(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const RouteReply route = ParseRouteReply(input.data(), input.size());
  if (route.kind == RouteReply::kAnswer) {
    check(route.answer.entries.size() >= kRouteMinEntries, "route answer has 14 entries");
    // The entry count comes from the received data, so it is held against the bytes that are
    // there: the seed's sixteen entries need 12 + 96 = 108 of its 124.
    check(12 + 6 * route.answer.entries.size() <= input.size(), "route entries inside input");
    ServerTable table;
    FillServerTable(route.answer, table);
  }
  // The smallest record has an empty name and takes nine bytes, which caps the count. The seed's
  // two records need at least 16 + 18 = 34 of its 41 bytes.
  if (const auto version = ParseVersionAnswer(input.data(), input.size())) {
    // A record is eight bytes and a name with its NUL.
    check(16 + 9 * version->records.size() <= input.size(), "version records inside input");
  }
  if (ParseLoginReply(input.data(), input.size())) {
    check(input.size() == kLoginReplySize, "login reply has its size");
  }
  if (ParseQrLocatorAnswer(input.data(), input.size())) {
    check(input.size() == kQrLocatorAnswerSize, "locator answer has its size");
  }
  if (const auto qr = ReadQrServerPacket(input.data(), input.size())) {
    check(input.size() >= 12 && LoadU16BE(input.data()) == input.size(),
          "QR packet has its length");
    check(qr->result.has_value() == (input.size() >= 16), "QR result read when it arrived");
    check(static_cast<std::size_t>(qr->code.size()) <= input.size(), "QR code inside input");
    if (!qr->confirmation.empty()) {
      check(qr->confirmation.size() == kQrConfirmSize && qr->confirmation[282] == 0 &&
                qr->confirmation.back() == 0,
            "QR confirmation's fields end inside the copy");
    }
  }
}

// JSON answers of web services: every node reached, decoded and written again.
std::vector<FuzzBytes> JsonSeeds() {
  return {Text(R"({"status":"OK","results":[{"formatted_address":"\u5317\u4eac","n":-1.5e3,)"
               R"("ok":true,"none":null,"a":[1,[2,{"b":"c\"d\\e\/f\n"}]]}]})"),
          Text("[1, 2.5, \"x\", {\"k\": [true, false]}]")};
}

// Goes depth first with one call per nesting level, so the stack it uses grows with the nesting of
// the input.
void WalkJson(JsonNodeRef& node, int depth, const FuzzCheck& check) {
  check(depth < 100000, "depth is bounded by the text");
  // The returned texts are dropped; the calls are there to run the decoding of names and strings
  // on hostile escapes.
  node.GetName();
  node.GetString();
  for (JsonNodeRef* child = node.ChildrenBegin(); child != node.ChildrenEnd(); ++child)
    WalkJson(*child, depth + 1, check);
}

void FeedJson(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // fromUtf8 turns malformed sequences into replacement characters, so the parser gets a
  // well-formed string even from random bytes.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(input.data()),
                                         static_cast<qsizetype>(input.size()));
  // Only std::invalid_argument counts as a refusal. An exception of another type leaves this
  // function and is not taken for a normal answer.
  try {
    JsonNodeRef root = JsonValue::FromText(text);
    WalkJson(root, 0, check);
    root.ToText();
  } catch (const std::invalid_argument&) {
    // A document without its outer brackets is refused, as documented.
  }
}

// HTML templates of the transcripts.
std::vector<FuzzBytes> HtmlSeeds() {
  // The section "inner" lies within "row", so the loader meets nesting. FeedHtmlTemplate leaves
  // @@time@@ and @@x@@ unset, which makes Render deal with fields that have no value.
  return {
      Text("<html><body>@@title@@<!--@@section:row@@--><p>@@name@@ @@time@@</p>"
           "<!--@@section:inner@@-->@@x@@<!--@@end:inner@@--><!--@@end:row@@--></body></html>")};
}

void FeedHtmlTemplate(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  HtmlTemplate page;
  const int result = page.Load(WriteScratch("page.html", input));
  check(result == 0 || result == -3 || result == -5, "template loads or is refused");
  // A refused template must not leave a half-loaded page behind, so Render is asked for an empty
  // result before the input ends.
  if (result != 0) {
    check(page.Render().isEmpty(), "a refused template is empty");
    return;
  }
  page.SetField("title", "T");
  // Mutated input may have lost the section, and then only the page around it is rendered. Inside
  // it the order matters: set the field, append the filled copy, then leave.
  if (page.EnterSection("row")) {
    page.SetField("name", "N");
    page.AppendSection();
    page.LeaveSection();
  }
  page.Render();
}

// Voice clips in the AMR storage format.
std::vector<FuzzBytes> AmrSeeds() {
  FuzzBytes clip = Text("#!AMR\n");
  // Frames of the 12.2 kbit/s mode (header 0x3C, 31 bytes of speech bits), a no-data frame
  // and a comfort-noise frame.
  for (int frame = 0; frame < 4; ++frame) {
    clip.push_back(0x3C);
    for (int i = 0; i < 31; ++i)
      clip.push_back(static_cast<std::uint8_t>(frame * 31 + i));
  }
  // 0x7C stands alone and 0x44 is followed by five bytes, so the clip has 6 + 4 * 32 + 1 + 6 = 141
  // bytes and six frames.
  clip.push_back(0x7C);
  clip.push_back(0x44);
  clip.insert(clip.end(), 5, 0x55);
  return {clip};
}

void FeedAmr(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // Both paths are kept in named arrays because AmrFileToWav gets bare pointers into them.
  const QByteArray amr = WriteScratch("clip.amr", input).toUtf8();
  const QByteArray wav = ScratchFile("clip.wav").toUtf8();
  // Without this a WAV left by an earlier input could be measured by the size check below.
  QFile::remove(QString::fromUtf8(wav));
  const int frames = AmrFileToWav(wav.constData(), amr.constData());
  check(frames >= 0, "frame count");
  // A frame takes at least its header byte, so a higher count would mean frames made from nothing.
  check(static_cast<std::size_t>(frames) <= input.size(), "at most a frame per byte");
  if (frames > 0) {
    constexpr qint64 kWavHeaderSize = 48;
    // 160 samples of two bytes are 320 bytes per frame, so six frames give 48 + 1920 = 1968. The
    // count is widened to 64 bits before it is multiplied.
    check(QFileInfo(QString::fromUtf8(wav)).size() == kWavHeaderSize + 320 * qint64{frames},
          "WAV holds 160 samples per frame");
  }
}

// Screen pictures in JPEG.
JpegCoder& Jpeg() {
  // Seeds and inputs share one coder, loaded on first use. As long as it is not loaded, each call
  // tries again.
  static JpegCoder coder;
  if (!coder.IsLoaded()) coder.Load();
  return coder;
}

std::vector<FuzzBytes> JpegSeeds() {
  std::vector<FuzzBytes> seeds;
  // JPEG codes blocks of 8 by 8 pixels: size 8 fills one block exactly, while 21 leaves partly
  // filled blocks at the right and bottom edges.
  for (const int size : {8, 21}) {
    std::vector<unsigned char> bits(JpegCoder::RowBytes(size) * size);
    for (std::size_t i = 0; i < bits.size(); ++i)
      bits[i] = static_cast<unsigned char>(i * 13);
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (Jpeg().Compress(&jpeg, &jpegSize, bits.data(), size, size, 75)) {
      seeds.emplace_back(jpeg, jpeg + jpegSize);
    }
    // The caller owns the buffer that Compress hands back. The seed already has its own copy, and
    // freeing a null pointer after a failure does nothing.
    std::free(jpeg);
  }
  return seeds;
}

void FeedJpeg(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  constexpr std::size_t kBufferSize = 64 * 1024;
  // Kept between inputs to spare an allocation each time, so it still holds older pixels; only the
  // dimensions are checked, not the contents.
  static std::vector<unsigned char> bits(kBufferSize);
  int width = 0;
  int height = 0;
  if (Jpeg().Decompress(input.data(), bits.data(), input.size(), bits.size(), &width, &height)) {
    // The size is worked out again from the reported dimensions. Both are tested for being
    // positive first, since a negative height would turn into a huge unsigned number.
    check(width > 0 && height > 0 &&
              JpegCoder::RowBytes(width) * static_cast<std::size_t>(height) <= kBufferSize,
          "decoded picture fits the buffer");
  }
}

// Base64 texts.
std::vector<FuzzBytes> Base64Seeds() {
  // The second text has groups with two, one and no padding signs, parted by whitespace; the third
  // is made of the two characters that are neither letters nor digits.
  return {Text("TWFuIGlzIGRpc3Rpbmd1aXNoZWQ="), Text("TQ==\r\n TWE=\tTWFu"), Text("////++++")};
}

void FeedBase64(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  CBase64Coder coder;
  coder.Decode(input.data(), input.size());
  // Four characters give three bytes, and the added 3 allows for an unfinished last group. The
  // first seed has 28 characters, so its limit is 24 bytes.
  check(coder.DataLength() <= (input.size() / 4) * 3 + 3, "decoded length bounded by the text");
  check(coder.TextLength() <= input.size(), "kept text bounded by the input");
  // DecodeText gets a pointer without a length, and the raw input has no closing NUL; the string
  // copy supplies one. The coder is used a second time here, after Decode.
  const std::string text(input.begin(), input.end());
  coder.DecodeText(text.c_str());
}

// Settings files in UTF-8 and in UTF-16 with a byte-order mark.
std::vector<FuzzBytes> IniSeeds() {
  const char* text =
      "[kiv]\r\nHost=127.0.0.1\r\nPort=0x1F90\r\n; note\r\n[Empty]\r\n[QRCode]\nkey = v=w\n";
  FuzzBytes utf16 = {0xFF, 0xFE};
  for (const char* c = text; *c != 0; ++c) {
    // Adding a zero high byte is right UTF-16 only for ASCII, so the text above has to stay ASCII:
    // 'k' becomes 6B 00.
    utf16.push_back(static_cast<std::uint8_t>(*c));
    utf16.push_back(0);
  }
  return {Text(text), utf16};
}

void FeedIni(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const QString path = WriteScratch("settings.ini", input);
  const QStringList sections = ProfileIni::SectionNames(path);
  check(static_cast<std::size_t>(sections.size()) <= input.size(), "sections bounded by the file");
  // Sections and keys are looked up by the names the file itself yields, so the lookups run on
  // mutated names too. Each value is read both as text and as a number, whatever it holds.
  for (const QString& section : sections) {
    for (const QString& key : ProfileIni::KeyNames(path, section)) {
      ProfileIni::GetString(path, section, key);
      ProfileIni::GetInt(path, section, key, 0);
    }
    ProfileIni::SectionEntries(path, section);
  }
}

// Emoticon files: a bounded set whose names and codes survive a rewrite.
std::vector<FuzzBytes> EmoticonSeeds() {
  // The first set has a quoted name with a trailing space, which a rewrite must keep, and a file
  // name that tries to leave the folder. The second claims 2147483647 entries but has just number
  // 9, which is beyond the limit of 8.
  return {Text("[General]\r\nCount=2\r\n[Emoticons]\r\nEmoticon1=e01.png\r\nMeaning1=\"a \"\r\n"
               "Substitute1=\"[/:a]\"\r\nEmoticon2=../x.gif\r\nSubstitute2=/b\r\n"),
          Text("[general]\ncount=0x7fffffff\n[emoticons]\nemoticon9=z\n")};
}

void FeedEmoticons(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  constexpr int kLimit = 8;
  const QString path = WriteScratch("emoticon.ini", input);
  const std::vector<EmoticonEntry> entries = EmoticonFile::Read(path, kLimit);
  check(entries.size() <= static_cast<std::size_t>(kLimit), "count bounded by the limit");
  for (const EmoticonEntry& entry : entries) {
    check(!entry.file.contains(u'/') && !entry.file.contains(u'\\'), "names stay in the folder");
    check(entry.name.size() <= 255 && entry.code.size() <= 255, "values cut to the buffer");
  }
  const QString copy = ScratchFile("emoticon-copy.ini");
  // Removed first so that the entries read back can come only from this rewrite and not from the
  // copy of an earlier input.
  QFile::remove(copy);
  if (!EmoticonFile::Rewrite(copy, entries)) return;
  // Read with the same limit as before, otherwise the two counts could not be compared.
  const std::vector<EmoticonEntry> again = EmoticonFile::Read(copy, kLimit);
  check(again.size() == entries.size(), "a rewrite keeps the count");
  // Bounded by both sizes, so the comparison stays in range even when the counts differ.
  for (std::size_t i = 0; i < again.size() && i < entries.size(); ++i) {
    check(again[i].name == entries[i].name && again[i].code == entries[i].code,
          "names and codes survive a rewrite");
  }
}

// GIF files as the picture control walks them: animated, still, with comments and without
// delays.
std::vector<FuzzBytes> GifSeeds() {
  const std::vector<QColor> colours = {Qt::white, Qt::red, Qt::green, Qt::blue};
  std::vector<FuzzBytes> seeds;
  // The three pictures differ in size and frames; the width of 300 does not fit in one byte, so
  // both bytes of the 16-bit field are used.
  for (const GifFixture& gif :
       {MakeGif(QSize(8, 6), colours,
                {{QRect(0, 0, 8, 6), 1, 0, 1},
                 {QRect(2, 1, 4, 3), 2, 3, 2, true},
                 {QRect(1, 2, 5, 4), 3, 50, 3}}),
        MakeGif(QSize(4, 4), colours, {{QRect(0, 0, 4, 4), 2}}, false),
        MakeGif(QSize(300, 2), colours, {{QRect(0, 0, 300, 2), 1, 7}, {QRect(0, 0, 2, 2), 0}})}) {
    seeds.emplace_back(gif.bytes.begin(), gif.bytes.end());
  }
  return seeds;
}

void FeedGif(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // Tries the first 64 offsets, or fewer in a short input, whether or not a block starts there.
  // That is why -1 is an accepted answer, while a zero length is not: a walk would stand still on
  // it.
  for (std::size_t offset = 0; offset < std::min<std::size_t>(input.size(), 64); ++offset) {
    const std::int64_t length = GetGifBlockLength(input, offset);
    check(length == -1 ||
              (length >= 1 && static_cast<std::uint64_t>(length) <= input.size() - offset),
          "a block length fits in what is left");
  }
  // Counting and cutting are separate calls over the same bytes, so a difference shows that they
  // disagree about where frames begin or end.
  const int count = CountGifFrames(input);
  const std::vector<GifFrameCut> frames = CutGifFrames(input);
  check(frames.size() == static_cast<std::size_t>(count), "as many frames cut as counted");
  GifScreen screen;
  if (!ReadGifScreen(input, screen)) {
    check(frames.empty(), "no frame without a logical screen");
    return;
  }
  // The first block may be said to start past the end of a truncated file, and span::first must
  // not be asked for more than there is.
  const auto header = input.first(std::min(screen.firstBlock(), input.size()));
  for (const GifFrameCut& frame : frames) {
    const GifBytes cut(reinterpret_cast<const std::uint8_t*>(frame.gif.constData()),
                       static_cast<std::size_t>(frame.gif.size()));
    // The extra byte is for the trailer, which a cut frame has to end with even when the file
    // itself lacks one.
    check(cut.size() <= input.size() + 1, "a cut frame is no longer than the file");
    check(std::equal(header.begin(), header.end(), cut.begin()), "a cut frame keeps the header");
    check(cut.back() == 0x3B, "a cut frame ends with a trailer");
    // The cut goes back through the counter, which shows that it can be read as a GIF of its own.
    check(CountGifFrames(cut) == 1, "a cut frame holds one frame");
    check(frame.delay >= -1 && frame.delay <= 0xFFFF, "the delay is a 16-bit value or none");
    check(frame.disposal >= 0 && frame.disposal <= 7, "the disposal is 3 bits");
  }
}

}  // namespace

// The datagrams of a peer transfer: registrations, address answers, relay requests and every
// message between the peers.
std::vector<FuzzBytes> PeerSeeds() {
  // The builders return arrays of different sizes; the generic lambda turns them all into
  // FuzzBytes.
  const auto bytes = [](auto array) { return FuzzBytes(array.begin(), array.end()); };
  PeerRegistration registration{1, 2, 3, {0x7f000001, 0x0a000002}, 4000};
  PeerAddresses addresses{1, {0x7f000001}, 4000, 0x7f000001, 4001};
  PeerRelayRequest relay{1, 2, 3, 5000, "alice@demo.pelquardo", "0123456789abcdef0123456789abcdef"};
  // BuildPeerDataPart writes into the caller's buffer, so it is sized beforehand: a 16-byte head
  // and seven bytes of data, 23 in all.
  FuzzBytes part(16 + 7);
  const std::uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
  BuildPeerDataPart(9, data, part.data());
  return {
      bytes(BuildPeerRegistration(registration)), bytes(BuildPeerAddresses(addresses)),
      bytes(BuildPeerRelayRequest(relay)),        bytes(BuildPeerNotice(kPeerProbe)),
      bytes(BuildPeerAck(kPeerDataAck, 9)),       part,
      *BuildPeerFolderEntry(1, "a\\b"),           *BuildPeerFolderFile(2, "a\\b\\c.txt", 1u << 20)};
}

void FeedPeer(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (const auto message = ReadPeerMessage(input)) {
    // The big-endian length field must match the whole datagram, so neither a cut one nor one with
    // bytes added may be accepted.
    check(input.size() >= 12 && LoadU16BE(input.data()) == input.size(), "length field");
    if (message->command == kPeerData) {
      // Data is what follows the 16-byte head: 7 bytes in the 23-byte seed, and 1400 in the
      // largest datagram, which has 1416.
      check(message->data.size() + 16 == input.size() && message->data.size() <= 1400,
            "data within the datagram");
    }
    check(message->path.size() < 1032, "path within its field");
  }
  if (const auto registration = ReadPeerRegistration(input)) {
    const auto written = BuildPeerRegistration(*registration);
    // Compares bytes 12 to 105. The 12-byte head and whatever follows byte 105 are left out of the
    // comparison.
    check(std::ranges::equal(std::span(written).subspan(12, 94), input.subspan(12, 94)),
          "registration read back");
  }
  if (const auto addresses = ReadPeerAddresses(input)) check(input.size() >= 116, "addresses size");
  if (const auto relay = ReadPeerRelayRequest(input)) {
    check(relay->account.size() < 260 && relay->digest.size() < 36, "relay texts within fields");
  }
}

namespace {

// The lines of the TCP rendezvous: the client's line as the stand-in reads it, and the
// service's reply as the client reads it.
std::vector<FuzzBytes> RendezvousSeeds() {
  const auto bytes = [](const std::string& text) { return FuzzBytes(text.begin(), text.end()); };
  PeerRegistration registration{1001, 1002, 77, {0x7f000001, 0xc0a80102}, 4000};
  // The third line is written by hand with eight tokens, the fewest that FeedRendezvous accepts in
  // a reply. 16777343 is 0x0100007F and 2130706433 is 0x7F000001, the same address in the two byte
  // orders.
  return {bytes(BuildConnectFileIpLine(registration)),
          bytes(BuildRendezvousReply(77, 1002, registration, 0x7f000001, 4001)),
          bytes("9 9 9 9 16777343 4000 2130706433 0\r\n"), bytes(std::string(kRendezvousGreeting))};
}

void FeedRendezvous(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  if (const auto registration = ReadConnectFileIpLine(text)) {
    // Reads, writes and reads again, then compares values and not texts, since a line that was
    // accepted need not be spelled the way the builder writes it.
    const auto again = ReadConnectFileIpLine(BuildConnectFileIpLine(*registration));
    check(again && again->lan == registration->lan && again->lanPort == registration->lanPort &&
              again->ownId == registration->ownId && again->peerId == registration->peerId &&
              again->transferId == registration->transferId,
          "a registration line read back");
  }
  if (const auto addresses = ReadRendezvousReply(text)) {
    check(addresses->relayFlag == 1, "the relay flag of the TCP way");
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A token starts at a non-space that is first in the text or follows a space. Only spaces
      // separate, so a closing "\r\n" counts as part of the last token.
      if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++tokens;
    }
    check(tokens >= 8, "a reply read has eight tokens or more");
    // Seven tokens are not LAN addresses, so eight tokens allow one address and the check starts
    // at index 1; ten allow three. The min keeps the unsigned subtraction from wrapping below
    // seven tokens.
    for (std::size_t i = tokens - std::min<std::size_t>(tokens, 7); i < addresses->lan.size(); ++i)
      check(addresses->lan[i] == 0, "no more LAN addresses than the reply carries");
  }
}

}  // namespace

const std::vector<FuzzTarget>& ClientFuzzTargets() {
  // Built on the first call and kept until the process ends, so pointers to its elements, as
  // AllFuzzTargets collects them, stay valid. A row gives the name, the function that makes the
  // seeds and the one that takes an input.
  static const std::vector<FuzzTarget> targets = {
      {"Packets", PacketSeeds, FeedPackets},
      {"SignInAnswers", SignInSeeds, FeedSignIn},
      {"Json", JsonSeeds, FeedJson},
      {"HtmlTemplate", HtmlSeeds, FeedHtmlTemplate},
      {"Amr", AmrSeeds, FeedAmr},
      {"Jpeg", JpegSeeds, FeedJpeg},
      {"Base64", Base64Seeds, FeedBase64},
      {"SettingsFile", IniSeeds, FeedIni},
      {"EmoticonFile", EmoticonSeeds, FeedEmoticons},
      {"GifBlocks", GifSeeds, FeedGif},
      {"PeerDatagrams", PeerSeeds, FeedPeer},
      {"RendezvousLines", RendezvousSeeds, FeedRendezvous},
  };
  return targets;
}
