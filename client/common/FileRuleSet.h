#pragma once
// The signed-in user's file-receive rules, kept in <data folder>/rules/<account>/Rules.ini:
// section [RULES] with Count (rules) and MaxNum (highest section number in use, -1 when
// none), and one section "r<n>" per rule with the keys id, sender, path and position.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "FileRule.h"

class FileRuleSet {
 public:
  // Creates the rules file when missing (from the program's template, with no rules), then
  // reads the rules and orders them by position.
  void Load();
  // Writes the rule into the first free section, last in the order, and keeps it. The rule's
  // section and position are set to what was written.
  bool AddRule(std::unique_ptr<FileRule> rule);
  // Replaces the rule's section by its four values; false for a rule without a section.
  bool UpdateRule(const FileRule& rule) const;
  // Deletes the rule's section, lowers Count and drops the rule from the list.
  bool RemoveRule(const FileRule& rule);
  // The first section number whose section has no sender, else MaxNum + 1 (then written as
  // the new MaxNum).
  bool FindFreeSlot(int& number) const;

  const QString& IniPath() const { return m_iniPath; }
  const std::vector<std::unique_ptr<FileRule>>& Rules() const { return m_rules; }

 private:
  bool WriteRuleSection(const FileRule& rule) const;

  QString m_iniPath;
  std::vector<std::unique_ptr<FileRule>> m_rules;
};

// Appends every non-empty piece of text between separators to list.
void SplitToStringList(const QString& text, QChar separator, QStringList& list);
