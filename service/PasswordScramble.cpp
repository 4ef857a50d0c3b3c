/*
 * Turns the transport text back into password bytes by running the client's steps in reverse: URL
 * decoding, Base64, URL decoding again, Latin-1 text to bytes, then the shift. A step that fails
 * yields nothing, and the later ones do not run.
 */
#include "PasswordScramble.h"

#include <openssl/evp.h>

#include "HttpServer.h"

namespace {

// Strict standard Base64 ("=" fill only at the end); nothing for another text.
std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the zero bytes it writes for padding, so they are cut off: "QQ=="
  // decodes to 3 bytes, less 2 for the fill, leaving "A".
  std::size_t fill = 0;
  while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=')
    ++fill;
  out.resize(static_cast<std::size_t>(length) - fill);
  return out;
}

// The UTF-8 form of Latin-1 text back to its bytes; nothing for a character above U+00FF.
std::optional<std::string> Latin1Bytes(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes.push_back(static_cast<char>(lead));
      continue;
    }
    // Only C2 and C3 lead U+0080 to U+00FF; C3 A9, for example, becomes 0xE9.
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(utf8[++i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    bytes.push_back(static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F)));
  }
  return bytes;
}

}  // namespace

std::optional<std::string> UnscramblePassword(std::string_view scrambled) {
  const auto base64 = DecodeBase64(HttpServer::Decode(scrambled, false));
  if (!base64) return std::nullopt;
  auto bytes = Latin1Bytes(HttpServer::Decode(*base64, false));
  if (!bytes) return std::nullopt;
  // The subtraction wraps modulo 256: 0x05 becomes 0xF8.
  for (char& byte : *bytes)
    byte = static_cast<char>(static_cast<unsigned char>(byte) - kPasswordShift);
  return bytes;
}
