#pragma once
// Small look-ups of people in the directory that several request families share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Directory;

// The organisation of a person, or nothing when the id is not a person.
std::optional<std::uint32_t> OrganisationOf(Directory& directory, std::uint32_t personId);
// The account text of a person, or nothing.
std::optional<std::string> AccountOf(Directory& directory, std::uint32_t personId);
// The id of the person with this account (case-insensitive), or nothing.
std::optional<std::uint32_t> PersonIdOf(Directory& directory, std::string_view account);
// The ids of every person of the organisation, ascending.
std::vector<std::uint32_t> PeopleOf(Directory& directory, std::uint32_t organisationId);
// The departments of a person: the one of the person's row, then the second ones; empty when
// the id is not a person.
std::vector<std::uint32_t> DepartmentsOf(Directory& directory, std::uint32_t personId);
