#pragma once
// A posted window message that carries a heap record, declared once with the record's type:
//
//   inline constexpr Msg<PacketCopy> kMsgSyncResult{WM_USER + 2107};
//
// The sender posts a std::unique_ptr<PacketCopy> with it (PostMessage here, PostToWindow from
// a background thread) and the handler takes the record back with the same declaration:
//
//   LRESULT CMainWnd::OnSyncResult(WPARAM wParam, LPARAM lParam) {
//     const std::unique_ptr<PacketCopy> copy = kMsgSyncResult.Take(lParam);
//
// A message whose parameters are plain numbers stays a plain UINT. Several declarations may
// share a number when the wParam tells which record comes (the server notices); taking a
// record with a declaration of another type gives null and the record is still freed.

#include <memory>

#include "PostedPayload.h"
#include "WinTypes.h"

template <typename T>
struct Msg {
  UINT id;

  // The message number, for message maps and comparisons.
  constexpr operator UINT() const { return id; }

  // In the handler of a message posted with this declaration: the record (null when none came
  // or it is of another type). The lParam of such a message is the address of its payload.
  std::unique_ptr<T> Take(LPARAM lParam) const {
    return lParam ? reinterpret_cast<PostedPayload*>(lParam)->Take<T>() : nullptr;
  }
  // The record of a payload that was not delivered as a message (e.g. one taken from the post
  // queue by a test).
  std::unique_ptr<T> Take(PostedPayload& payload) const { return payload.Take<T>(); }
};
