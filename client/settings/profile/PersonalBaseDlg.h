#pragma once
// Page 1 of the personal profile ("基本资料"): a contact's avatar, account, nickname (the
// account when none is stored), sex, full name and signature. For the own profile the avatar
// ("更改", through the avatar chooser), the sex, the full name and the signature can be
// changed; the signature loses its line breaks and tabs when it is kept. Until the user ever
// chose an avatar ([Head] nselect 0) and while the chooser has not returned in this frame, a
// chosen sex brings that sex's default avatar (男 2, 女 1, none 0). For another contact the
// page is a read-only view: the values stand as plain texts beside their labels (the nickname
// in bold beside the avatar, the signature wrapped), no box shown; a visitor's page shows the
// name, avatar and sex only, with the remark and region.

#include <QImage>

#include <functional>
#include <optional>

#include "HeaderSetupDlg.h"
#include "ProfilePageDlg.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CPersonalBaseDlg : public CProfilePageDlg {
 public:
  enum Element : int {
    kChangeAvatar = 1,
    kAccountLabel = 3,
    kNicknameLabel,
    kSexLabel,
    kSignatureLabel = 9,
    kFullNameLabel = 12,
    kAvatarLabel = 19,
    kRemarkLabel = 20,
    kRegionLabel = 21,
    kNicknameText = 201,  // the read-only view's values
    kRemarkText = 202,
    kRegionText = 203,
    kAccountText = 204,
    kFullNameText = 205,
    kSexText = 206,
    kSignatureText = 207,
  };
  // What a visitor's page shows besides the name and sex.
  struct VisitorTexts {
    QString remark;
    QString region;  // the region, then the app address when there is one
  };
  static constexpr int kNumber = 1;
  static constexpr int kMaxSignature = 60;
  static const QRect kAvatarPlace;

  using RunChooser = std::function<std::optional<AvatarChoice>(QWidget*, int id, int avatar)>;

  // otherContact: the sex list offers "未选择" in place of "请选择".
  CPersonalBaseDlg(QWidget* frame, ProfileRecord& record, bool otherContact);

  bool LoadSettings() override;
  bool SaveSettings() override;
  void SetViewMode() override;
  // Hides the account, full-name and signature rows (a visitor has none) and shows the
  // visitor's remark and region.
  void SetVisitorMode(const VisitorTexts& texts);

  // Runs the avatar chooser and shows what it returned.
  void ChooseAvatar();
  void SetRunChooser(RunChooser run) { m_runChooser = std::move(run); }
  // A picture was chosen in this frame: the custom picture's files (or a built-in number).
  const std::optional<AvatarChoice>& NewAvatar() const { return m_newAvatar; }

  QComboBox* SexList() const { return m_sex; }
  QLineEdit* FullNameBox() const { return m_fullName; }
  QPlainTextEdit* SignatureBox() const { return m_signature; }
  QLineEdit* NicknameBox() const { return m_nickname; }
  const QImage& ShownAvatar() const { return m_avatar; }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;
  void DrawDialog(QPainter* dc) override;

 private:
  void ShowAvatar(int avatar, const QString& picturePath);
  // The read-only view's rows: the boxes hidden, the values as texts on the label rows.
  void ShowValueTexts();
  void OnSexChosen(int index);

  bool m_otherContact;
  bool m_visitor = false;
  QLineEdit* m_account = nullptr;  // children of the page
  QLineEdit* m_nickname = nullptr;
  QComboBox* m_sex = nullptr;
  QLineEdit* m_fullName = nullptr;
  QPlainTextEdit* m_signature = nullptr;
  QImage m_avatar;
  std::optional<AvatarChoice> m_newAvatar;
  std::optional<int> m_sexAvatar;  // the default avatar of a chosen sex
  RunChooser m_runChooser;
};
