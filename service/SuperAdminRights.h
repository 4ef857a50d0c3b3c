#pragma once
// What a super administrator of an organisation may do with the public groups of that
// organisation, which he need not belong to: he gets every one of them in the group list, may
// dismiss any of them and has the master's rights over their member levels (so he may hand a
// group over). The list of super administrators is the directory's super_admin table.

#include <cstdint>
#include <vector>

class Directory;

// Whether the person is a super administrator of the organisation the group belongs to.
bool IsSuperAdminOfGroup(Directory& directory, std::uint32_t personId, std::uint32_t groupId);
// The groups of every organisation the person is a super administrator of, ascending; empty
// for anybody else.
std::vector<std::uint32_t> GroupsManagedBy(Directory& directory, std::uint32_t personId);
