#pragma once
// The voice panel of one call (one-to-one) or meeting (multi-person or group conversation).

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

class VoicePanel {
 public:
  struct Fields {
    bool multi = false;
    std::int32_t ownId = 0;
    std::int32_t peerId = 0;
    std::vector<std::int32_t> memberIds;  // a copy of the window's member-id list
    bool initiator = false;               // the user started the call or meeting
    bool connected = false;
    bool meetingQueryPending = false;
    bool joinPending = false;
    bool peerReady = false;  // the acceptance came with the ready mark (code 101)
    std::uint32_t voiceAddress = 0;
    std::uint16_t voicePort = 0;
    std::int32_t meetingValue = 0;
    std::int32_t meetingCreator = 0;
    std::uint64_t callStamp = 0;
    QString password;
  };

  virtual ~VoicePanel() = default;
  Fields fields;

  // The panel's page, a child of the window.
  virtual QWidget* Widget() = 0;
  // Sends the opening request (invitation, meeting request or meeting query) and refreshes.
  virtual void StartRequest() = 0;
  // Refreshes the buttons and the caption for the fields.
  virtual void SetState() = 0;
  // Ends what runs (the call hung up, cancelled or refused; the meeting left) without taking
  // the panel away.
  virtual void EndCall() = 0;
  // Accepts the incoming call (voice control code 1) and shows it connected.
  virtual void AcceptCall() = 0;
  // Joins the meeting after the password check; refuses a full meeting.
  virtual void JoinMeeting() = 0;
  // Adds or updates a member of the meeting's member list.
  virtual void FillMembers(std::int32_t memberId, std::uint16_t state) = 0;
  virtual void ResetMembers() = 0;
  virtual std::vector<std::int32_t> Members() const = 0;
  virtual void EnableMeetingButton(bool enabled) = 0;
  // The meeting's member list refresh (every 50 ms while the creator's meeting starts).
  virtual void StartMemberRefresh() = 0;
  // Seconds since the call was connected.
  virtual int CallSeconds() const = 0;
  // The peer's keep-alive (code 30) was heard.
  virtual void Heard() {}
};
