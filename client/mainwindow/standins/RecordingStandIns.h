#pragma once
// The recording stand-ins of every subsystem the main window calls that is not built yet,
// registered for as long as this object lives (the program makes one at start-up, tests one
// per fixture). A subsystem that registers its own implementation afterwards replaces its
// stand-in; at the end only the stand-ins still registered are taken back.

#include "AppToolStandIn.h"
#include "BroadcastWindowStandIn.h"
#include "ChatDlgStandIn.h"
#include "ContactModelStandIn.h"
#include "ContactPaneStandIn.h"
#include "ContactViewWindowStandIn.h"
#include "DataLineStandIn.h"
#include "FeedStandIn.h"
#include "FileTransferStandIn.h"
#include "GroupWindowStandIn.h"
#include "HistoryStandIn.h"
#include "IncomingEventStandIn.h"
#include "MessageBoxEntryStandIn.h"
#include "ScreenCaptureStandIn.h"
#include "SettingsStandIn.h"
#include "TipsStandIn.h"
#include "WeatherTipStandIn.h"

class RecordingStandIns {
 public:
  RecordingStandIns();
  ~RecordingStandIns();
  RecordingStandIns(const RecordingStandIns&) = delete;
  RecordingStandIns& operator=(const RecordingStandIns&) = delete;

 private:
  template <typename Visit>
  void ForEach(Visit visit);

  AppToolStandIn m_appTools;
  BroadcastWindowStandIn m_broadcastWindows;
  ChatDlgStandIn m_chatWindows;
  ContactModelStandIn m_contactModel;
  ContactPaneStandIn m_contactPanes;
  ContactViewWindowStandIn m_contactViewWindows;
  DataLineStandIn m_dataLine;
  FeedStandIn m_feed;
  FileTransferStandIn m_fileTransfer;
  GroupWindowStandIn m_groupWindows;
  HistoryStandIn m_history;
  IncomingEventStandIn m_incomingEvents;
  MessageBoxEntryStandIn m_messageBoxEntries;
  ScreenCaptureStandIn m_screenCapture;
  SettingsStandIn m_settings;
  TipsStandIn m_tips;
  WeatherTipStandIn m_weatherTip;
};
