#pragma once
// MD5 digests (RFC 1321) as lower-case hexadecimal text.

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

using Md5Digest = std::array<std::uint8_t, 16>;

// The digest of the bytes.
Md5Digest Md5Of(QByteArrayView bytes);
// 32 lower-case hexadecimal digits of the digest.
QString Md5Hex(const Md5Digest& digest);
// output becomes the hexadecimal MD5 of the text's UTF-8 form.
void Md5HexUtf8(const QString& text, QString& output);
// Appends the hexadecimal MD5 of the file's bytes to output: 0 on success, -1 when the file
// cannot be opened or read (output unchanged).
int Md5HexOfFile(const QString& path, QString& output);
