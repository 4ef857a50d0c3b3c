#pragma once
// One row of the notice list: a broadcast (kind 0), a system message (1) or a friend request
// (2), with its time, sender, the request's type (30: waiting for an answer), title, body and
// partner text. A system message's body is HTML; its text without markup comes beside it.

#include <QString>

#include <cstdint>

struct NoticeRow {
  std::int32_t kind = 0;
  std::int32_t time = 0;
  std::int32_t sender = 0;
  QString title;
  QString body;
  QString partner;
  QString plainText;  // a system message's text without markup
  std::int32_t requestType = 0;
  bool operator==(const NoticeRow&) const = default;
};
