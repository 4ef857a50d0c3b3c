#pragma once
// The minimal voice panel a conversation window shows on its voice page while no voice
// library is built in: the call's caption, the meeting's member list, and the buttons to
// accept, join and hang up. It speaks the call's signalling (invitation, control codes,
// meeting requests); no sound is carried. UI thread.

#include <QDateTime>
#include <QWidget>

#include "CallPanelHost.h"
#include "VoicePanel.h"

class QLabel;
class QListWidget;
class QPushButton;

class VoicePanelPage final : public QWidget, public VoicePanel {
 public:
  VoicePanelPage(QWidget* parent, CallPanelHost host);
  ~VoicePanelPage() override;

  QWidget* Widget() override { return this; }
  void StartRequest() override;
  void SetState() override;
  void EndCall() override;
  void AcceptCall() override;
  void JoinMeeting() override;
  void FillMembers(std::int32_t memberId, std::uint16_t state) override;
  void ResetMembers() override;
  std::vector<std::int32_t> Members() const override;
  void EnableMeetingButton(bool enabled) override;
  void StartMemberRefresh() override {}
  int CallSeconds() const override;

  // The caption the panel shows for its fields.
  QString Caption() const;
  // The panels alive in the process.
  static int OpenCount();

  // The most members a meeting takes.
  static constexpr int kMaxMeetingMembers = 20;

 private:
  // The hang-up button: the call ends and the panel goes.
  void HangUp();

  CallPanelHost m_host;
  QLabel* m_caption;
  QListWidget* m_members;
  QPushButton* m_answer;
  QPushButton* m_hangUp;
  bool m_meetingButtonEnabled = true;
  qint64 m_connectedAt = 0;  // ms since 1970, 0 while not connected
};
