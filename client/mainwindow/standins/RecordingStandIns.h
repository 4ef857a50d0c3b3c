#pragma once
// The recording stand-ins of every subsystem the main window calls that is not built yet,
// registered for as long as this object lives (the program makes one at start-up, tests one
// per fixture). A subsystem that registers its own implementation afterwards replaces its
// stand-in; at the end only the stand-ins still registered are taken back.

#include "ContactModelStandIn.h"
#include "ContactPaneStandIn.h"
#include "FeedStandIn.h"
#include "FileTransferStandIn.h"
#include "IncomingEventStandIn.h"
#include "MainPanelStandIn.h"
#include "SettingsStandIn.h"
#include "SyncResultStandIn.h"
#include "TipsStandIn.h"

class RecordingStandIns {
 public:
  RecordingStandIns();
  ~RecordingStandIns();
  RecordingStandIns(const RecordingStandIns&) = delete;
  RecordingStandIns& operator=(const RecordingStandIns&) = delete;

 private:
  template <typename Visit>
  void ForEach(Visit visit);

  ContactModelStandIn m_contactModel;
  ContactPaneStandIn m_contactPanes;
  FeedStandIn m_feed;
  FileTransferStandIn m_fileTransfer;
  IncomingEventStandIn m_incomingEvents;
  MainPanelStandIn m_mainPanel;
  SettingsStandIn m_settings;
  SyncResultStandIn m_syncResults;
  TipsStandIn m_tips;
};
