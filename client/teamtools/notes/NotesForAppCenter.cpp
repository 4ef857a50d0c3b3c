/*
 * Connects the application centre's calls to the notes window: the object registers itself as the
 * current NoteWindowCalls, builds the window on first use and hands it a host for clock, time zone
 * and questions.
 */
#include "NotesForAppCenter.h"

#include <ctime>

#include "MsgBoxDlg.h"
#include "NoteHost.h"
#include "NoteListDlg.h"
#include "NoteStatements.h"
#include "ShowMsgBox.h"

namespace {

class SystemNoteHost final : public NoteHost {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  QTimeZone TimeZone() override { return QTimeZone::systemTimeZone(); }
  int Ask(QWidget* over, const QString& text, Buttons buttons) override {
    const QString title = QStringLiteral("提示");
    if (buttons != Buttons::kYesNo)
      return ShowMsgBox(over, text, 0, title, 1, buttons == Buttons::kOk ? 0 : 1);
    CMsgBoxDlg box(over, text, title, 1, true);
    box.m_bYesNo = true;
    return static_cast<int>(box.DoModal());
  }
};

}  // namespace

NotesForAppCenter::NotesForAppCenter() : m_host(std::make_unique<SystemNoteHost>()) {
  NoteWindowCalls::Register(this);
}

NotesForAppCenter::~NotesForAppCenter() {
  // Clears the registration only while it still points to this object, so one registered later
  // stays in place.
  if (&NoteWindowCalls::Current() == this) NoteWindowCalls::Register(nullptr);
}

void NotesForAppCenter::CreateHidden() {
  if (m_window) return;
  // m_window is declared after m_host and is therefore destroyed first, while the host it was
  // given still exists.
  m_window = std::make_unique<CNoteListDlg>(*m_host, NoteDatabasePath());
  m_window->CreateHidden();
}

void NotesForAppCenter::Open() {
  CreateHidden();
  m_window->Open();
}
