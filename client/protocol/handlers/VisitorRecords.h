#pragma once
// The heap records that the visitor handlers post to the main window (which frees them).

#include <QString>

#include <cstdint>
#include <vector>

#include "VisitorInfo.h"

// 3167: the visitors of a visitor list (245).
using VisitorInfoList = std::vector<VisitorInfo>;

// 3168: one entry of a visitor-state list (257), the arguments of
// VisitorDbHelper::UpdateVisitorState.
struct VisitorState {
  std::uint32_t visitorId = 0;
  std::uint32_t stateUpdateTime = 0;
  std::uint32_t sessionState = 0;
  std::uint32_t state = 0;
  std::uint32_t replyState = 0;
  std::uint32_t lastStaff = 0;
};
using VisitorStateList = std::vector<VisitorState>;

// 3174: a visitor is typing (292).
struct VisitorTyping {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  QString text;
};
