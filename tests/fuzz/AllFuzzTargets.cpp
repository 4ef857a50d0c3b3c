/*
 * Gathers pointers to the targets of eight lists into one vector; they point into those lists,
 * which must outlive the result.
 */
#include "FuzzTarget.h"

std::vector<const FuzzTarget*> AllFuzzTargets() {
  std::vector<const FuzzTarget*> all;
  for (const auto* list : {&ClientFuzzTargets(), &DispatchFuzzTargets(), &ServiceFuzzTargets(),
                           &MessageViewFuzzTargets(), &FileServerFuzzTargets(),
                           &EventsFuzzTargets(), &FeedFuzzTargets(), &RemoteFuzzTargets()}) {
    for (const FuzzTarget& target : *list)
      all.push_back(&target);
  }
  return all;
}
