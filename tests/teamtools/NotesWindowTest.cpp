// The notes window and its dialogs offscreen on alice's note.db, with a clock the tests move:
// reminders popping at their second (also after a late look), the scan that moves them on,
// snoozed follow-ups, notes added, changed and deleted through the dialogs and the tree, the
// tree's groups, bars and menu, and screenshots of the window, the dialog and a reminder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "NoteAlarmTimes.h"
#include "NoteDlg.h"
#include "NoteHost.h"
#include "NoteListDlg.h"
#include "NoteStatements.h"
#include "NoteTreeList.h"
#include "NotesTestSupport.h"
#include "RecordingSoundPlayer.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "UserSetup.h"

namespace {

using namespace NoteRepeat;
using Item = CNoteTreeList::Item;

class FakeNoteHost final : public NoteHost {
 public:
  std::int64_t Now() override { return now; }
  QTimeZone TimeZone() override { return zone; }
  int Ask(QWidget*, const QString& text, Buttons) override {
    asked << text;
    return answer;
  }

  std::int64_t now = 0;
  QTimeZone zone{"Asia/Shanghai"};
  int answer = 1;
  QStringList asked;
};

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

class NotesWindow : public NotesAccountTest {
 protected:
  void SetUp() override {
    NotesAccountTest::SetUp();
    UserSetup& setup = UserSetup::Instance();
    m_savedVoice = setup.voiceOn;
    m_savedSound = setup.msgPath;
    setup.voiceOn = 1;
    setup.msgPath = QStringLiteral("/sound/msg.wav");
  }
  void TearDown() override {
    m_window.reset();
    ProcessEvents();
    UserSetup::Instance().voiceOn = m_savedVoice;
    UserSetup::Instance().msgPath = m_savedSound;
    NotesAccountTest::TearDown();
  }

  CNoteListDlg& Window() {
    if (!m_window) {
      m_window = std::make_unique<CNoteListDlg>(m_host, m_path);
      m_window->CreateHidden();
    }
    return *m_window;
  }
  void Tick(const char* localTime) {
    m_host.now = At(localTime);
    Window().CheckReminders();
  }
  // The note dialogs on the screen, oldest first.
  std::vector<CNoteDlg*> Dialogs() {
    std::vector<CNoteDlg*> shown;
    for (QWidget* child : Window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      auto* dialog = dynamic_cast<CNoteDlg*>(child);
      if (dialog && dialog->isVisible()) shown.push_back(dialog);
    }
    return shown;
  }
  // The groups of the tree with their notes' texts: "今天: a, b".
  QStringList TreeTexts() {
    QStringList lines;
    CNoteTreeList& tree = Window().Tree();
    for (int group = 0; group < tree.GroupCount(); ++group) {
      QStringList notes;
      for (int child = 0; child < tree.ChildCount({group, -1}); ++child)
        notes << tree.Record({group, child})->context;
      lines << tree.ItemText({group, -1}) + QStringLiteral(": ") + notes.join(u", ");
    }
    return lines;
  }
  QString AlarmOf(std::int32_t id) {
    for (const NoteRecord& row : Rows())
      if (row.id == id) return row.alarmtime;
    return QStringLiteral("(gone)");
  }
  void Click(CExDialog& dialog, int id) {
    const QRect place = static_cast<CNoteDlg&>(dialog).ElementAt(id).ClientRect();
    PressMouse(&dialog, place.center());
    ReleaseMouse(&dialog, place.center());
    ProcessEvents();
  }
  // The keyboard focus in the dialog's text box, as a click there gives it.
  void FocusText(CNoteDlg& dialog) {
    dialog.activateWindow();
    dialog.TextBox()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == dialog.TextBox(); }));
  }
  // Runs the posted messages (the dialogs' reports to the window).
  void Deliver() { ASSERT_TRUE(DrainPostedMessages()); }

  FakeNoteHost m_host;
  RecordingSoundPlayer m_sounds;
  std::unique_ptr<CNoteListDlg> m_window;
  int m_savedVoice = 1;
  QString m_savedSound;
};

