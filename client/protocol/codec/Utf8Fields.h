#pragma once
// Text fields of request bodies: UTF-8 cut to a field without splitting a character, and byte
// arrays as spans.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// The UTF-8 form of text cut to at most maxBytes without splitting a character.
QByteArray Utf8Within(const QString& text, std::size_t maxBytes);
// The bytes cut or zero-filled to width.
QByteArray Fitted(QByteArray bytes, std::size_t width);
std::span<const std::uint8_t> AsBytes(const QByteArray& bytes);
