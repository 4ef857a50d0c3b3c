#pragma once
// A public group the user does not belong to, and the way to join it. The view face ("查看群")
// shows the group's picture, id, master and synopsis; the join face ("加入群") the name, the id
// and a verification text of at most 64 characters. "加入" acts by the group's validation: a
// group open to anyone is joined at once (empty text), a group that accepts nobody is told
// ("该群拒绝任何人的加入。") and nothing is sent, a group that verifies turns the view face into
// the join face, where "加入" sends the typed text, trimmed. The server applies the group's
// validation again. Every path that sends closes the window.
//
// A window opened with the join face checks every 100 ms whether the user is signed in and
// enables "加入" only then. Clicking the group name on the join face opens the group: its
// data window when the user is a member, else a view window. Modeless with the desktop as
// parent; it owns itself.

#include <QString>

#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"
#include "GroupSearchDialogCalls.h"
#include "contactviews/dialogs/GroupDialogParts.h"

class CSkinScrollWnd;

class CApplyForGroupDlg : public CExDialog {
 public:
  enum Element {
    kTitle = 1,
    kLabel1 = 2,
    kLabel2 = 3,
    kLabel3 = 4,
    kLink = 5,
    kIdValue = 6,
    kSynopsisValue = 7,
    kClose = 8,
    kJoin = 9,
    kPicture = 10,
    kPictureFrame = 11,
  };
  static constexpr UINT_PTR kSignInTimer = 1;
  static constexpr UINT kSignInPeriodMs = 100;

  CApplyForGroupDlg(const GroupDialogContext& context, bool joinFace);
  ~CApplyForGroupDlg() override;

  // A found group shown: its data window when the user is a member, else its view window
  // (an open one is brought forward).
  static void OpenFoundGroup(const GroupDialogContext& context, const GroupApplyInfo& info);
  // The join face for the group, shown and brought forward; it owns itself.
  static CApplyForGroupDlg* OpenJoinWindow(const GroupDialogContext& context,
                                           const GroupApplyInfo& info);

  void SetGroupInfo(const GroupApplyInfo& info) { m_info = info; }
  const GroupApplyInfo& Info() const { return m_info; }
  bool JoinFace() const { return m_bJoinFace; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  GroupTextEdit* TextEdit() const { return m_pText; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void ShowFace();
  void SendApply();
  void OpenGroupView();
  void CloseAndDelete();

  GroupDialogContext m_context;
  bool m_bJoinFace;
  GroupApplyInfo m_info;
  GroupTextEdit* m_pText;                    // child widget
  CSkinScrollWnd* m_pScrollFrame = nullptr;  // belongs to the edit
  const QImage* m_pBackground = nullptr;
  CExControl m_elements[kPictureFrame + 1];  // by element id
};
