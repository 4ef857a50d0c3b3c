#pragma once
// Base64 with the standard alphabet.
//
// CBase64Coder keeps a data buffer and a text buffer: after Encode the data buffer holds the
// input and the text buffer the Base64 text (no line breaks); after Decode the text buffer
// holds the input without white space and the data buffer the decoded bytes. Both buffers
// are zero-filled, so the text is zero-terminated. Buffers grow in steps of 4096 bytes.
//
// Decoding keeps the program's own rules: every full group of four characters yields three
// bytes, padding included ("TQ==" gives 4D 00 00), a remaining group of one to three
// characters adds as many bytes as it has characters, and characters outside the alphabet
// are not rejected.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBase64Coder {
 public:
  CBase64Coder() = default;

  void EncodeText(const char* text);
  void Encode(const std::uint8_t* data, std::size_t count);
  void DecodeText(const char* text);
  void Decode(const std::uint8_t* text, std::size_t count);

  const std::uint8_t* DataBuffer() const { return m_data.data(); }
  const char* TextBuffer() const { return reinterpret_cast<const char*>(m_text.data()); }
  std::size_t DataLength() const { return m_dataLength; }
  std::size_t TextLength() const { return m_textLength; }

 private:
  // Makes the buffer hold at least size bytes, all zero, and sets its length to 0.
  void ReserveText(std::size_t size);
  void ReserveData(std::size_t size);
  // Copies text to decode into the text buffer, leaving out white space.
  void SetText(const std::uint8_t* text, std::size_t count);
  // Copies bytes to encode into the data buffer.
  void SetData(const std::uint8_t* data, std::size_t count);
  // Appends the four characters of three bytes (count 1 or 2 pads with '=').
  void EncodeGroup(const std::uint8_t* group, std::size_t count);
  // Appends the three bytes of four characters; returns how many of them differ from 0xFF.
  int DecodeGroup(const std::uint8_t sextets[4]);
  static void SplitSextets(const std::uint8_t bytes[3], std::uint8_t sextets[4]);
  static void JoinSextets(const std::uint8_t sextets[4], std::uint8_t bytes[3]);
  static bool IsWhitespace(std::uint8_t byte);

  static void Reserve(std::vector<std::uint8_t>& buffer, std::size_t size);

  std::vector<std::uint8_t> m_data;
  std::vector<std::uint8_t> m_text;
  std::size_t m_dataLength = 0;
  std::size_t m_textLength = 0;
};

// Base64 of the bytes with "\r\n" after every 76 characters of full groups (not after the
// last, partial group). Used for the HTTP proxy's Basic authorisation.
std::string Base64EncodeString(const std::uint8_t* data, std::size_t count);
