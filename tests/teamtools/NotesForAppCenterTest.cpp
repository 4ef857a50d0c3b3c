// The notes window as the application centre reaches it: registered for the signed-in period,
// made hidden once with its reminders running, shown from the launcher.

#include <gtest/gtest.h>

#include "NoteListDlg.h"
#include "NoteWindowCalls.h"
#include "NotesForAppCenter.h"
#include "NotesTestSupport.h"
#include "SkinTestSupport.h"

namespace {

using NotesForAppCenterTest = NotesAccountTest;

TEST_F(NotesForAppCenterTest, MadeHiddenOnceAndShownFromTheLauncher) {
  {
    NotesForAppCenter notes;
    ASSERT_EQ(&NoteWindowCalls::Current(), &notes);
    EXPECT_EQ(notes.Window(), nullptr);
    NoteWindowCalls::Current().CreateHidden();
    CNoteListDlg* window = notes.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->LookArmed());
    NoteWindowCalls::Current().CreateHidden();
    EXPECT_EQ(notes.Window(), window);
    NoteWindowCalls::Current().Open();
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->size(), CNoteListDlg::kLeastSize);
    // Closing only hides it.
    window->close();
    ProcessEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(notes.Window(), window);
  }
  EXPECT_FALSE(NoteWindowCalls::Registered());
}

}  // namespace