TEST_F(NotesWindow, DailyReminderPopsAtItsSecondAndMovesToTomorrowOneScanLater) {
  const std::int32_t daily =
      AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("站会"), kDaily);
  m_host.now = At("2014-05-06 08:59:58");
  CNoteListDlg& window = Window();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.LookArmed());
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("今天: 站会")});

  Tick("2014-05-06 08:59:59");
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(m_sounds.played.empty());

  Tick("2014-05-06 09:00:00");
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& popup = *Dialogs().front();
  EXPECT_EQ(popup.Mode(), CNoteDlg::kReminder);
  EXPECT_FALSE(popup.IsFollowUp());
  EXPECT_EQ(popup.TextBox()->toPlainText(), QStringLiteral("站会"));
  EXPECT_TRUE(popup.TextBox()->isReadOnly());
  EXPECT_EQ(popup.ThirdList()->GetCount(), 12);
  EXPECT_EQ(popup.ThirdList()->GetWindowText(), QStringLiteral("不再提醒"));
  ASSERT_EQ(m_sounds.played.size(), 1u);
  EXPECT_EQ(m_sounds.played[0].path, QStringLiteral("/sound/msg.wav"));
  EXPECT_FALSE(m_sounds.played[0].loop);
  EXPECT_TRUE(window.HasTimer(CNoteListDlg::kScanTimer));
  EXPECT_EQ(AlarmOf(daily), QStringLiteral("2014-05-06 09:00:00"));

  // The next look finds nothing new; the scan that the second timer runs moves the reminder.
  Tick("2014-05-06 09:00:01");
  EXPECT_EQ(Dialogs().size(), 1u);
  window.ScanAlarms();
  EXPECT_EQ(AlarmOf(daily), QStringLiteral("2014-05-07 09:00:00"));
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("明天: 站会")});

  // "确定" with "不再提醒" writes nothing for a reminder and still asks for a scan.
  const std::size_t rows = Rows().size();
  Click(popup, CNoteDlg::kCancel);
  Deliver();
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(Rows().size(), rows);
}

TEST_F(NotesWindow, ALateLookStillPopsTheSecondItMissed) {
  AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("一次"));
  m_host.now = At("2014-05-06 08:59:58");
  Window();
  Tick("2014-05-06 08:59:59");
  // The computer was busy: the next look comes three seconds later.
  Tick("2014-05-06 09:00:02");
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs().front()->Note().context, QStringLiteral("一次"));
  Tick("2014-05-06 09:00:03");
  EXPECT_EQ(Dialogs().size(), 1u);
  // After the scan the one-off reminder is listed as passed.
  Window().ScanAlarms();
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("过期: 一次")});
  // Several reminders of one second pop up together, each with its sound.
  AddRow(1, QStringLiteral("2014-05-06 09:10:00"), QStringLiteral("甲"));
  AddRow(1, QStringLiteral("2014-05-06 09:10:00"), QStringLiteral("乙"));
  Window().ScanAlarms();
  m_sounds.played.clear();
  Tick("2014-05-06 09:10:00");
  EXPECT_EQ(Dialogs().size(), 3u);
  EXPECT_EQ(m_sounds.played.size(), 2u);
}

TEST_F(NotesWindow, SnoozedReminderComesBackAfterFiveMinutes) {
  const std::int32_t once =
      AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("开会"));
  m_host.now = At("2014-05-06 08:59:59");
  Window();
  Tick("2014-05-06 09:00:00");
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& popup = *Dialogs().front();
  popup.ThirdList()->SetCurSel(1);  // "5分钟"
  EXPECT_EQ(popup.ThirdList()->GetWindowText(), QStringLiteral("5分钟"));
  m_host.now = At("2014-05-06 09:00:04");  // the user answered four seconds later
  Click(popup, CNoteDlg::kCancel);
  Deliver();
  std::vector<NoteRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].pid, once);
  EXPECT_EQ(rows[1].alarmtime, QStringLiteral("2014-05-06 09:05:04"));
  EXPECT_EQ(rows[1].context, QStringLiteral("开会"));
  ASSERT_EQ(Window().Reminders().FollowUps().size(), 1u);
  // The follow-up is listed nowhere in the tree.
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("过期: 开会")});

  Tick("2014-05-06 09:05:03");
  EXPECT_TRUE(Dialogs().empty());
  Tick("2014-05-06 09:05:04");
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& again = *Dialogs().front();
  EXPECT_TRUE(again.IsFollowUp());
  EXPECT_EQ(again.Note().pid, once);
  // Escape applies the choice like "确定": another ten minutes for the follow-up row itself.
  again.ThirdList()->SetCurSel(2);
  FocusText(again);
  PressKey(&again, Qt::Key_Escape);
  Deliver();
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].alarmtime, QStringLiteral("2014-05-06 09:15:04"));

  // At the next pop-up "不再提醒" deletes the follow-up row.
  Tick("2014-05-06 09:15:04");
  ASSERT_EQ(Dialogs().size(), 1u);
  Click(*Dialogs().front(), CNoteDlg::kCancel);
  Deliver();
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(NotesWindow, FollowUpMissedWhileNotRunningPopsAfterTheFirstScan) {
  const std::int32_t once = AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("旧"));
  AddRow(1, QStringLiteral("2014-05-06 09:05:00"), QStringLiteral("旧"), 0, once);
  m_host.now = At("2014-05-06 12:00:00");
  Window();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_TRUE(Dialogs().front()->IsFollowUp());
  EXPECT_EQ(Rows().size(), 2u);
  ASSERT_EQ(m_sounds.played.size(), 1u);
}

