#include "MainWindowEvents.h"

#include "contactviews/bridges/MainWindowContacts.h"

MainWindowEvents::MainWindowEvents(MainWindowContacts& contacts)
    : m_host(contacts.Model().Recent(), contacts.Panes()),
      m_incomingHost(contacts.Model()),
      m_events(m_host, m_incomingHost, contacts.Groups().Records()),
      m_window(m_events.Store(), contacts.Groups().Records(), m_host, m_incomingHost) {
  m_host.SetWindowOpen([this] { return m_window.IsOpen(); });
  m_events.SetMessageBoxWindow([this] { m_window.OpenOrRestore(); });
  IncomingEventCalls::Register(&m_events);
  MessageBoxEntryCalls::Register(&m_events);
}

MainWindowEvents::~MainWindowEvents() {
  MessageBoxEntryCalls::Register(nullptr);
  IncomingEventCalls::Register(nullptr);
}
