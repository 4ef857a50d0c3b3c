#pragma once
// The persons a selection of rows names, for sending to several people at once: each person
// once, in the order first met, never the signed-in user; a department stands for every
// person below it (its sub-departments first, depth first; persons by id). Duplicates are found in
// a set, so a selection of a whole organisation costs one pass.

#include <cstdint>
#include <span>
#include <vector>

#include "ContactInfo.h"

class CContactStore;

struct SelectedRow {
  std::int32_t id = 0;
  bool department = false;
};

std::vector<std::int32_t> CollectSelectedPersonIds(const CContactStore& store,
                                                   const std::vector<SelectedRow>& selection);
// The same over lists of records: the departments and the persons of the organisation (in any
// order), and the signed-in user's id.
std::vector<std::int32_t> CollectSelectedPersonIds(std::int32_t ownId,
                                                   std::span<const ContactInfo> departments,
                                                   std::span<const ContactInfo> persons,
                                                   const std::vector<SelectedRow>& selection);