TEST_F(NotesWindow, DeletingAReminderTakesItsFollowUpsAlong) {
  const std::int32_t once = AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("删"));
  AddRow(1, QStringLiteral("2014-05-06 10:05:00"), QStringLiteral("删"), 0, once);
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  ASSERT_EQ(window.Reminders().FollowUps().size(), 1u);
  CNoteTreeList& tree = window.Tree();
  const Item passed = tree.FindGroup(NoteGroups::kPassed);
  tree.Expand(passed, true);
  tree.SelectItem({passed.group, 0});
  window.SendMessage(WM_COMMAND, CNoteListDlg::kDeleteNote, 0);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(window.Reminders().FollowUps().empty());
  Tick("2014-05-06 10:05:00");
  EXPECT_TRUE(Dialogs().empty());
  // The emptied group went with its last note.
  EXPECT_EQ(tree.GroupCount(), 0);
}

TEST_F(NotesWindow, NoteAddedThroughTheDialog) {
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  window.OnControlClick(CNoteListDlg::kAdd);
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& dialog = *Dialogs().front();
  EXPECT_EQ(dialog.Mode(), CNoteDlg::kAdd);
  EXPECT_EQ(dialog.TextBox()->toPlainText(), CNoteDlg::Placeholder());
  EXPECT_EQ(dialog.ElementAt(CNoteDlg::kRemindCheck).m_nCheck, 1);
  // A day ahead at this time of day.
  EXPECT_EQ(dialog.DatePicker()->Date(), QDate(2014, 5, 7));
  EXPECT_EQ(dialog.HourList()->GetCurSel(), 10);
  EXPECT_EQ(dialog.MinuteList()->GetCurSel(), 0);

  // Untouched, the placeholder is not a note; nor are blanks.
  Click(dialog, CNoteDlg::kSave);
  EXPECT_EQ(m_host.asked, QStringList{CNoteDlg::Placeholder()});
  FocusText(dialog);
  ProcessEvents();
  EXPECT_TRUE(dialog.TextBox()->toPlainText().isEmpty());
  TypeText(QStringLiteral("   "));
  Click(dialog, CNoteDlg::kSave);
  EXPECT_EQ(m_host.asked.size(), 2);
  EXPECT_TRUE(Rows().empty());

  // A one-off reminder in the past is refused; the same time repeating daily is saved.
  FocusText(dialog);
  TypeText(QStringLiteral("Bob's 便签"));
  dialog.DatePicker()->SetDate(QDate(2014, 5, 6));
  dialog.HourList()->SetCurSel(9);
  dialog.MinuteList()->SetCurSel(59);
  Click(dialog, CNoteDlg::kSave);
  EXPECT_EQ(m_host.asked.back(), QStringLiteral("提醒时间不能早于当前时间！"));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(dialog.isVisible());
  dialog.ThirdList()->SetCurSel(kDaily);
  // Enter in the text box saves; no line break reaches the note.
  FocusText(dialog);
  EXPECT_EQ(dialog.DatePicker()->Date(), QDate(2014, 5, 6));
  PressKey(&dialog, Qt::Key_Return);
  Deliver();
  const std::vector<NoteRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].context, QStringLiteral("Bob's 便签"));
  // Saved at 09:59 today, then moved on by the scan that the dialog's report started.
  EXPECT_EQ(rows[0].alarmtime, QStringLiteral("2014-05-07 09:59:00"));
  EXPECT_EQ(rows[0].notetime, QStringLiteral("2014-05-06 10:00:00"));
  EXPECT_EQ(rows[0].mode, kDaily);
  EXPECT_EQ(rows[0].type, 1);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("明天: Bob's 便签")});
}

