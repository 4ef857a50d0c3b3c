#pragma once
// The personal profile frame "个人资料设置": the pages of a contact's profile stacked in one
// place, a column of tabs that switches between the visible ones, OK, Cancel and close. The
// own profile can be edited: OK with nothing changed only closes; with a change, while the own
// presence is offline, it refuses; otherwise the pages check their input, the own row of the
// contact table is written (a failure is told and keeps the frame open, nothing sent), a typed
// password change is checked and submitted (its refusal brings the password page up), a newly
// chosen own picture is uploaded (small 39, big 127) and copied into the user folder, one
// personal details request (11) is queued, a changed friend validation type is sent and stored,
// the program shows the new own record, and the frame closes. Another contact's frame
// ("查看详细资料") is read-only with a "关闭" button, and a visitor's shows the base page only.
// Modeless, on the desktop; deletes itself when closed. UI thread.

#include <array>
#include <map>
#include <memory>

#include "PersonalBaseDlg.h"
#include "ProfileRecord.h"
#include "SetupFrameDlg.h"

class CProfilePageDlg;
class CPersonalFriendValDlg;
class CPersonalPasswordDlg;
class ProfileEffects;

class CPersonalSetupDlg : public CSetupFrameDlg {
 public:
  enum PageNumber : int {
    kBasePage = 1,
    kContactPage = 2,
    kDetailPage = 3,
    kPasswordPage = 4,
    kBindingPage = 5,
    kFriendPage = 6,
  };
  enum class Mode { kOwn, kOther, kVisitor };
  static constexpr int kPageCount = 6;
  static constexpr std::size_t kMaxBodyBytes = 8191;

  // Loads the contact's row; a frame of the own id is the own profile whatever the mode.
  CPersonalSetupDlg(ProfileEffects& effects, std::int32_t contactId, Mode mode);
  ~CPersonalSetupDlg() override;
  // Before the window is created: a visitor's name, sex, remark and region (a visitor has no
  // contact row).
  void SetVisitor(const QString& name, int sex, const CPersonalBaseDlg::VisitorTexts& texts);

  std::int32_t ContactId() const { return m_loaded.id; }
  bool ViewMode() const { return m_mode != Mode::kOwn; }
  // Hides every page and shows page n with its tab selected; a page the frame does not hold
  // shows the base page. Another n shows none.
  void ShowPage(int n);
  int CurrentPage() const { return m_currentPage; }
  // The OK action; false while the frame stays open.
  bool Confirm();
  void CloseFrame();

  // Pages the frame holds, or null.
  CProfilePageDlg* Page(int n) const;
  CPersonalBaseDlg& BasePage() const;
  bool TabVisible(int n) const;

 protected:
  bool OnInitDialog() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreatePages();
  void ApplyViewMode();
  void StackTabs();
  bool Tell(const QString& text, int layout);
  bool SaveProfile(const ProfileRecord& edited);

  ProfileEffects& m_effects;
  Mode m_mode;
  ProfileRecord m_loaded;
  ProfileRecord m_edited;
  CPersonalBaseDlg::VisitorTexts m_visitor;
  int m_currentPage = kBasePage;
  bool m_closing = false;
  std::array<std::unique_ptr<CProfilePageDlg>, kPageCount> m_pages;
  CPersonalFriendValDlg* m_friendPage = nullptr;   // in m_pages
  CPersonalPasswordDlg* m_passwordPage = nullptr;  // in m_pages
};
