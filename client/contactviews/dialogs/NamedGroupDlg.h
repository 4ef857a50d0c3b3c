#pragma once
// The name entry dialog: one short text for a new or renamed contact group, friend group or
// address-book group, a voice-meeting password or a remark name. The mode sets the title,
// the label, the length limit and whether the name must differ from the sibling groups
// (NameEntryModes.h). Modal; ends with 1 and the trimmed text, or 2 ("取消", the close
// button, Escape). Its refusals (signed out, a taken name) are asked through PanePrompts.

#include <QString>

#include <cstdint>
#include <functional>

#include "ExControl.h"
#include "ExDialog.h"
#include "NameEntryModes.h"

class CExEdit;
class QImage;

class CNamedGroupDlg : public CExDialog {
 public:
  enum Element { kOk = 1, kCancel = 2, kClose = 3, kTitle = 4, kLabel = 5 };
  static constexpr int kWidth = 340;
  static constexpr int kHeight = 185;

  // What the dialog asks before it ends with 1: whether the user is signed in, and whether
  // a name is free (name, new flag, id, mode). The defaults read the own presence and the
  // panes (IsGroupNameUnique).
  struct Checks {
    std::function<bool()> signedIn;
    std::function<bool(const QString&, bool, std::int32_t, int)> isUnique;
  };

  CNamedGroupDlg(const QString& text, QWidget* parent, bool isNew, std::int32_t id, int mode);
  ~CNamedGroupDlg() override;

  void SetChecks(Checks checks) { m_checks = std::move(checks); }
  // The text: the initial one, after IDOK the trimmed entry.
  const QString& Text() const { return m_text; }
  CExEdit* Edit() const { return m_edit; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void CheckAndClose();

  QString m_text;
  bool m_isNew;
  std::int32_t m_id;
  int m_mode;
  Checks m_checks;
  CExEdit* m_edit = nullptr;  // child widget, deleted with the dialog
  const QImage* m_pBkBitmap = nullptr;
  CExControl m_elements[kLabel + 1];  // by element id; 0 unused
};
