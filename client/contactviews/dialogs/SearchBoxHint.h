#pragma once
// The grey hint of a search box, held as the box's own text: the box shows the hint in grey
// until it takes the focus, which empties it for typing in black; losing the focus with
// nothing but white space typed puts the hint back. While the hint shows the box is not
// typed in (IsTyping false), so a search on its text changes runs only for the user's text.
// UI thread.

#include <QColor>
#include <QObject>
#include <QString>

class QLineEdit;

class SearchBoxHint : public QObject {
 public:
  // Puts the hint into the box; the box outlives this object.
  SearchBoxHint(QLineEdit& box, QString hint);

  bool IsTyping() const { return m_bTyping; }
  const QString& Hint() const { return m_strHint; }

  // The focus came: the hint goes and the box takes what is typed.
  void OnSetFocus();
  // The focus left: an empty box shows the hint again.
  void OnKillFocus();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowColours();

  QLineEdit& m_box;
  QString m_strHint;
  bool m_bTyping = false;
};
