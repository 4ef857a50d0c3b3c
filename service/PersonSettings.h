#pragma once
// The personal settings of each user (table person_setting of the directory file): whether
// people who are not friends may open a temporary chat, how others may add the user as a
// friend, and the rights to start votes and to send or delete bulletins. A user without a row
// has the defaults.

#include <cstdint>
#include <vector>

class Directory;

struct PersonSetting {
  std::uint32_t allowTempChat = 1;
  std::uint32_t friendValidateType = 2;
  std::uint32_t vote = 1;
  std::uint32_t afficheSend = 0;
  std::uint32_t afficheDelete = 0;
  std::uint32_t updateTime = 1700000000;

  // The value list of the settings answer: positions 0 and 1, 7 to 9; the others 0.
  std::vector<std::uint32_t> Values() const;
};

// Friend validation types, as the user chooses them in the profile: 1 anybody may add the
// user ("允许任何人"), 2 the user is asked with the requester's verification message
// ("需要验证信息", the default), 3 nobody may add the user ("不允许任何人"); any other type
// lets nobody add the user either.
inline constexpr std::uint32_t kValidateOpen = 1;
inline constexpr std::uint32_t kValidateAsk = 2;

class PersonSettings {
 public:
  explicit PersonSettings(Directory& directory);
  PersonSetting Load(std::uint32_t userId) const;
  void Save(std::uint32_t userId, const PersonSetting& setting);

 private:
  Directory& m_directory;
};
