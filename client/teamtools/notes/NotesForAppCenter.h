#pragma once
// The notes window of the signed-in period as the application centre reaches it
// (NoteWindowCalls.h): made hidden when the centre initialises, so that the reminders run from
// sign-in on, shown from the notes launcher, and gone with the period. It runs on the system's
// clock and local time zone and asks the user through the skinned message box.

#include <memory>

#include "NoteWindowCalls.h"

class CNoteListDlg;
class NoteHost;

class NotesForAppCenter final : public NoteWindowCalls {
 public:
  NotesForAppCenter();
  ~NotesForAppCenter() override;
  NotesForAppCenter(const NotesForAppCenter&) = delete;
  NotesForAppCenter& operator=(const NotesForAppCenter&) = delete;

  void CreateHidden() override;
  void Open() override;

  CNoteListDlg* Window() const { return m_window.get(); }

 private:
  std::unique_ptr<NoteHost> m_host;
  std::unique_ptr<CNoteListDlg> m_window;
};
