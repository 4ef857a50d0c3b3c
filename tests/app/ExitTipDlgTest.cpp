/*
 * Runs the exit prompt modally against a settings file in a temporary folder and drives it with
 * simulated mouse and key input. RunDialog queues the input before entering the modal loop, and
 * Click turns an element into a mouse press and release. One test compares the return value, the
 * file and the UserSetup object after each way of leaving the dialog; the other checks its size
 * and drawn question.
 */
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "Colorref.h"
#include "ExitTipDlg.h"
#include "GeneratedSkin.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

using Id = CExitTipDlg::Element;

// DoModal blocks, so the steps are queued first and run from inside its event loop. The
// by-reference captures stay valid because this frame outlives that loop. The drive callback has
// to end the dialog, or DoModal does not return.
INT_PTR RunDialog(CExitTipDlg& dlg, const std::function<void(CExitTipDlg&)>& drive) {
  QTimer::singleShot(0, &dlg, [&] {
    ShowActive(&dlg);
    EXPECT_TRUE(WaitUntil([&] {
      return QApplication::activeWindow() == &dlg && dlg.isAncestorOf(QApplication::focusWidget());
    }));
    ProcessEvents();
    drive(dlg);
  });
  return dlg.DoModal();
}

void Click(CExitTipDlg& dlg, Id id) {
  const QPoint at = dlg.ElementAt(id).ClientRect().center();
  MoveMouse(&dlg, at);
  PressMouse(&dlg, at);
  ReleaseMouse(&dlg, at);
}

class ExitTipDlgTest : public ::testing::Test {
 protected:
  ExitTipDlgTest() { m_setup.SetFilePath(m_dir.filePath(QStringLiteral("setup.ini"))); }

  // The fallback "unset" tells a key that was never written from one stored as "0" or "1".
  QString Written(const char* key) const {
    return ProfileIni::GetString(m_setup.filePath, QStringLiteral("BaseSetup"),
                                 QString::fromLatin1(key), QStringLiteral("unset"));
  }

  GeneratedSkin m_skin;
  QTemporaryDir m_dir;
  UserSetup m_setup;
};

TEST_F(ExitTipDlgTest, OpensWithTheStoredChoiceAndSavesOnlyOnConfirmation) {
  struct Case {
    const char* name;
    int isHide;
    std::vector<Id> clicks;  // then the last step
    int lastKey;             // 0: no key
    INT_PTR result;
    const char* ishide;    // written, or "unset"
    const char* nshowtip;  // written, or "unset"
  };
  const Case cases[] = {
      {"Enter at once confirms the hide choice, not asking again",
       1,
       {},
       Qt::Key_Return,
       1,
       "1",
       "0"},
      {"quit chosen, asking kept", 1, {Id::kQuit, Id::kNoTip, Id::kOk}, 0, 1, "0", "1"},
      {"the selected radio stays selected", 0, {Id::kQuit, Id::kOk}, 0, 1, "0", "0"},
      {"Escape after a change writes nothing", 0, {Id::kHide}, Qt::Key_Escape, 2, "unset", "unset"},
      {"Cancel writes nothing", 1, {Id::kQuit, Id::kCancel}, 0, 2, "unset", "unset"},
      {"the close button writes nothing", 1, {Id::kClose}, 0, 2, "unset", "unset"},
  };
  for (const Case& c : cases) {
    // Without this, values saved by an earlier case would show up where a cancelled case expects
    // "unset".
    QFile::remove(m_setup.filePath);
    m_setup.isHide = c.isHide;
    m_setup.nShowTip = 1;
    CExitTipDlg dlg(m_setup);
    bool openedAsStored = false;
    const INT_PTR result = RunDialog(dlg, [&](CExitTipDlg& d) {
      // The no-tip box opens checked and is saved inverted: left alone, OK writes nshowtip=0; one
      // click on kNoTip clears it, and OK writes 1.
      openedAsStored = d.ElementAt(Id::kHide).m_nCheck == (c.isHide != 0) &&
                       d.ElementAt(Id::kQuit).m_nCheck == (c.isHide == 0) &&
                       d.ElementAt(Id::kNoTip).m_nCheck == 1;
      for (Id id : c.clicks)
        Click(d, id);
      if (c.lastKey != 0) PressKey(&d, c.lastKey);
    });
    EXPECT_TRUE(openedAsStored) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(Written("ishide"), QString::fromLatin1(c.ishide)) << c.name;
    EXPECT_EQ(Written("nshowtip"), QString::fromLatin1(c.nshowtip)) << c.name;
    if (c.result == 1) {  // memory follows the file
      EXPECT_EQ(QString::number(m_setup.isHide), QString::fromLatin1(c.ishide)) << c.name;
      EXPECT_EQ(QString::number(m_setup.nShowTip), QString::fromLatin1(c.nshowtip)) << c.name;
    }
  }
}

TEST_F(ExitTipDlgTest, Screenshot) {
  m_setup.isHide = 1;
  CExitTipDlg dlg(m_setup);
  QImage shot;
  RunDialog(dlg, [&](CExitTipDlg& d) {
    shot = Grab(&d);
    // Ends the modal loop once the picture is taken; 2 is also the result the cancelling cases
    // expect.
    d.EndDialogEx(2);
  });
  // The grab is in device pixels: at a ratio of 2, 584 x 390 becomes 292 x 195.
  ASSERT_EQ(shot.size() / shot.devicePixelRatio(), QSize(292, 195));
  // The question is drawn.
  const CExControl& question = dlg.ElementAt(Id::kQuestion);
  EXPECT_TRUE(HasInk(shot, question.ClientRect(), ColorFromRef(g_skinColors.qcolor[10])));
  SaveScreenshot(shot, QStringLiteral("exit-tip"));
}

}  // namespace
