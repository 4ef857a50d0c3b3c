#pragma once
// The notes window "便签": every note of the signed-in user in the notes tree, grouped by
// when it falls due (今天, 明天, 后天, 更迟, 过期, 无提醒), and the owner of the reminders.
//
// It looks at the clock at the second of the next reminder of today's and tomorrow's groups or
// follow-up, at the next midnight, and at least once a minute (the timer counts time that
// stops while the computer is suspended, and the clock can be set): every such reminder and
// follow-up whose time came since its last look opens a reminder pop-up, with the message
// sound when the user's sound switch is on; a look that comes late (a busy or suspended
// computer) still finds the seconds it missed. A second after a pop-up (timer 2),
// and whenever the date changes or a note dialog reports a change, it scans note.db again
// (NoteReminders), which moves passed repeating reminders to their next time, and rebuilds
// the tree. Follow-ups that passed while the program was not running pop up after the first
// scan. Every note dialog is opened by this window and reports back to it (NoteMessages.h).
//
// Made hidden after sign-in and kept until the signed-in period ends; closing only hides it.

#include <QImage>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

#include "ExControl.h"
#include "NoteReminders.h"
#include "TenSileDialog.h"

class CNoteDlg;
class CNoteTreeList;
class CSkinScrollWnd;
class NoteHost;

class CNoteListDlg : public CTenSileDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Element { kAdd = 1, kMinimize = 2, kMaximize = 3, kClose = 4, kTitle = 5 };
  enum Command : UINT {
    kViewNote = 43017,
    kAddNote = 43018,
    kModifyNote = 43019,
    kDeleteNote = 43020
  };
  static constexpr UINT_PTR kScanTimer = 2;
  static constexpr QSize kLeastSize{360, 400};

  CNoteListDlg(NoteHost& host, QString databasePath, QWidget* parent = nullptr);
  ~CNoteListDlg() override;

  // Initialises the window without showing it: the first scan runs and the reminders start.
  void CreateHidden();
  // Shows the window: centred at 360 x 400 when it was hidden, else brought back as it was
  // left.
  void Open();
  void RestoreWindow();

  // The look at the clock and the scan (what the timers run).
  void CheckReminders();
  void ScanAlarms();
  // The second of the clock the next look is armed for; a look runs at once when the second
  // has already come.
  std::int64_t NextLookAt() const { return m_nextLook; }
  bool LookArmed() const { return m_lookTimer.isActive(); }
  // The longest the window waits between two looks, in seconds.
  static constexpr std::int64_t kLongestLookWaitS = 60;

  void AddNote();
  // Opens a dialog for the record: view (0), modify (2) or reminder (3) mode.
  CNoteDlg* OpenNoteDialog(int mode, const NoteRecord& record, bool followUp = false);
  void ToggleMaximize();

  CNoteTreeList& Tree() const { return *m_tree; }
  const NoteReminders& Reminders() const { return m_reminders; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A double-click goes through PreTranslateMessage as the client or non-client message.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  LRESULT OnNoteEvent(WPARAM wParam, LPARAM lParam);
  LRESULT OnTreeClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnTreeDblClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);

  void LayoutControls();
  void InitTree();
  void RebuildTree();
  void ToggleGroup();
  void OnTreeRightClick();
  void DeleteSelected();
  // Opens the pop-ups of what fell due since the last look.
  void PopDueReminders();
  void Rescan();
  void OpenReminders(const std::vector<NoteRecord>& due, bool followUps);
  // Arms the next look at the first second after the last look that can change anything.
  void ArmNextLook();
  void SetMaximizeLook(bool maximized);
  QString TodayText() const;

  NoteHost& m_host;
  NoteReminders m_reminders;
  std::array<CExControl, 6> m_elements;
  CNoteTreeList* m_tree = nullptr;        // child widget
  CSkinScrollWnd* m_treeFrame = nullptr;  // belongs to the tree
  QString m_strToday;
  std::int64_t m_lastCheck = 0;
  std::int64_t m_nextLook = 0;
  QTimer m_lookTimer;  // single shot, armed by ArmNextLook
  // The notes of today's and tomorrow's groups and the follow-ups, with their times, as the
  // last scan listed them.
  std::vector<TimedNote> m_soon;
  std::vector<TimedNote> m_followUps;
  bool m_bInitialised = false;
  const QImage* m_form = nullptr;
};
