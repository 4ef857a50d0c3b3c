#pragma once
// Files and folders dropped on an item of a contact list, apart.

#include <QString>

#include <vector>

#include "TreeItemWalk.h"

struct DroppedFiles {
  HTREEITEM item{};
  std::vector<QString> files;
  std::vector<QString> folders;
};
