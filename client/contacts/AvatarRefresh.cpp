/*
 * Collects avatar indexes by contact id for a detached thread, with an atomic flag admitting one
 * run.
 */
#include "AvatarRefresh.h"

#include "AppGlobals.h"
#include "AvatarThread.h"
#include "ContactStore.h"
#include "SessionPaths.h"

bool StartAvatarRefresh(const CContactStore& store) {
  bool idle = false;
  // Test and set in one step, so two callers cannot both find it clear.
  if (!AvatarThreadRunning.compare_exchange_strong(idle, true)) return false;
  auto* thread = new CAvatarThread;  // deletes itself when its run ends
  thread->m_bAutoDelete = true;
  thread->SetLogin(SessionPaths::Account(), g_strPasswordMd5);
  for (const ContactInfo& person : store.PersonsInTableOrder())
    thread->m_avatarIndexes[static_cast<std::uint32_t>(person.m_nId)] = person.m_nAvatar;
  const ContactInfo& own = store.OwnRecord();
  if (own.m_nId != -1)
    thread->m_avatarIndexes[static_cast<std::uint32_t>(own.m_nId)] = own.m_nAvatar;
  // Everything is filled in before this; afterwards the thread may already have deleted itself.
  thread->Start();
  return true;
}
