#pragma once
// The stand-in of a message view's pop-up while the conversation window that draws them is
// not built: a plain strip showing its text over the view's parent, recording each call
// (CallRecorder.h). UI thread.

#include <QLabel>

#include "RichPopup.h"

class RecordingPopup final : public RichPopup {
 public:
  // name: what the pop-up is ("new-message strip"); parent: the widget it lies on.
  RecordingPopup(QString name, QWidget* parent);

  void SetValue(int value) override;
  void SetText(const QString& text) override;
  void ShowAt(const QRect& geometry) override;
  void Move(const QRect& geometry) override;
  void Hide() override;
  bool IsShown() const override { return m_shown; }
  void SetItemPosition(int position) override { m_itemPosition = position; }
  int ItemPosition() const override { return m_itemPosition; }
  void ShowButtons(bool addToEmoticons, bool draw) override;
  QSize Size() const override { return m_label.sizeHint(); }

  int Value() const { return m_value; }
  const QLabel& Label() const { return m_label; }

 private:
  void Record(const QString& what) const;

  QString m_name;
  QLabel m_label;
  int m_value = 0;
  bool m_shown = false;
  int m_itemPosition = -1;
};