TEST_F(NotesWindow, FailedWriteIsReportedAndTheDialogStaysOpen) {
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  window.OnControlClick(CNoteListDlg::kAdd);
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& dialog = *Dialogs().front();
  FocusText(dialog);
  TypeText(QStringLiteral("不会丢"));
  // note.db cannot be opened any more.
  ASSERT_TRUE(QFile::remove(m_path));
  ASSERT_TRUE(QDir().mkdir(m_path));
  Click(dialog, CNoteDlg::kSave);
  EXPECT_EQ(m_host.asked, QStringList{QStringLiteral("便签保存失败！")});
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(dialog.TextBox()->toPlainText(), QStringLiteral("不会丢"));
}

TEST_F(NotesWindow, ModifyingANoteDeletedMeanwhileOffersToAddItAgain) {
  const std::int32_t id = AddRow(0, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("旧文"));
  const std::int32_t other = AddRow(0, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("另"));
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  const NoteRecord record = window.Reminders().PlainNotes().front();
  ASSERT_EQ(record.id, id);
  CNoteDlg* dialog = window.OpenNoteDialog(CNoteDlg::kModify, record);
  EXPECT_EQ(dialog->TextBox()->toPlainText(), QStringLiteral("旧文"));
  EXPECT_EQ(dialog->ElementAt(CNoteDlg::kRemindCheck).m_nCheck, 0);
  EXPECT_EQ(dialog->HourList()->GetCurSel(), 9);
  ASSERT_TRUE(DeleteNotes(m_path, {id}));
  FocusText(*dialog);
  TypeText(QStringLiteral("新"));
  m_host.answer = 1;  // "是"
  Click(*dialog, CNoteDlg::kSave);
  Deliver();
  EXPECT_EQ(m_host.asked, QStringList{QStringLiteral("便签已被删除，是否重新添加？")});
  const std::vector<NoteRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, other);
  EXPECT_GT(rows[1].id, other);
  EXPECT_EQ(rows[1].context, QStringLiteral("旧文新"));
  EXPECT_EQ(rows[1].type, 0);
}

TEST_F(NotesWindow, ReminderPopupChangeAndDelete) {
  const std::int32_t once =
      AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("提醒"));
  const std::int32_t followUp =
      AddRow(1, QStringLiteral("2014-05-06 09:05:00"), QStringLiteral("提醒"), 0, once);
  m_host.now = At("2014-05-06 09:04:59");
  CNoteListDlg& window = Window();
  // "更 改" on a follow-up edits the reminder it follows up.
  Tick("2014-05-06 09:05:00");
  ASSERT_EQ(Dialogs().size(), 1u);
  Click(*Dialogs().front(), CNoteDlg::kChange);
  Deliver();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs().front()->Mode(), CNoteDlg::kModify);
  EXPECT_EQ(Dialogs().front()->Note().id, once);
  Dialogs().front()->OnControlClick(CNoteDlg::kCancel);
  ProcessEvents();
  // "删 除" on the reminder's pop-up deletes it with its follow-ups, without asking.
  CNoteDlg* popup =
      window.OpenNoteDialog(CNoteDlg::kReminder, window.Reminders().Reminders().front());
  Click(*popup, CNoteDlg::kDelete);
  Deliver();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(m_host.asked.isEmpty());
  (void)followUp;
}

