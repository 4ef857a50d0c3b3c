#pragma once
// The texts that broadcasts, system messages and OA messages carry, read apart: the broadcast's
// recipients and body, the system header (target version, expiry, display value and header
// text, packed where a chat message keeps its font record), the program version it is compared
// with, which client type a system message is for, and the four parts of an OA message. Every
// length is checked against what arrived. Stateless.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// A broadcast's text: the recipients' ids, "\n", the body; without "\n" the ids are empty.
struct BroadcastText {
  QString ids;
  QString body;
};
BroadcastText SplitBroadcastText(const QString& text);

// The header of a system message: four big-endian 32-bit values, then the header text of the
// fourth value's length in UTF-8.
struct SystemHeader {
  std::uint32_t targetVersion = 0;  // 0: every version
  std::uint32_t expiry = 0;         // seconds since 1970; 0: never
  std::uint32_t displayValue = 0;   // how the bubble shows it
  QString text;
};
// Nothing when the header is shorter than its values or its text runs past the end.
std::optional<SystemHeader> ParseSystemHeader(std::span<const std::uint8_t> bytes);

// The version number of a version text ("a.b.c.d" gives a<<24 | b<<16 | c<<8 | d): the parts
// read right to left, each trimmed and decimal, the last as is and each earlier one 8 bits
// further left. Only the first 255 bytes count.
std::uint32_t ProgramVersionNumber(const QByteArray& versionText);

// Whether a system message is for this client: its target version (when not 0) equals the
// program's (nothing: the version file could not be read), it has not expired at now, and the
// second of its receiver ids, when there are two or more, is 0 or 1 (this client's types).
bool IsSystemMessageShown(const SystemHeader& header, std::optional<std::uint32_t> programVersion,
                          std::int64_t now, const QString& receiverIds);

// An OA message: mail address, OA system's name, subject and content, separated by U+0010
// (the content may hold more separators). Nothing for an empty text or fewer than three.
struct OaText {
  QString mailAddress;
  QString oaName;
  QString subject;
  QString content;
};
std::optional<OaText> SplitOaText(const QString& text);
