// The settings' small windows driven with events over the generated skin: the rules manager
// with its editor (senders and folder given by the test's choosers), the muted conversations
// and the choice of mail folders.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "ContactSettings.h"
#include "FileRuleSet.h"
#include "GeneratedSkin.h"
#include "NohintDlg.h"
#include "ProfileIni.h"
#include "ProgramModule.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "SendFileRuleDlg.h"
#include "SetRulesDlg.h"
#include "SetupMailWarn.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"
#include "UserSetup.h"

namespace {

using namespace Qt::StringLiterals;

class ToolWindows : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
  }
  static void Click(QWidget* window, const CExControl& element) {
    const QPoint at = element.ClientRect().center();
    PressMouse(window, at);
    ReleaseMouse(window, at);
  }
  // Runs the modal dialog, doing each step from its event loop in turn.
  template <typename Dialog>
  static INT_PTR Run(Dialog& dialog, std::vector<std::function<void()>> steps) {
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [&dialog, steps, next](std::size_t at) {
      if (at >= steps.size()) return;
      steps[at]();
      QTimer::singleShot(0, &dialog, [next, at] { (*next)(at + 1); });
    };
    QTimer::singleShot(0, &dialog, [&dialog, next] {
      ShowActive(&dialog);
      (*next)(0);
    });
    const INT_PTR result = dialog.DoModal();
    *next = nullptr;
    return result;
  }

  GeneratedSkin m_skin;
  RecordingPrompts m_prompts;
};

// New and changed rules come from the editor, whose senders and folder the choosers give;
// the editor refuses empty senders; "上移" and "确定" write the new order.
TEST_F(ToolWindows, TheRulesManagerAddsEditsMovesAndDeletes) {
  CSendFileRuleDlg manager(nullptr);
  const std::vector<std::pair<QString, QString>> added = {{u"1002"_qs, u"bob"_qs},
                                                          {u"5"_qs, u"总部->研发部"_qs}};
  QImage shot;
  // After the second rule: its row is chosen; it moves up, and "确定" writes the order.
  const std::function<void()> checkAndMove = [&] {
    ASSERT_EQ(manager.List().topLevelItemCount(), 2);
    EXPECT_EQ(manager.List().topLevelItem(1)->text(0), u"总部->研发部"_qs);
    EXPECT_EQ(manager.List().topLevelItem(1)->text(1), u"/data/5/"_qs);
    EXPECT_EQ(manager.SelectedRows(), std::vector<int>{1});
    EXPECT_TRUE(manager.ElementAt(CSendFileRuleDlg::kUp).m_bEnabled);
    EXPECT_FALSE(manager.ElementAt(CSendFileRuleDlg::kDown).m_bEnabled);
    shot = Grab(&manager);
    Click(&manager, manager.ElementAt(CSendFileRuleDlg::kUp));
    QTimer::singleShot(0, &manager, [&] {
      EXPECT_EQ(manager.List().topLevelItem(0)->text(0), u"总部->研发部"_qs);
      Click(&manager, manager.ElementAt(CSendFileRuleDlg::kOk));
    });
  };
  std::size_t editorRuns = 0;
  manager.SetRunEditor([&](CSetRulesDlg& editor) {
    const std::pair<QString, QString> senders = added.at(editorRuns++);
    std::vector<std::function<void()>> steps;
    if (editorRuns == 1) {
      // Saving without senders is refused; the editor stays open.
      steps.push_back([&] { Click(&editor, editor.ElementAt(CSetRulesDlg::kSave)); });
      steps.push_back([&] { EXPECT_EQ(m_prompts.told, QStringList{u"发送者不能为空！"_qs}); });
    }
    steps.push_back([&, senders] {
      m_prompts.senders = SetupPrompts::Senders{senders.first, senders.second};
      m_prompts.folder = u"/data/"_qs + senders.first;
      Click(&editor, editor.ElementAt(CSetRulesDlg::kAdd));
    });
    steps.push_back([&] { Click(&editor, editor.ElementAt(CSetRulesDlg::kBrowse)); });
    steps.push_back([&] {
      EXPECT_EQ(editor.SenderBox().text(), m_prompts.senders->names);
      EXPECT_TRUE(editor.PathBox().text().endsWith(u'/'));
      Click(&editor, editor.ElementAt(CSetRulesDlg::kSave));
    });
    const int result = static_cast<int>(Run(editor, steps));
    // The manager goes on once the editor has ended.
    QTimer::singleShot(0, &manager, [&] {
      if (editorRuns == 1)
        Click(&manager, manager.ElementAt(CSendFileRuleDlg::kNew));
      else
        checkAndMove();
    });
    return result;
  });
  const INT_PTR result =
      Run(manager, {[&] {
            EXPECT_FALSE(manager.ElementAt(CSendFileRuleDlg::kModify).m_bEnabled);
            Click(&manager, manager.ElementAt(CSendFileRuleDlg::kNew));
          }});
  EXPECT_EQ(result, 1);
  SaveScreenshot(shot, u"settings-file-rules"_qs);
  FileRuleSet stored;
  stored.Load();
  ASSERT_EQ(stored.Rules().size(), 2u);
  EXPECT_EQ(stored.Rules()[0]->id, u"5"_qs);
  EXPECT_EQ(stored.Rules()[1]->id, u"1002"_qs);
  EXPECT_EQ(stored.Rules()[1]->path, u"/data/1002/"_qs);

  // Deleting the selected rule at once; closing without "确定" keeps it deleted.
  CSendFileRuleDlg again(nullptr);
  EXPECT_EQ(Run(again, {[&] {
                          ASSERT_EQ(again.List().topLevelItemCount(), 2);
                          again.List().topLevelItem(0)->setSelected(true);
                          Click(&again, again.ElementAt(CSendFileRuleDlg::kDelete));
                        },
                        [&] {
                          EXPECT_EQ(again.List().topLevelItemCount(), 1);
                          Click(&again, again.ElementAt(CSendFileRuleDlg::kClose));
                        }}),
            2);
  stored.Load();
  ASSERT_EQ(stored.Rules().size(), 1u);
  EXPECT_EQ(stored.Rules()[0]->id, u"1002"_qs);
}