TEST_F(NotesWindow, TreeGroupsTogglesAndMenus) {
  AddRow(1, QStringLiteral("2014-05-06 18:00:00"), QStringLiteral("今晚"));
  AddRow(1, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("明早"));
  AddRow(1, QStringLiteral("2014-05-08 09:00:00"), QStringLiteral("后天的事"));
  AddRow(1, QStringLiteral("2014-05-20 09:00:00"), QStringLiteral("下月"));
  AddRow(1, QStringLiteral("2014-05-01 09:00:00"), QStringLiteral("过去"));
  AddRow(0, QStringLiteral("2014-05-01 09:00:00"), QStringLiteral("随手记"));
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  EXPECT_EQ(TreeTexts(), (QStringList{"今天: 今晚", "明天: 明早", "后天: 后天的事", "更迟: 下月",
                                      "过期: 过去", "无提醒: 随手记"}));
  CNoteTreeList& tree = window.Tree();
  // Only today's group is open at first: six headers and one note.
  EXPECT_EQ(tree.RowCount(), 7);
  window.Open();
  ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
  QWidget* view = tree.viewport();
  const Item tomorrow = tree.FindGroup(NoteGroups::kTomorrow);
  // A press on a header opens it; a double-click (its press, then the double-click) toggles
  // it twice and leaves it as it was.
  SendMouse(view, QEvent::MouseButtonPress, tree.ItemRect(tomorrow).center(), Qt::LeftButton);
  EXPECT_TRUE(tree.IsExpanded(tomorrow));
  EXPECT_EQ(tree.Image(tomorrow), 1);
  SendMouse(view, QEvent::MouseButtonPress, tree.ItemRect(tomorrow).center(), Qt::LeftButton);
  EXPECT_FALSE(tree.IsExpanded(tomorrow));
  SendMouse(view, QEvent::MouseButtonDblClick, tree.ItemRect(tomorrow).center(), Qt::LeftButton);
  EXPECT_TRUE(tree.IsExpanded(tomorrow));
  // Groups keep their state across rebuilds; today's is always open.
  tree.Expand(tree.FindGroup(NoteGroups::kToday), false);
  window.ScanAlarms();
  EXPECT_TRUE(tree.IsExpanded(tree.FindGroup(NoteGroups::kToday)));
  EXPECT_TRUE(tree.IsExpanded(tree.FindGroup(NoteGroups::kTomorrow)));
  EXPECT_FALSE(tree.IsExpanded(tree.FindGroup(NoteGroups::kLater)));

  // A double-click on a note opens it for viewing.
  const Item morning{tomorrow.group, 0};
  SendMouse(view, QEvent::MouseButtonDblClick, tree.ItemRect(morning).center(), Qt::LeftButton);
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& viewer = *Dialogs().front();
  EXPECT_EQ(viewer.Mode(), CNoteDlg::kView);
  EXPECT_TRUE(viewer.TextBox()->isReadOnly());
  EXPECT_EQ(ShownText(viewer.ElementAt(CNoteDlg::kAlarmLabel)),
            QStringLiteral("提醒时间：2014-05-07 09:00"));
  EXPECT_EQ(ShownText(viewer.ElementAt(CNoteDlg::kThirdLabel)), QStringLiteral("重复模式：不重复"));
  PressKey(&viewer, Qt::Key_Return);  // Enter closes a viewer
  ProcessEvents();
  EXPECT_TRUE(Dialogs().empty());

  // A right press on a note selects it and shows the four commands; a header only "删除便签".
  QStringList texts;
  QTimer::singleShot(0, [&] {
    QMenu* menu = WaitForOpenMenu();
    ASSERT_TRUE(menu);
    texts = MenuTexts(*menu);
    menu->close();
  });
  SendMouse(view, QEvent::MouseButtonPress, tree.ItemRect(morning).center(), Qt::RightButton);
  EXPECT_EQ(tree.GetSelectedItem(), morning);
  EXPECT_EQ(texts, (QStringList{"查看便签", "添加便签", "修改便签", "删除便签"}));
  QTimer::singleShot(0, [&] {
    QMenu* menu = WaitForOpenMenu();
    ASSERT_TRUE(menu);
    texts = MenuTexts(*menu);
    menu->close();
  });
  SendMouse(view, QEvent::MouseButtonPress, tree.ItemRect(tomorrow).center(), Qt::RightButton);
  EXPECT_EQ(texts, QStringList{"删除便签"});
  // Empty space below the rows: nothing is selected and no menu shows.
  texts.clear();
  const QPoint below(20, view->height() - 3);
  ASSERT_FALSE(tree.HitTest(below).IsValid());
  SendMouse(view, QEvent::MouseButtonPress, below, Qt::RightButton);
  ProcessEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), tomorrow);

  // Deleting a group asks first; "取消" keeps it, "确定" deletes every note in it.
  m_host.answer = 2;
  window.SendMessage(WM_COMMAND, CNoteListDlg::kDeleteNote, 0);
  EXPECT_EQ(Rows().size(), 6u);
  m_host.answer = 1;
  window.SendMessage(WM_COMMAND, CNoteListDlg::kDeleteNote, 0);
  EXPECT_EQ(m_host.asked,
            (QStringList{"确定删除这一分组的所有便签内容？", "确定删除这一分组的所有便签内容？"}));
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(tree.FindGroup(NoteGroups::kTomorrow), Item{});

  // Escape hides the window; the reminders keep running.
  window.activateWindow();
  PressKey(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  Tick("2014-05-06 18:00:00");
  EXPECT_EQ(Dialogs().size(), 1u);
}

