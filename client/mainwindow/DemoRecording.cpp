#include "DemoRecording.h"

#include <QTimer>
#include <QWidget>

#include "HistoryCalls.h"
#include "IncomingEventCalls.h"
#include "MainWindowTabs.h"
#include "MessageBoxEntryCalls.h"
#include "MessageBoxTipCalls.h"
#include "WindowWatch.h"

CDemoRecording::CDemoRecording(QWidget& window, MainWindowTabs& tabs, std::function<void()> end)
    : m_window(window), m_tabs(tabs), m_end(std::move(end)) {}

void CDemoRecording::ContactListsShown() {
  if (!WindowWatch::Active()) {
    // Not recording, the conversation with the colleague PELQUARDO_DEMO_CHAT names opens once
    // and stays open (the idle measurement of the program with a conversation window).
    const QString colleague = qEnvironmentVariable("PELQUARDO_DEMO_CHAT");
    MainWindowPane* pane = m_tabs.Pane(PaneSlot::Organisation);
    if (m_bNamedChatOpened || !pane || colleague.isEmpty()) return;
    m_bNamedChatOpened = true;
    pane->OpenColleague(colleague);
    return;
  }
  if (m_bRecordedWithContacts) return;
  m_bRecordedWithContacts = true;
  QTimer::singleShot(0, &m_window, [this] {
    m_tabs.SelectOrganisation();
    MainWindowPane* pane = m_tabs.Pane(PaneSlot::Organisation);
    if (pane) pane->OpenFirstDepartment();
    WindowWatch::Capture(&m_window);
    // The other contact lists as they arrived, each on its own tab, then back to the first.
    m_tabs.SelectFriends();
    WindowWatch::Capture(&m_window, QStringLiteral("friends"));
    m_tabs.SelectPublicGroups();
    WindowWatch::Capture(&m_window, QStringLiteral("publicgroups"));
    m_tabs.SelectContactGroups();
    WindowWatch::Capture(&m_window, QStringLiteral("contactgroups"));
    m_tabs.SelectOrganisation();
    // Then the conversation of the public group the demo names and the one with the colleague
    // it names, each recorded when it shows, before the program ends.
    const QString group = qEnvironmentVariable("PELQUARDO_DEMO_GROUP");
    if (MainWindowPane* groups = m_tabs.Pane(PaneSlot::PublicGroups); groups && !group.isEmpty())
      groups->OpenGroup(group);
    const QString colleague = qEnvironmentVariable("PELQUARDO_DEMO_CHAT");
    if (pane && !colleague.isEmpty()) {
      m_nDemoColleagueId = pane->ColleagueId(colleague);
      pane->OpenColleague(colleague);
    }
    // Two turns of the event loop later that window has been recorded. Then the demo ends,
    // or, when messages are to wait for the user, the recent tab is recorded once they are all
    // in the message box (the box tells the window of each change) and the demo ends then.
    QTimer::singleShot(0, &m_window, [this] {
      QTimer::singleShot(0, &m_window, [this] {
        m_nDemoWaitingItems = qEnvironmentVariableIntValue("PELQUARDO_DEMO_WAITING");
        if (m_nDemoWaitingItems <= 0) {
          EndDemo();
        } else {
          // The messages may all be in the box already, with no change left to report.
          RecordWaitingMessages();
        }
      });
    });
  });
}

void CDemoRecording::RecordWaitingMessages() {
  if (m_nDemoWaitingItems <= 0 ||
      MessageBoxEntryCalls::Current().WaitingItemCount() < m_nDemoWaitingItems)
    return;
  m_nDemoWaitingItems = 0;
  m_tabs.SelectTab(MainWindowTabs::kRecentTab);
  WindowWatch::Capture(&m_window);
  // The tray pop-up that lists them, then the message box window with them, each recorded when
  // it shows; the demo ends after that.
  MessageBoxTipCalls& tip = MessageBoxTipCalls::Current();
  tip.UpdateAndPlace(false);
  // Recorded at once: the pop-up's own timer hides it at its next tick, the pointer being on
  // neither the tray nor the pop-up, which may come before the recording of a shown window.
  if (QWidget* window = tip.Window(); window && window->isVisible()) WindowWatch::Capture(window);
  QTimer::singleShot(0, &m_window, [this] {
    QTimer::singleShot(0, &m_window, [this] {
      IncomingEventCalls::Current().OpenMessageBox(0);
      QTimer::singleShot(0, &m_window,
                         [this] { QTimer::singleShot(0, &m_window, [this] { EndDemo(); }); });
    });
  });
}

void CDemoRecording::EndDemo() {
  if (m_nDemoColleagueId != 0 && qEnvironmentVariable("PELQUARDO_DEMO_MANAGER") == u"1")
    HistoryCalls::Current().OpenHistoryFor(1, m_nDemoColleagueId, false);
  WindowWatch::WhenRecorded([this] { m_end(); });
}
