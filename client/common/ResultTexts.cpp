/*
 * Finds a code's text by a front-to-back search and logs it.
 */
#include "ResultTexts.h"

#include "Log.h"

const char16_t* FindResultText(std::span<const ResultText> table, std::uint32_t code,
                               const char16_t* fallback) {
  for (const ResultText& entry : table) {
    // The first match wins, and its null text is returned as it is, without turning to the
    // fallback.
    if (entry.code == code) return entry.text;
  }
  return fallback;
}

void LogResultText(const char* sourcePath, std::uint32_t line, std::span<const ResultText> table,
                   std::uint32_t code, const char16_t* fallback) {
  if (const char16_t* text = FindResultText(table, code, fallback))
    LogError(sourcePath, line, QStringView(text));
}