TEST_F(NotesWindow, TreePaintsBarsAndCutsLongNotesToOneLine) {
  const QString longText = QStringLiteral("第一行\n第二行 ") + QString(60, u'长');
  AddRow(1, QStringLiteral("2014-05-06 18:00:00"), longText);
  AddRow(1, QStringLiteral("2014-05-06 19:00:00"), QStringLiteral("短"));
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  window.Open();
  ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
  CNoteTreeList& tree = window.Tree();
  const Item first{0, 0}, second{0, 1};
  tree.SelectItem(first);
  ProcessEvents();
  // The hover timer runs only while the hover bar shows.
  EXPECT_FALSE(tree.HoverTimerRunning());
  MoveMouse(tree.viewport(), tree.ItemRect(second).center());
  ProcessEvents();
  EXPECT_EQ(tree.HotItem(), second);
  EXPECT_TRUE(tree.HoverTimerRunning());
  const QImage shot = tree.viewport()->grab().toImage();
  SaveScreenshot(window.grab().toImage(), QStringLiteral("NotesWindow-bars"));
  const QRect firstLine = tree.ItemRect(first), secondLine = tree.ItemRect(second);
  const QColor select = ColorFromRef(tree.m_clrSelect), hover = ColorFromRef(tree.m_clrHover);
  EXPECT_EQ(shot.pixelColor(firstLine.right() - 2, firstLine.top() + 2), select);
  EXPECT_EQ(shot.pixelColor(secondLine.right() - 2, secondLine.top() + 2), hover);
  EXPECT_EQ(shot.pixelColor(secondLine.right() - 2, secondLine.bottom() + 4), QColor(Qt::white));
  // The long note's text stays on its own line and does not reach the right edge: it ends in
  // an ellipsis before it.
  EXPECT_TRUE(
      HasInk(shot, firstLine.adjusted(40, 0, -(firstLine.width() - 120), 0), Qt::black, select));
  EXPECT_FALSE(HasInk(shot, QRect(firstLine.right() - 3, firstLine.top(), 3, firstLine.height()),
                      Qt::black, select));
  // Leaving the tree takes the hover bar away.
  MoveMouse(&window, QPoint(200, 40));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tree.viewport(), &leave);
  EXPECT_FALSE(tree.HotItem().IsValid());
  EXPECT_FALSE(tree.HoverTimerRunning());
  // Collapsed groups of many notes still scroll by pixels.
  for (int i = 0; i < 40; ++i)
    AddRow(1, QStringLiteral("2014-05-06 20:00:00"), QString::number(i));
  window.ScanAlarms();
  EXPECT_GT(tree.verticalScrollBar()->maximum(), 0);
}

TEST_F(NotesWindow, Screenshots) {
  AddRow(1, QStringLiteral("2014-05-06 18:00:00"), QStringLiteral("下班前提交周报"), kWeekly);
  AddRow(1, QStringLiteral("2014-05-07 09:30:00"), QStringLiteral("和 Bob 对一下发布计划"));
  AddRow(1, QStringLiteral("2014-05-20 14:00:00"), QStringLiteral("续签合同"));
  AddRow(1, QStringLiteral("2014-05-01 09:00:00"), QStringLiteral("交水电费"));
  AddRow(0, QStringLiteral("2014-05-01 09:00:00"), QStringLiteral("会议室密码 4821"));
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  window.Open();
  ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
  for (int group : {NoteGroups::kTomorrow, NoteGroups::kPassed, NoteGroups::kPlain})
    window.Tree().Expand(window.Tree().FindGroup(group), true);
  ProcessEvents();
  const QImage list = Grab(&window);
  SaveScreenshot(list, QStringLiteral("NotesWindow-list"));
  EXPECT_EQ(list.size(), QSize(360, 400));
  // The add button and the separator line are drawn.
  EXPECT_EQ(list.pixelColor(200, 79), QColor(196, 201, 205));

  window.OnControlClick(CNoteListDlg::kAdd);
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& add = *Dialogs().front();
  ProcessEvents();
  const QImage addShot = Grab(&add);
  SaveScreenshot(addShot, QStringLiteral("NotesWindow-add-dialog"));
  EXPECT_EQ(addShot.size(), QSize(360, 340));
  EXPECT_TRUE(add.DatePicker()->isVisible());
  EXPECT_EQ(add.ElementAt(CNoteDlg::kHourLabel).m_strText, QStringLiteral("时"));
  EXPECT_EQ(add.ElementAt(CNoteDlg::kMinuteLabel).m_strText, QStringLiteral("分"));
  // The reminder row fits the window, left to right without overlaps.
  const int checkRight = add.ElementAt(CNoteDlg::kRemindCheck).ClientRect().right();
  EXPECT_LT(checkRight, add.DatePicker()->geometry().left());
  EXPECT_LT(add.ElementAt(CNoteDlg::kMinuteLabel).ClientRect().right(), add.width());
  add.OnControlClick(CNoteDlg::kCancel);
  ProcessEvents();

  Tick("2014-05-06 18:00:00");
  ASSERT_EQ(Dialogs().size(), 1u);
  CNoteDlg& popup = *Dialogs().front();
  ProcessEvents();
  const QImage popupShot = Grab(&popup);
  SaveScreenshot(popupShot, QStringLiteral("NotesWindow-reminder"));
  EXPECT_FALSE(popup.DatePicker()->isVisible());
  EXPECT_TRUE(popup.ThirdList()->isVisible());
  EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
  // The line above the remind-again row.
  EXPECT_EQ(popupShot.pixelColor(100, 244), ColorFromRef(g_skinColors.qcolor[11]));
}

