// The addresses of the registration pages: the user part of the account shifted, percent-
// encoded, Base64-encoded and percent-encoded again.

#include <gtest/gtest.h>

#include "contactviews/dialogs/RegistrationPages.h"

TEST(RegistrationPages, AddressesOfBothPages) {
  struct Case {
    const char* account;
    bool find;
    int shift;
    const char* address;
  };
  const Case cases[] = {
      // "5001" shifted by 7 is "<778"; "%3C778" in Base64 is "JTNDNzc4".
      {"5001@0", true, 7, "http://reg.example/reg/reg.php?r=searchorg/index/p/JTNDNzc4"},
      {"5001@0", false, 7, "http://reg.example/reg/reg.php?r=org/index/p/JTNDNzc4"},
      // "张" is E5 BC A0 in UTF-8: "%E5%BC%A0" in Base64 is "JUU1JUJDJUEw".
      {"张@0", true, 0, "http://reg.example/reg/reg.php?r=searchorg/index/p/JUU1JUJDJUEw"},
      // A shift past 255 wraps: 'z' (7A) + 200 = 0x42 'B'; "B" in Base64 is "Qg==".
      {"z@1", true, 200, "http://reg.example/reg/reg.php?r=searchorg/index/p/Qg%3D%3D"},
      {"no-at-sign", true, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    EXPECT_EQ(RegistrationPageAddress(QString::fromUtf8(c.account), c.find,
                                      QStringLiteral("reg.example"), c.shift),
              QString::fromUtf8(c.address));
  }
}
