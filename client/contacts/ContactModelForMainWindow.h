#pragma once
// The contact model as the main window reaches it (ContactModelCalls.h): the own record and
// the presences of the store and the organisation configuration. The program registers it for as
// long as the contact model lives. UI thread. The avatar preload it starts works on a copy of the
// store's list and is stopped and waited for when this object goes (or a new preload starts),
// before the model it was made with.

#include <memory>

#include "AvatarPreloadThread.h"
#include "ContactModel.h"
#include "ContactModelCalls.h"
#include "GroupAdminWindowCalls.h"

class ContactModelForMainWindow final : public ContactModelCalls {
 public:
  explicit ContactModelForMainWindow(CContactModel& model) : m_model(model) {}

  ContactInfo& OwnRecord() override { return m_model.Store().OwnRecord(); }
  void MarkAllOffline() override { m_model.Store().MarkAllOffline(); }
  void ClearFullListRefreshed() override { m_model.Sync().ClearFullListRefreshed(); }
  void ClearAvatarsRefreshed() override { m_model.Sync().ClearAvatarsRefreshed(); }
  void SetContactOffline(std::int32_t contactId) override {
    m_model.Store().ApplyPresence(contactId, 0, 0);
  }
  std::optional<ContactInfo> SetVisitorMessageTime(std::int32_t contactId,
                                                   std::uint32_t time) override {
    const ContactInfo* cached = m_model.Store().FindCached(contactId);
    if (!cached || !cached->m_bIsVisitor) return std::nullopt;
    ContactInfo visitor = *cached;
    visitor.m_pReserved = time;
    m_model.Store().PutCached(visitor);
    return visitor;
  }
  void LoadOrgConfig() override { m_model.Config().Load(); }
  OrgConfigChange ApplyOrgConfig(const OrgConfigRecord& record) override {
    return m_model.Config().Apply(record);
  }
  void ConfirmOrgRestart(const OrgConfigRecord& record) override {
    m_model.Config().ConfirmRestart(record);
  }
  void StartAvatarPreload() override {
    m_preload.reset();
    m_preload = std::make_unique<CAvatarPreloadThread>(m_model.Store().AvatarPreloadIds());
    m_preload->Start();
  }
  std::uint32_t FindMessageStampTime(std::uint64_t messageId) override {
    return static_cast<std::uint32_t>(
        m_model.Store().FindMessageStampTime(static_cast<std::int64_t>(messageId)));
  }
  std::int64_t FindMessageStamp(std::int32_t type, std::int32_t creator,
                                std::int32_t chatId) override {
    std::vector<MessageStampItem> items;
    return m_model.Store().FindMessageStamp(type, creator, chatId, items);
  }
  std::vector<std::int64_t> MessageStampsOfType(std::int32_t type) override {
    std::vector<std::int64_t> sids;
    for (const MessageStampEntry& entry : m_model.Store().Stamps())
      if (entry.messageType == type) sids.push_back(entry.sid);
    return sids;
  }
  bool RemoveMessageStamp(std::int32_t type, std::int32_t creatorId,
                          std::int32_t chatId) override {
    return m_model.Store().RemoveMessageStamp(type, creatorId, chatId);
  }
  bool LoadOwnContact(std::int32_t ownId) override { return m_model.Store().LoadOwnContact(ownId); }
  void OpenGroupAdministration() override { GroupAdminWindowCalls::Current().Open(); }

 private:
  CContactModel& m_model;
  std::unique_ptr<CAvatarPreloadThread> m_preload;
};
