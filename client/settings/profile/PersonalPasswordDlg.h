#pragma once
// Page 4 of the own profile ("密码修改"): the current password, the new one and the new one
// again, masked, 25 characters at most. The new box takes only printable ASCII other than the
// blank (a refused character puts the previous text back and says so; in the confirmation box
// it empties the box) and shows the password's strength and why it is weak. On the frame's OK
// the page says whether it holds a change, checks the input (the first failing check's text,
// the focus in its box) and submits: the strength rule once more, then request 278 with the
// digests and the transport form of the new password, after which the boxes are emptied. The
// answer signs the client off (the connection's business).

#include "PasswordRules.h"
#include "ProfilePageDlg.h"

class QLineEdit;

class CPersonalPasswordDlg : public CProfilePageDlg {
 public:
  enum Element : int {
    kOldLabel = 1,
    kNewLabel = 2,
    kConfirmLabel = 3,
    kLengthNote = 5,
    kStrength = 6
  };
  static constexpr int kNumber = 4;
  static constexpr int kMaxLength = 25;
  static constexpr int kMinLength = 6;

  CPersonalPasswordDlg(QWidget* frame, ProfileRecord& record);
  ~CPersonalPasswordDlg() override;

  bool LoadSettings() override { return true; }
  bool SaveSettings() override { return true; }

  // False with every box empty, or when the current and the new box hold the current password.
  bool HasChanges() const;
  // The first failing check's text (empty when none); its box gets the focus.
  QString CheckInput();
  // Queues the change; false (the user told) when the new password is too weak.
  bool Submit();

  QLineEdit* OldBox() const { return m_old; }
  QLineEdit* NewBox() const { return m_new; }
  QLineEdit* ConfirmBox() const { return m_confirm; }
  // The strength picture's frame: 0 for an empty new box, 3 x the strength level otherwise.
  int StrengthFrame() const { return m_strengthFrame; }
  const QString& StrengthMessage() const { return m_strengthMessage; }

  // Whether every character is one a password may hold.
  static bool HasOnlyAllowedCharacters(const QString& text);

 protected:
  void CreateElements() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;

 private:
  void OnNewPasswordChanged();
  void OnConfirmChanged();
  void ShowStrength(int frame, const QString& message);
  // The strength rules' record with the word a password must not equal.
  StringPair RuleRecord() const;
  void ClearBoxes();

  QLineEdit* m_old = nullptr;  // children of the page
  QLineEdit* m_new = nullptr;
  QLineEdit* m_confirm = nullptr;
  QString m_lastAccepted;
  QString m_strengthMessage;
  int m_strengthFrame = 0;
};