TEST_F(NotesWindow, MidnightMovesTomorrowsRemindersToToday) {
  AddRow(1, QStringLiteral("2014-05-07 00:00:30"), QStringLiteral("半夜"));
  m_host.now = At("2014-05-06 23:59:58");
  Window();
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("明天: 半夜")});
  Tick("2014-05-06 23:59:59");
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("明天: 半夜")});
  // The first look of the new day scans again.
  Tick("2014-05-07 00:00:00");
  EXPECT_EQ(TreeTexts(), QStringList{QStringLiteral("今天: 半夜")});
  Tick("2014-05-07 00:00:30");
  ASSERT_EQ(Dialogs().size(), 1u);
  // A clock set back an hour looks on from the new time without popping again.
  Tick("2014-05-06 23:30:00");
  Tick("2014-05-06 23:30:01");
  EXPECT_EQ(Dialogs().size(), 1u);
}

// The window looks at the clock when something can fall due, not every second: at the next
// reminder's or follow-up's second, at midnight, and at least once a minute.
TEST_F(NotesWindow, LooksAtTheClockOnlyWhenSomethingCanFallDue) {
  AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("站会"));
  m_host.now = At("2014-05-06 08:59:30");
  CNoteListDlg& window = Window();
  EXPECT_TRUE(window.LookArmed());
  EXPECT_EQ(window.NextLookAt(), At("2014-05-06 09:00:00"));
  // Further away, the look comes once a minute.
  Tick("2014-05-06 08:50:00");
  EXPECT_EQ(window.NextLookAt(), At("2014-05-06 08:51:00"));
  Tick("2014-05-06 09:00:00");
  ASSERT_EQ(Dialogs().size(), 1u);
  // A note added later moves the look to its second; a passed one-off reminder does not.
  AddRow(1, QStringLiteral("2014-05-06 09:00:20"), QStringLiteral("电话"));
  window.ScanAlarms();
  EXPECT_EQ(window.NextLookAt(), At("2014-05-06 09:00:20"));
  // Before midnight the look comes at the first second of the new day, which scans again.
  AddRow(1, QStringLiteral("2014-05-07 00:00:30"), QStringLiteral("半夜"));
  Tick("2014-05-06 23:59:40");
  EXPECT_EQ(window.NextLookAt(), At("2014-05-07 00:00:00"));
  Tick("2014-05-07 00:00:00");
  EXPECT_EQ(window.NextLookAt(), At("2014-05-07 00:00:30"));
}

// The armed look runs by itself and pops the reminder of its second.
TEST_F(NotesWindow, ArmedLookPopsTheReminderOfItsSecond) {
  AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("一次"));
  m_host.now = At("2014-05-06 08:59:59");
  CNoteListDlg& window = Window();
  ASSERT_EQ(window.NextLookAt(), At("2014-05-06 09:00:00"));
  m_host.now = At("2014-05-06 09:00:00");
  ASSERT_TRUE(WaitUntil([&] { return Dialogs().size() == 1u; }));
  EXPECT_EQ(Dialogs().front()->Note().context, QStringLiteral("一次"));
  EXPECT_EQ(window.NextLookAt(), At("2014-05-06 09:01:00"));
}

