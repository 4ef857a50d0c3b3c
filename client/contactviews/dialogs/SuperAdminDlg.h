#pragma once
// The group administration window of a super administrator. Mode 0 ("群管理") is one modeless
// window that lists the organisation's public groups with a search by number, name and
// master, and links per group to its members, to dissolving it and to handing it over; modes
// 2 ("查看群成员") and 1 ("移交群主权限") run modally from those links and list one group's
// members, mode 1 with a button that hands the group to the chosen member. The rows and what
// the window does live in CSuperAdminModel; this class maps clicks, keys and sizes to it and
// paints. UI thread.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ExControl.h"
#include "ExEdit.h"
#include "ListCtrlDx.h"
#include "SuperAdminModel.h"
#include "TenSileDialog.h"

class CContactStore;
class CSkinScrollWnd;

class CSuperAdminDlg : public CTenSileDialog {
 public:
  enum Element {
    kClose = 1,
    kReset = 2,
    kFind = 3,
    kTitle = 4,
    kHint = 5,
    kNameLabel = 6,
    kNumberLabel = 7,
    kFooter = 8,
    kMinimise = 9,
    kMaximise = 10,
    kMasterLabel = 11,
    kHandOver = 12,
    kCloseButton = 13,
  };

  struct Host {
    // 2 the own account was deleted, 3 disabled, anything else usable.
    std::function<int()> accountStatus;
    // Dissolves a group the own account belongs to through the public-group pane.
    std::function<void(std::int32_t localId)> dismissThroughPane;
    // Mode 0: the window is going (the opener forgets it).
    std::function<void()> closed;
  };

  CSuperAdminDlg(QWidget* parent, int mode, CContactStore& store, Host host);
  ~CSuperAdminDlg() override;

  CSuperAdminModel& Model() { return m_model; }
  CListCtrlDx& List() { return m_list; }
  CExEdit& NameBox() { return m_nameBox; }
  CExEdit& NumberBox() { return m_numberBox; }
  CExEdit& MasterBox() { return m_masterBox; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  bool ChildOpen() const { return m_childOpen; }

  // Modes 1 and 2, before the modal run: the group and the opener's rows.
  void SetGroup(const PublicGroupInfo& group, const std::vector<PublicGroupInfo>* openerGroups);
  // Mode 0: every group anew (the reset button and every group notice).
  void ReloadGroups();
  // Mode 0 closes and deletes the window; modes 1 and 2 end the modal run with 2.
  void CloseOrHide();
  // Brings the window back from minimised or behind others.
  void RestoreWindow();
  void ToggleMaximize();

  // The window menu (a right click on the caption band, or Alt+Space): restore, minimise and
  // maximise, each greyed where it would change nothing, and close.
  enum SystemCommand : UINT {
    kScRestore = 0xF120,
    kScMinimize = 0xF020,
    kScMaximize = 0xF030,
    kScClose = 0xF060,
  };
  struct SystemMenuItem {
    UINT command = 0;  // 0: a separator
    QString text;
    bool greyed = false;
    bool operator==(const SystemMenuItem&) const = default;
  };
  std::vector<SystemMenuItem> SystemMenu() const;
  void OnSystemCommand(UINT command);
  // Shows the window menu at the screen point and runs the chosen command; tests replace the
  // choice.
  void ShowSystemMenu(const QPoint& globalPos);
  std::function<UINT(const std::vector<SystemMenuItem>&)> m_chooseSystemCommand;
  // A link of the group list: column 4 members, 5 dissolve, 6 hand over (by shown row).
  void ClickLink(int shownRow, int column);
  // Called with each child window (mode 1 or 2) once its modal run has started.
  std::function<void(CSuperAdminDlg& child)> m_childStarted;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void InitListColumns();
  void LayoutControls();
  void ShowControlsForMode();
  void FillList();
  // The line the list shows while empty: no group, none found by the search, or no member.
  QString EmptyListText() const;
  void ShowSortMark();
  void Search();
  void OnColumnClick(int column);
  void OnGroupNumberChange();
  void SelectMemberAt(QPoint viewportPoint);
  void TransferOwner();
  void SetHandOverEnabled(bool enabled);
  void SetMaximiseLook(bool maximised);
  SuperAdminPrompts Prompts();

  Host m_host;
  CContactStore& m_store;
  CSuperAdminModel m_model;
  CExControl m_elements[kCloseButton + 1];  // by element id; 0 unused
  CExEdit m_nameBox, m_numberBox, m_masterBox;
  CListCtrlDx m_list;
  CSkinScrollWnd* m_pScroll = nullptr;  // owned by the list
  const QImage* m_pForm = nullptr;
  bool m_initialised = false;
  bool m_maximised = false;
  QRect m_normalGeometry;
  bool m_linkUnderCursor = false;
  bool m_childOpen = false;
};
