#pragma once
// A one-line rich edit that collects people: the user types part of a name, and a person
// picked from the matches becomes an entry ("name;") that stands in the text as one coloured
// run carrying the person's id. Typed text between the entries is the query; the entries still
// present give the ids, in order. The holder is told when the box gets or loses the focus and
// when its text changes (also when the program sets it). UI thread.

#include <QTextCharFormat>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <vector>

class CAutomatchRichEdit : public QTextEdit {
 public:
  explicit CAutomatchRichEdit(QWidget* parent = nullptr);

  // The normal and the hint character formats (9-point "Tahoma"; the hint in grey).
  void InitFormats();
  // The text typed at the caret between two entries (without the entries), trimmed.
  QString GetTypedText() const;
  // Replaces the text typed at the caret by an entry for the id; typing goes on after it.
  void InsertEntry(std::int32_t id, const QString& text);
  // The ids of the entries still present, in order.
  std::vector<std::int32_t> GetMatchedIds() const;
  // The whole text in the hint format, caret at the end.
  void ShowHint(const QString& hint);
  // The whole text, entries included.
  QString Text() const { return toPlainText(); }

  std::function<void()> onSetFocus;
  std::function<void()> onKillFocus;
  std::function<void()> onChange;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The entry id of the character at a position, 0 when it is typed text.
  std::int32_t EntryAt(int position) const;
  // The typed span around the caret: [first, last).
  std::pair<int, int> TypedSpan() const;

  QTextCharFormat m_normal;
  QTextCharFormat m_hint;
  QTextCharFormat m_entry;
};
