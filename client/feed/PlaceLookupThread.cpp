/*
 * Runs a caller's place lookup on a self-deleting worker thread and posts the outcome to a window
 * as a message.
 */
#include "PlaceLookupThread.h"

#include <memory>

#include "Wnd.h"

CPlaceLookupThread::CPlaceLookupThread(Lookup lookup, HWND window, WPARAM wParam)
    : m_lookup(std::move(lookup)), m_window(window), m_wParam(wParam) {}

void CPlaceLookupThread::LookUp(Lookup lookup, HWND window, WPARAM wParam) {
  auto* thread = new CPlaceLookupThread(std::move(lookup), window, wParam);
  thread->m_bAutoDelete = true;
  thread->Start();
}

void CPlaceLookupThread::Run() {
  auto answer = std::make_unique<LookedUpPlace>();
  answer->found = m_lookup(answer->place);
  // A lookup that failed may have partly filled the place, so it is reset before posting.
  if (!answer->found) answer->place = {};
  PostMessage(m_window, kMsgPlaceLookedUp, m_wParam, std::move(answer));
}
