/*
 * Wires the incoming event handling of the main window together and takes it apart again. The
 * hosts are made over the contact model, the event object over the hosts, and the windows and
 * notice handlers over the event object's store. The constructor body then links the members by
 * callbacks and pointers, and registers the event object last, once those links are in place. The
 * destructor first runs out the queue and only then cuts the links.
 */
#include "MainWindowEvents.h"

#include <QDateTime>

#include "KivDlg.h"
#include "MainPanelElements.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

// The unread mail count on the main panel's "Web" button.
void ShowMailCount(const QString& caption) {
  CKivDlg* window = CKivDlg::Instance();
  if (!window) return;
  window->Element(MainElement::kWebLink).m_strText = caption;
  window->LayoutPanels();
  // QRect made from two points includes both corners, so this repaints 87 by 25 pixels, after the
  // layout has taken in the new caption.
  window->update(QRect(QPoint(106, 70), QPoint(192, 94)));
}

}  // namespace

// The members are made in the order the header declares them, so moving a declaration can break
// this: m_events must follow both hosts, and whatever takes m_events.Store() must follow m_events.
MainWindowEvents::MainWindowEvents(MainWindowContacts& contacts)
    : m_host(contacts.Model().Recent(), contacts.Panes()),
      m_incomingHost(contacts.Model()),
      m_events(m_host, m_incomingHost, contacts.Groups().Records()),
      m_window(m_events.Store(), contacts.Groups().Records(), m_host, m_incomingHost),
      m_noticeLists(m_events.Store(), contacts.Groups().Records(), m_host, m_incomingHost),
      m_checkList(contacts.Groups().Records()),
      m_noticeHost(contacts.Model().Store(), m_host),
      m_presence(contacts.Model().Store(), m_presenceHost),
      m_mail(ShowMailCount),
      m_signatureHost(contacts.Model().Store()),
      m_signature(m_signatureHost, contacts.Model().Store()),
      m_visitors(m_incomingHost, contacts.Model().Store()),
      m_fileOffers(m_host, m_incomingHost, m_events.FileOffers(),
                   {[] { return QDateTime::currentSecsSinceEpoch(); },
                    [this](std::int32_t sender) { return m_events.ReceiveFolderForSender(sender); },
                    nullptr,
                    [this](QueuedEvent event) { m_events.Queue().RunInOrder(std::move(event)); }}),
      m_calls(m_host, m_incomingHost, m_events.Store(),
              [] { return QDateTime::currentSecsSinceEpoch(); }) {
  // m_calls is declared last and so destroyed before m_serverNotices, which is why the destructor
  // takes this callback back.
  m_serverNotices.SetCallNotices(
      [this](WPARAM subCode, LPARAM lParam) { return m_calls.OnServerNotice(subCode, lParam); });
  m_serverNotices.SetEventQueue(&m_events.Queue());
  m_host.SetWindowOpen([this] { return m_window.IsOpen(); });
  m_events.SetMessageBoxWindow([this] { m_window.OpenOrRestore(); });
  m_events.SetSignatureEditor([this] { m_signature.BeginSignatureEdit(); });
  m_events.SetVisitorSessions(&m_visitors);
  m_events.SetAfterLoad([this] { m_offlineFiles.OfferKeptDownloads(); });
  IncomingEventCalls::Register(&m_events);
  MessageBoxEntryCalls::Register(&m_events);
}

MainWindowEvents::~MainWindowEvents() {
  // What still waits is presented while every window and host it may reach is here.
  m_events.Queue().Finish();
  // Members declared after m_events, such as m_visitors and m_offlineFiles, are destroyed before
  // it, so its links to them are cut while both ends still exist.
  m_serverNotices.SetEventQueue(nullptr);
  m_events.SetVisitorSessions(nullptr);
  m_events.SetAfterLoad(nullptr);
  m_serverNotices.SetCallNotices(nullptr);
  MessageBoxEntryCalls::Register(nullptr);
  IncomingEventCalls::Register(nullptr);
}
