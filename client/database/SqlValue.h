#pragma once
// A value bound to a statement parameter: NULL, integer, real, text or blob.

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <variant>
#include <vector>

class SqlValue {
 public:
  SqlValue() : m_value(std::monostate{}) {}  // NULL
  template <std::integral T>
  SqlValue(T value) : m_value(static_cast<std::int64_t>(value)) {}       // NOLINT
  SqlValue(double value) : m_value(value) {}                             // NOLINT
  SqlValue(const QString& text) : m_value(text) {}                       // NOLINT
  SqlValue(const char16_t* text) : m_value(QString::fromUtf16(text)) {}  // NOLINT
  SqlValue(const QByteArray& blob) : m_value(blob) {}                    // NOLINT

  const std::variant<std::monostate, std::int64_t, double, QString, QByteArray>& value() const {
    return m_value;
  }

 private:
  std::variant<std::monostate, std::int64_t, double, QString, QByteArray> m_value;
};

using SqlParams = std::vector<SqlValue>;
