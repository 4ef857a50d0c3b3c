/*
 * Keeps the ids in one set shared by the three functions; hiding an id twice or showing one not
 * hidden changes nothing.
 */
#include "HiddenAutoReplies.h"

#include <set>

namespace {

std::set<std::int32_t>& Hidden() {
  static std::set<std::int32_t> hidden;
  return hidden;
}

}  // namespace

namespace HiddenAutoReplies {

void Hide(std::int32_t contactId) {
  Hidden().insert(contactId);
}

void Show(std::int32_t contactId) {
  Hidden().erase(contactId);
}

bool IsHidden(std::int32_t contactId) {
  return Hidden().count(contactId) != 0;
}

}  // namespace HiddenAutoReplies
