#pragma once
// The contact model as the main window reaches it (ContactModelCalls.h): the own record and
// the presences of the store, the organisation configuration, and the messages the model
// handles. The program registers it for as long as the contact model lives. UI thread.

#include "CallRecorder.h"
#include "ContactModel.h"
#include "ContactModelCalls.h"

class ContactModelForMainWindow final : public ContactModelCalls {
 public:
  explicit ContactModelForMainWindow(CContactModel& model) : m_model(model) {}

  ContactInfo& OwnRecord() override { return m_model.Store().OwnRecord(); }
  void MarkAllOffline() override { m_model.Store().MarkAllOffline(); }
  void ClearFullListRefreshed() override { m_model.Sync().ClearFullListRefreshed(); }
  void ClearAvatarsRefreshed() override { m_model.Sync().ClearAvatarsRefreshed(); }
  void LoadOrgConfig() override { m_model.Config().Load(); }
  // The avatar cache takes no lock yet, so no thread may fill it: the call is recorded.
  void StartAvatarPreload() override {
    CallRecorder::Record(u"contact model",
                         QStringLiteral("preload the avatars of %1 listed contacts")
                             .arg(m_model.Store().AvatarPreloadIds().size()));
  }
  std::uint32_t FindMessageStampTime(std::uint64_t messageId) override {
    return static_cast<std::uint32_t>(
        m_model.Store().FindMessageStampTime(static_cast<std::int64_t>(messageId)));
  }
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_model.HandleMessage(message, wParam, lParam);
  }
  bool LoadOwnContact(std::int32_t ownId) override { return m_model.Store().LoadOwnContact(ownId); }

 private:
  CContactModel& m_model;
};
