#include "RecordingStandIns.h"

namespace {

template <typename Calls>
void RegisterStandIn(Calls& standIn) {
  Calls::Register(&standIn);
}

template <typename Calls>
void TakeBackStandIn(Calls& standIn) {
  if (&Calls::Current() == &standIn) Calls::Register(nullptr);
}

}  // namespace

template <typename Visit>
void RecordingStandIns::ForEach(Visit visit) {
  visit(static_cast<AppToolCalls&>(m_appTools));
  visit(static_cast<BroadcastWindowCalls&>(m_broadcastWindows));
  visit(static_cast<ChatDlgCalls&>(m_chatWindows));
  visit(static_cast<ContactModelCalls&>(m_contactModel));
  visit(static_cast<ContactPaneCalls&>(m_contactPanes));
  visit(static_cast<ContactViewWindowCalls&>(m_contactViewWindows));
  visit(static_cast<DataLineCalls&>(m_dataLine));
  visit(static_cast<FeedCalls&>(m_feed));
  visit(static_cast<FileTransferCalls&>(m_fileTransfer));
  visit(static_cast<GroupWindowCalls&>(m_groupWindows));
  visit(static_cast<HistoryCalls&>(m_history));
  visit(static_cast<IncomingEventCalls&>(m_incomingEvents));
  visit(static_cast<MessageBoxEntryCalls&>(m_messageBoxEntries));
  visit(static_cast<ScreenCaptureCalls&>(m_screenCapture));
  visit(static_cast<SettingsCalls&>(m_settings));
  visit(static_cast<TipsCalls&>(m_tips));
  visit(static_cast<WeatherTipCalls&>(m_weatherTip));
}

RecordingStandIns::RecordingStandIns() {
  ForEach([](auto& standIn) { RegisterStandIn(standIn); });
}

RecordingStandIns::~RecordingStandIns() {
  ForEach([](auto& standIn) { TakeBackStandIn(standIn); });
}
