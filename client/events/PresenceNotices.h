#pragma once
// What the incoming events add to the contact store's handling of presence: a contact coming
// online from offline plays the online sound (both sound switches on, not the user), a
// contact that stops being away shows its automatic replies again; the end of a presence list
// repaints the recent pane; a saved avatar reloads where it shows (3072); the marked contacts
// repaint the panes and the conversation windows (3093). The store tells of each change as
// listener while the handler of the presence notice runs (one handler per message). UI thread.

#include <cstdint>

#include "ContactStoreListener.h"
#include "MessageRoutes.h"

class CContactStore;
class PresenceNoticeHost;

class CPresenceNotices final : public ContactStoreListener {
 public:
  CPresenceNotices(CContactStore& store, PresenceNoticeHost& host,
                   MessageRoutes& routes = MainWindowRoutes());
  ~CPresenceNotices() override;
  CPresenceNotices(const CPresenceNotices&) = delete;
  CPresenceNotices& operator=(const CPresenceNotices&) = delete;

  // ContactStoreListener
  void PresenceChanged(const PresenceChange& change) override;

  void OnPresenceListDone();
  // lparam of 3072: the contact whose picture was saved, 0 for every contact.
  void OnAvatarChanged(std::int32_t contactId);
  void OnMarkedChanged();

 private:
  CContactStore& m_store;
  PresenceNoticeHost& m_host;
  MessageRouteSet m_routes;
};
