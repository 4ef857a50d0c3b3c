// The session bus address the program writes before its threads start: the one given, else the
// user's bus at its standard place, never none (which would have the bus library fork its X11
// launcher from a running thread).

#include <gtest/gtest.h>

#include "SessionBus.h"

TEST(SessionBus, AnAddressIsAlwaysSetAndAGivenOneIsKept) {
  const struct {
    const char* current;
    const char* runtimeFolder;
    uid_t user;
    const char* expected;
  } cases[] = {
      {"unix:path=/tmp/dbus-abc,guid=1f", "/run/user/1000", 1000,
       "unix:path=/tmp/dbus-abc,guid=1f"},
      {"", "/run/user/1000", 1000, "unix:path=/run/user/1000/bus"},
      {"", "/tmp/pq-runtime", 1000, "unix:path=/tmp/pq-runtime/bus"},
      {"", "", 1000, "unix:path=/run/user/1000/bus"},
      {"", "", 0, "unix:path=/run/user/0/bus"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SessionBusAddress(c.current, c.runtimeFolder, c.user), QByteArray(c.expected))
        << c.current << " | " << c.runtimeFolder;
}