// A scan between two looks still pops what fell due by the lists as they were (a look that
// came late), and a note saved for a second that has passed does not pop.
TEST_F(NotesWindow, ScanBetweenLooksKeepsWhatFellDue) {
  AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("一次"));
  m_host.now = At("2014-05-06 08:59:59");
  CNoteListDlg& window = Window();
  m_host.now = At("2014-05-06 09:00:05");
  AddRow(1, QStringLiteral("2014-05-06 09:00:03"), QStringLiteral("刚过"));
  window.ScanAlarms();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs().front()->Note().context, QStringLiteral("一次"));
  Tick("2014-05-06 09:00:06");
  EXPECT_EQ(Dialogs().size(), 1u);
}

TEST_F(NotesWindow, MaximisesFromItsButtonAndTitleStrip) {
  m_host.now = At("2014-05-06 10:00:00");
  CNoteListDlg& window = Window();
  window.Open();
  ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
  const QRect normal = window.geometry();
  EXPECT_EQ(window.ElementAt(CNoteListDlg::kMaximize).m_nSrcX, 120);
  window.OnControlClick(CNoteListDlg::kMaximize);
  ProcessEvents();
  EXPECT_TRUE(window.m_bMaximized);
  EXPECT_EQ(window.ElementAt(CNoteListDlg::kMaximize).m_nSrcX, 0);
  EXPECT_GT(window.width(), normal.width());
  // A double-click in the title strip, left of the minimise button, restores it.
  DoubleClickMouse(&window, QPoint(100, 12));
  ProcessEvents();
  EXPECT_FALSE(window.m_bMaximized);
  EXPECT_EQ(window.geometry(), normal);
  EXPECT_EQ(window.ElementAt(CNoteListDlg::kMaximize).m_nSrcX, 120);
  // The window is never smaller than 360 x 400.
  window.resize(200, 200);
  ProcessEvents();
  EXPECT_EQ(window.size(), CNoteListDlg::kLeastSize);
  // Its close button only hides it.
  window.OnControlClick(CNoteListDlg::kClose);
  EXPECT_FALSE(window.isVisible());
}

// A one-off reminder must not lie in the past; its seconds are always 00, so the current minute
// is refused from its second 01 on, unless the reminder repeats or is no reminder at all.
TEST_F(NotesWindow, OneOffReminderInTheCurrentMinute) {
  struct Case {
    const char* what;
    const char* now;
    int check;
    int mode;
    bool saved;
  } cases[] = {
      {"at second 00", "2014-05-06 10:00:00", 1, kNone, true},
      {"at second 01", "2014-05-06 10:00:01", 1, kNone, false},
      {"repeating, at second 01", "2014-05-06 10:00:01", 1, kWeekly, true},
      {"plain note, at second 01", "2014-05-06 10:00:01", 0, kNone, true},
  };
  m_host.now = At("2014-05-06 09:00:00");
  CNoteListDlg& window = Window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Rows().size();
    m_host.asked.clear();
    m_host.now = At(c.now);
    window.AddNote();
    ASSERT_EQ(Dialogs().size(), 1u);
    CNoteDlg& dialog = *Dialogs().front();
    FocusText(dialog);
    TypeText(QString::fromLatin1(c.what));
    dialog.DatePicker()->SetDate(QDate(2014, 5, 6));
    dialog.HourList()->SetCurSel(10);
    dialog.MinuteList()->SetCurSel(0);
    dialog.ElementAt(CNoteDlg::kRemindCheck).m_nCheck = c.check;
    dialog.ThirdList()->SetCurSel(c.mode);
    Click(dialog, CNoteDlg::kSave);
    Deliver();
    EXPECT_EQ(Rows().size(), before + (c.saved ? 1 : 0));
    EXPECT_EQ(m_host.asked.isEmpty(), c.saved);
    if (!c.saved) {
      dialog.OnControlClick(CNoteDlg::kCancel);
      ProcessEvents();
    }
  }
}

TEST_F(NotesWindow, NoSoundWhileTheSoundSwitchIsOff) {
  UserSetup::Instance().voiceOn = 0;
  AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("静音"));
  m_host.now = At("2014-05-06 08:59:59");
  Window();
  Tick("2014-05-06 09:00:00");
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_TRUE(m_sounds.played.empty());
}

}  // namespace
