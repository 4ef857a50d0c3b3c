/*
 * Pure functions that turn search state into what the find dialog draws: page counts, button
 * states, coloured text runs and the status line. They keep no state apart from the constant table
 * of faces, which FindStatusLineFor also reads, so they can be called in any order.
 */
#include "Search2Rules.h"

#include <algorithm>

#include "ContactInfo.h"

// The position in the array is the kind, so the order of the entries must not change.
const std::array<FindKindFace, 3>& FindKindFaces() {
  static const std::array<FindKindFace, 3> faces = {{
      {5, QStringLiteral("联系人"), QStringLiteral("请输入联系人姓名/帐号"),
       QStringLiteral("没有找到符合搜索条件的联系人！"), QString(), 201, 176},
      {7, QStringLiteral("部门"), QStringLiteral("请输入部门名称"),
       QStringLiteral("没有找到符合搜索条件的部门或者部门内部无任何成员！"), QString(), 141, 116},
      {13, QStringLiteral("群"), QStringLiteral("请输入完整的群名称或群ID"),
       QStringLiteral("没有找到符合搜索条件的群！"), QStringLiteral("正在努力搜索，请耐心等待..."),
       213, 188},
  }};
  return faces;
}

std::array<bool, 6> FindCellVisibleParts(bool group) {
  if (group) return {true, true, true, false, false, true};
  return {true, true, true, true, true, false};
}

// The search runs on lower-case copies while the runs are cut from the original, so the spelling
// is kept: "abcABd" with keyword "ab" gives "ab", "c", "AB", "d", the first and third highlighted.
std::vector<FindTextRun> HighlightRuns(const QString& text, const QString& keyword, bool grey) {
  const COLORREF plain = grey ? kSecondaryTextColor : kFindBlackColor;
  std::vector<FindTextRun> runs;
  // An empty keyword has to leave here: indexOf would find it at every position, and the loop
  // below would never advance.
  if (keyword.isEmpty()) {
    if (!text.isEmpty()) runs.push_back({text, plain, 1});
    return runs;
  }
  const QString lowerText = text.toLower();
  const QString lowerKeyword = keyword.toLower();
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = lowerText.indexOf(lowerKeyword, from);
    if (at < 0) break;
    if (at > from) runs.push_back({text.mid(from, at - from), plain, 1});
    runs.push_back({text.mid(at, keyword.size()), kFindKeywordColor, 2});
    from = at + keyword.size();
  }
  if (from < text.size()) runs.push_back({text.mid(from), plain, 1});
  return runs;
}

// Rounds up: 9 results give 17 / 9 = 1 page, 10 give 18 / 9 = 2. No results give 0, raised to 1 so
// that page 0 exists.
int FindPageCount(std::size_t results) {
  return std::max<int>(1, static_cast<int>((results + kFindCellsPerPage - 1) / kFindCellsPerPage));
}

FindPageButtons FindPageButtonStates(int page, int pages) {
  return {pages > 1 && page > 0, pages > 1 && page < pages - 1};
}

std::vector<FindTextRun> FindPageTextRuns(int page, int pages) {
  return {{QStringLiteral("当前第 "), kFindBlackColor, 1},
          {QStringLiteral("%1/%2").arg(page + 1).arg(pages), kFindBlackColor, 2},
          {QStringLiteral(" 页"), kFindBlackColor, 1}};
}

std::vector<FindTextRun> FindCaptionRuns(const QString& keyword) {
  return {{QStringLiteral("查找："), kFindBlackColor, 1}, {keyword, kFindKeywordColor, 2}};
}

FindStatusLine FindStatusLineFor(int kind, bool haveResults, const QString& kindKeyword,
                                 int waitSeconds) {
  if (haveResults || kindKeyword.isEmpty() || kind < 0 || kind > 2) return {};
  const FindKindFace& face = FindKindFaces()[static_cast<std::size_t>(kind)];
  // Needs both a kind with a waiting text and time left; at 0 (run out) or -1 (answered) the
  // no-result text is taken.
  const bool waiting = !face.waiting.isEmpty() && waitSeconds >= 1;
  return {true, waiting ? face.waiting : face.noResult, face.statusX, face.hintX, waiting};
}

QString FindSecondLine(const ContactInfo& contact, bool mailAddressAccount,
                       const QString& keyword) {
  if (mailAddressAccount) return contact.m_strAccount;
  const QString* const choices[] = {&contact.Details().m_strBoundEmail,
                                    &contact.Details().m_strBoundMobile,
                                    &contact.Details().m_strLoginName};
  // The empty keyword is excluded because every string contains it, which would return the mail
  // even when that is empty.
  for (const QString* choice : choices)
    if (!keyword.isEmpty() && choice->contains(keyword, Qt::CaseSensitive)) return *choice;
  for (const QString* choice : choices)
    if (!choice->isEmpty()) return *choice;
  return {};
}
