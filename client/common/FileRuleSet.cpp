/*
 * Keeps one account's rules in an ini file and in a list in memory. Load has to run first, because
 * it sets the path that the other methods read and write. A rule is tied to its place in the file
 * by its section name, not by its index in the list, which is sorted by position. Removing a rule
 * leaves a gap in the section numbers, and a later add fills it.
 */
#include "FileRuleSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "SessionPaths.h"

namespace {

const QString kRules = QStringLiteral("RULES");
constexpr int kValueBufferSize = 2048;

QString SectionName(int number) {
  return QStringLiteral("r%1").arg(number);
}

// A position read as an unsigned decimal (leading digits; none gives 0); an empty position
// has none and sorts last.
std::optional<std::uint32_t> PositionValue(const QString& position) {
  if (position.isEmpty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const QChar c : position.trimmed()) {
    if (!c.isDigit() || c.unicode() > u'9') break;
    // Clamping at each digit keeps value * 10 + 9 within 64 bits however long the text is:
    // "4294967296" gives 4294967295. "12abc" gives 12 and "-3" gives 0.
    value = std::min<std::uint64_t>(value * 10 + (c.unicode() - u'0'), UINT32_MAX);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void FileRuleSet::Load() {
  const QString folder = AppPaths::DataPath(QStringLiteral("rules/") + SessionPaths::Account());
  m_iniPath = folder + QStringLiteral("/Rules.ini");
  m_rules.clear();
  if (!QFileInfo::exists(m_iniPath)) {
    AppPaths::MakePrivateFolder(folder);
    if (QFile::copy(AppPaths::ProgramPath(QStringLiteral("kivtpl/Rules.ini")), m_iniPath))
      QFile::setPermissions(m_iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Resets the copied template's counters: with MaxNum -1 the loop below does not run, so
    // sections that came with the template are not read as rules.
    ProfileIni::WriteSection(m_iniPath, kRules,
                             {{QStringLiteral("Count"), QStringLiteral("0")},
                              {QStringLiteral("MaxNum"), QStringLiteral("-1")}});
  }
  const int count = ProfileIni::GetInt(m_iniPath, kRules, QStringLiteral("Count"), 0);
  const int maxNum = ProfileIni::GetInt(m_iniPath, kRules, QStringLiteral("MaxNum"), 0);
  for (int i = 0; i <= maxNum; ++i) {
    // Count ends the scan early only when it is 1 or more. With Count 0 every number up to MaxNum
    // is tried.
    if (count >= 1 && static_cast<int>(m_rules.size()) >= count) break;
    const QString section = SectionName(i);
    const auto read = [&](const char* key, const QString& def = {}) {
      return ProfileIni::GetString(m_iniPath, section, QLatin1String(key), def, kValueBufferSize);
    };
    auto rule = std::make_unique<FileRule>();
    rule->id = read("id");
    rule->sender = read("sender");
    // A gap left by a removed rule ends here and does not add to the number compared with Count.
    // With Count 2 and r0 deleted, r1 and r2 are still read.
    if (rule->id.isEmpty() || rule->sender.isEmpty()) continue;
    rule->path = read("path");
    rule->position = read("position", QStringLiteral("0"));
    rule->section = section;
    m_rules.push_back(std::move(rule));
  }
  std::sort(m_rules.begin(), m_rules.end(), [](const auto& a, const auto& b) {
    const auto left = PositionValue(a->position);
    const auto right = PositionValue(b->position);
    // Two empty positions compare as equal, which std::sort needs for a strict ordering.
    if (!right) return left.has_value();
    return left && *left < *right;
  });
}

// MaxNum is raised before the section itself is written. With MaxNum 2 and no sender in r1, number
// becomes 1 and MaxNum stays; with r0 to r2 in use, number and MaxNum become 3.
bool FileRuleSet::FindFreeSlot(int& number) const {
  const int maxNum = ProfileIni::GetInt(m_iniPath, kRules, QStringLiteral("MaxNum"), -1);
  number = maxNum + 1;
  for (int i = 0; i <= maxNum; ++i) {
    if (ProfileIni::GetString(m_iniPath, SectionName(i), QStringLiteral("sender")).isEmpty()) {
      number = i;
      return true;
    }
  }
  return ProfileIni::WriteString(m_iniPath, kRules, QStringLiteral("MaxNum"),
                                 QString::number(number));
}

bool FileRuleSet::WriteRuleSection(const FileRule& rule) const {
  return ProfileIni::WriteSection(m_iniPath, rule.section,
                                  {{QStringLiteral("id"), rule.id},
                                   {QStringLiteral("sender"), rule.sender},
                                   {QStringLiteral("path"), rule.path},
                                   {QStringLiteral("position"), rule.position}});
}

// Takes ownership in every case, so on failure the rule is destroyed and the caller no longer has
// it.
bool FileRuleSet::AddRule(std::unique_ptr<FileRule> rule) {
  int number = 0;
  if (!rule || !FindFreeSlot(number)) return false;
  rule->section = SectionName(number);
  rule->position = QString::number(m_rules.size());
  if (!WriteRuleSection(*rule)) return false;
  m_rules.push_back(std::move(rule));
  if (ProfileIni::WriteString(m_iniPath, kRules, QStringLiteral("Count"),
                              QString::number(m_rules.size()))) {
    return true;
  }
  m_rules.pop_back();  // its section stays in the file
  return false;
}

// Writes to the file only: the list is neither changed nor sorted again, so a new position affects
// the order at the next Load.
bool FileRuleSet::UpdateRule(const FileRule& rule) const {
  return !rule.section.isEmpty() && WriteRuleSection(rule);
}

bool FileRuleSet::RemoveRule(const FileRule& rule) {
  const QString section = rule.section;  // rule may be one of ours and go away below
  if (!ProfileIni::DeleteSection(m_iniPath, section)) return false;
  // Matching by section name lets the caller pass a copy of the rule. A rule that is not in the
  // list has its section deleted, but Count stays as it is.
  const auto found = std::find_if(m_rules.begin(), m_rules.end(),
                                  [&](const auto& kept) { return kept->section == section; });
  if (found == m_rules.end()) return true;
  if (!ProfileIni::WriteString(m_iniPath, kRules, QStringLiteral("Count"),
                               QString::number(m_rules.size() - 1))) {
    return false;
  }
  // If rule refers to an entry of the list, the reference is dead after this line.
  m_rules.erase(found);
  return true;
}

void SplitToStringList(const QString& text, QChar separator, QStringList& list) {
  list += text.split(separator, Qt::SkipEmptyParts);
}