// Two people the directory knows; 1003 it does not know any more.
class TwoPeople : public ContactDirectory {
 public:
  TwoPeople() { Register(this); }
  ~TwoPeople() override { Register(nullptr); }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (id != 1002 && id != 1004) return;
    info.m_nId = id;
    info.m_strName = id == 1002 ? u"鲍勃"_qs : u"戴夫"_qs;
  }
};

// The muted people the directory knows are listed; lifting the mute of the selected rows
// sends one request with their ids and empties the list; an unknown id stays muted; without
// a sign-in nothing changes.
TEST_F(ToolWindows, TheMutedConversationsLiftTheSelectedMutes) {
  const TwoPeople people;
  for (std::uint32_t id : {1002u, 1003u, 1004u})
    SetMessageNoHint(0, 0, id, 100);
  TakeQueuedPackets();
  bool signedIn = false;
  CNohintDlg dialog(nullptr, 0);
  dialog.SetSignedIn([&] { return signedIn; });
  QImage shot;
  const auto selectAll = [&] {
    for (int row = 0; row < dialog.List().topLevelItemCount(); ++row)
      dialog.List().topLevelItem(row)->setSelected(true);
  };
  EXPECT_EQ(Run(dialog, {[&] {
                           EXPECT_EQ(dialog.windowTitle(), u"屏蔽会话管理"_qs);
                           EXPECT_EQ(dialog.RowIds(), (std::vector<std::uint32_t>{1002, 1004}));
                           EXPECT_FALSE(dialog.ElementAt(CNohintDlg::kUnmute).m_bEnabled);
                           selectAll();
                           EXPECT_TRUE(dialog.ElementAt(CNohintDlg::kUnmute).m_bEnabled);
                           shot = Grab(&dialog);
                           Click(&dialog, dialog.ElementAt(CNohintDlg::kUnmute));
                         },
                         [&] {
                           EXPECT_EQ(m_prompts.told, QStringList{u"请先登录再进行操作！"_qs});
                           EXPECT_TRUE(TakeQueuedPackets().empty());
                           signedIn = true;
                           selectAll();
                           PressKey(&dialog, Qt::Key_Return);
                         },
                         [&] {
                           EXPECT_EQ(dialog.List().topLevelItemCount(), 0);
                           EXPECT_FALSE(dialog.ElementAt(CNohintDlg::kUnmute).m_bEnabled);
                           Click(&dialog, dialog.ElementAt(CNohintDlg::kClose));
                         }}),
            2);
  SaveScreenshot(shot, u"settings-muted-conversations"_qs);
  EXPECT_EQ(NoHintList(0), std::vector<std::uint32_t>{1003});
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_NO_HINT_CHANGE);
  EXPECT_EQ(sent.data.size(), 20u);  // one request: transaction, operation, count, two ids
  NoHintList(0).clear();
}

// The mail folders: the dialog rereads setup.ini; OK writes the seven flags, Cancel nothing.
TEST_F(ToolWindows, TheMailFolderChoiceWritesItsSevenFlags) {
  UserSetup& setup = UserSetup::Instance();
  const QString ini = UserFolder() + u"/setup.ini"_qs;
  ProfileIni::WriteString(ini, u"BaseSetup"_qs, u"popsetmailoutbox"_qs, u"1"_qs);
  for (bool confirm : {false, true}) {
    CSetupMailWarn dialog(nullptr, setup);
    QImage shot;
    const INT_PTR result = Run(
        dialog, {[&] {
                   // The hand-written flag shows; the inbox is cleared.
                   EXPECT_EQ(dialog.ElementAt(CSetupMailWarn::kFirstFolder + 1).m_nCheck, 1);
                   Click(&dialog, dialog.ElementAt(CSetupMailWarn::kFirstFolder));
                 },
                 [&] {
                   shot = Grab(&dialog);
                   Click(&dialog,
                         dialog.ElementAt(confirm ? CSetupMailWarn::kOk : CSetupMailWarn::kCancel));
                 }});
    EXPECT_EQ(result, confirm ? IDOK : IDCANCEL);
    if (confirm) SaveScreenshot(shot, u"settings-mail-folders"_qs);
    const QString inbox =
        ProfileIni::GetString(ini, u"BaseSetup"_qs, u"popsetmailinbox"_qs, u"<none>"_qs);
    EXPECT_EQ(inbox, confirm ? u"0"_qs : u"<none>"_qs);
  }
  const char* keys[] = {"popsetmailinbox",    "popsetmailoutbox",   "popsetmailtrashbox",
                        "popsetmailfaxbox",   "popsetmailcheckbox", "popsetmailmonitorbox",
                        "popsetmailcustombox"};
  const char* values[] = {"0", "1", "0", "1", "1", "0", "1"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(ProfileIni::GetString(ini, u"BaseSetup"_qs, QLatin1String(keys[i]), {}),
              QLatin1String(values[i]))
        << keys[i];
  setup.Load();
  EXPECT_EQ(setup.popSetMailCustombox, 1);
  EXPECT_EQ(setup.popSetMailOutbox, 1);
}

}  // namespace
