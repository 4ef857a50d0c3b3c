/*
 * Shows a pop-up as a plain label and reports to CallRecorder when a text is set, the strip is
 * shown or its buttons change; values, moves and hiding go unrecorded.
 */
#include "RecordingPopup.h"

#include "CallRecorder.h"

// The label is a member but also a child of parent, so this object must be destroyed before
// parent, which would otherwise delete the label itself.
RecordingPopup::RecordingPopup(QString name, QWidget* parent)
    : m_name(std::move(name)), m_label(parent) {
  m_label.setAutoFillBackground(true);
  m_label.setStyleSheet(QStringLiteral("background: #fff7e0; color: #333; padding-left: 8px;"));
  m_label.hide();
}

void RecordingPopup::Record(const QString& what) const {
  CallRecorder::Record(u"conversation window", QStringLiteral("%1 (%2)").arg(what, m_name));
}

void RecordingPopup::SetValue(int value) {
  m_value = value;
}

void RecordingPopup::SetText(const QString& text) {
  m_label.setText(text);
  Record(QStringLiteral("show the text \"%1\"").arg(text));
}

void RecordingPopup::ShowAt(const QRect& geometry) {
  m_label.setGeometry(geometry);
  m_label.raise();
  m_label.show();
  m_shown = true;
  Record(QStringLiteral("draw the pop-up at %1,%2 %3 x %4")
             .arg(geometry.x())
             .arg(geometry.y())
             .arg(geometry.width())
             .arg(geometry.height()));
}

void RecordingPopup::Move(const QRect& geometry) {
  m_label.setGeometry(geometry);
}

void RecordingPopup::Hide() {
  m_label.hide();
  m_shown = false;
}

void RecordingPopup::ShowButtons(bool addToEmoticons, bool draw) {
  QStringList buttons;
  if (addToEmoticons) buttons << QStringLiteral("点击添加到表情");
  buttons << QStringLiteral("点击另存为") << QStringLiteral("点击查看原图");
  if (draw) buttons << QStringLiteral("点击涂鸦");
  const QString text = buttons.join(QStringLiteral(" | "));
  // Compared with the label's text, so repeating the same offer neither resizes nor records again;
  // (false, true) offers save-as, view original and doodle.
  if (text == m_label.text()) return;
  m_label.setText(text);
  m_label.adjustSize();
  Record(QStringLiteral("offer the buttons %1").arg(text));
}
