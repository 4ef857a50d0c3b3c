#pragma once
// The log texts of the failure codes of one answer, as a table per answer:
//
//   constexpr ResultText kRenameFailures[] = {{2, u"修改分组失败，执行失败"},
//                                             {3, u"修改分组失败，分组名不存在"}};
//   LogResultText(__FILE__, __LINE__, kRenameFailures, code, u"数据错误！");
//
// The texts are written as they stand (an error entry at the caller's place); a code listed
// with a null text is written not at all (a success among failures).

#include <cstdint>
#include <span>

struct ResultText {
  std::uint32_t code;
  const char16_t* text;
};

// The text of the code in the table; the fallback (null: none) for a code it does not list.
const char16_t* FindResultText(std::span<const ResultText> table, std::uint32_t code,
                               const char16_t* fallback = nullptr);
// Writes the text FindResultText gives as an error entry; nothing when there is none.
void LogResultText(const char* sourcePath, std::uint32_t line, std::span<const ResultText> table,
                   std::uint32_t code, const char16_t* fallback = nullptr);
