#pragma once
// What the program holds for its whole run besides the application object and its sounds:
// the received and sent attachments with the attachment workers of every sign-in, and the
// public files the connection announces, and the conversation windows' served remote-assistance
// sessions over the X11 desktop, each registered for as long as the object lives.
// main() makes one; a benchmark that runs the whole client in a process makes one too.

#include "AttachmentTransfers.h"
#include "AttachmentWorkersForSignIn.h"
#include "OfflineFileDownloads.h"
#include "RemoteAssistSessionsForChat.h"
#include "XcbDesktop.h"

class ProgramServices {
 public:
  ProgramServices() {
    m_attachments.Register();
    RemoteDesktop::Register(&m_desktop);
    RemoteAssistSessions::Register(&m_assistSessions);
  }
  ~ProgramServices() {
    RemoteAssistSessions::Register(nullptr);
    RemoteDesktop::Register(nullptr);
  }
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

 private:
  AttachmentTransfers m_attachments;
  AttachmentWorkersForSignIn m_attachmentWorkers{m_attachments};
  OfflineFileDownloads m_publicFiles;
  XcbDesktop m_desktop;
  RemoteAssistSessionsForChat m_assistSessions;
};
