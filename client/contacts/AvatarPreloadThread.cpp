/*
 * Calls Picture only to fill the shared cache; the null window makes the message thread choose the
 * main window.
 */
#include "AvatarPreloadThread.h"

#include "AvatarCache.h"
#include "ConnectionMessages.h"
#include "PostQueue.h"

void CAvatarPreloadThread::Run() {
  AvatarCache& cache = AvatarCache::Instance();
  for (const std::int32_t id : m_ids) {
    if (m_bStop) return;
    cache.Picture(id);
  }
  if (!m_ids.empty()) PostToWindow(HWND{}, kMsgAvatarChanged, 0, 0);
}
