// The picture the tray flashes for the newest pending conversation: the phone for a sender on a
// mobile device only, the sender's own picture file, or a built-in avatar, at 16 x 16.

#include <gtest/gtest.h>

#include <QDir>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ContactInfo.h"
#include "SenderTrayPicture.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "SkinFiles.h"
#include "TestSupport.h"

namespace {

// Checks which icon SenderTrayPicture returns for a sender's state, phone state and avatar number.
// The fixture fills the shared picture set with plain colours, so one pixel tells which source was
// used, while the phone icon is read from the program's real icon pack. The program folder, the
// icon paths and the account must be set before any picture is looked up.
QImage Filled(QColor colour) {
  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

class SenderTrayPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousProgramFolder = AppPaths::ProgramFolder();
    AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                               QStringLiteral("/Pelquardo"));
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    SessionPaths::SetAccount(QStringLiteral("carol@demo.pelquardo"));
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder() + QStringLiteral("/avatar")));
    // Avatar 0 is red and avatar 1 green, so number 5 in the cases lies beyond the list.
    g_sharedPictures.avatars = {Filled(Qt::red), Filled(Qt::green)};
    g_sharedPictures.smallTerminalIcons = {Filled(Qt::blue)};
  }
  void TearDown() override {
    g_sharedPictures = SharedPictureSet();
    SessionPaths::SetAccount({});
    AppPaths::SetProgramFolder(m_previousProgramFolder);
  }

  ScopedDataFolder m_data;
  QString m_previousProgramFolder;
};

TEST_F(SenderTrayPictureTest, TheSendersStateAndPictureChooseTheFlashingIcon) {
  // Only sender 7 has a picture file. The name has no extension, so the format must be given to
  // save.
  ASSERT_TRUE(Filled(Qt::yellow).save(SessionPaths::UserFolder() + "/avatar/avatar_7", "PNG"));
  const QImage phone = ExtractIconImageFromPack(QStringLiteral("tray_phone.ico"),
                                                g_strIconIndexPath, g_strIconDataPath, 16);
  ASSERT_FALSE(phone.isNull());
  enum class Expect { None, Phone, Colour };
  struct Case {
    const char* name;
    std::int32_t senderId;
    int state;
    int phoneState;
    std::int32_t avatar;
    Expect expect;
    QColor colour;
  };
  // Avatar 10000 selects the sender's own file: sender 7 gets yellow, while sender 8, who has
  // none, falls back to red avatar 0.
  const Case cases[] = {
      {"online on a phone only", 7, 0, 2, 1, Expect::Phone, {}},
      {"online on the computer too", 7, 2, 2, 1, Expect::Colour, Qt::green},
      {"own picture", 7, 2, 0, 10000, Expect::Colour, Qt::yellow},
      {"own picture missing", 8, 2, 0, 10000, Expect::Colour, Qt::red},
      {"built-in avatar", 8, 2, 0, 1, Expect::Colour, Qt::green},
      {"built-in avatar beyond the list", 8, 2, 0, 5, Expect::None, {}},
      {"special picture", 8, 2, 0, -1, Expect::None, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactInfo sender;
    sender.m_nId = c.senderId;
    sender.m_nState = c.state;
    sender.m_nPhoneState = c.phoneState;
    const QIcon icon = SenderTrayPicture(sender, c.senderId, c.avatar);
    if (c.expect == Expect::None) {
      EXPECT_TRUE(icon.isNull());
      continue;
    }
    ASSERT_FALSE(icon.isNull());
    // Both sides are brought to one format, because QImage's comparison also fails on differing
    // formats.
    const QImage shown = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(16, 16));
    if (c.expect == Expect::Phone) {
      EXPECT_EQ(shown, phone.convertToFormat(QImage::Format_ARGB32));
    } else {
      // The centre pixel keeps clear of edge effects from scaling 40 x 40 down to 16 x 16.
      EXPECT_EQ(shown.pixelColor(8, 8), c.colour);
    }
  }
  // Unknown to the directory, the sender's phone state does not count.
  ContactInfo unknown;
  // The record's m_nId is left at its default while 9 is passed as the sender. States 0 and 2 gave
  // the phone above; here avatar 0, red, is expected.
  unknown.m_nState = 0;
  unknown.m_nPhoneState = 2;
  const QIcon builtIn = SenderTrayPicture(unknown, 9, 0);
  ASSERT_FALSE(builtIn.isNull());
  EXPECT_EQ(builtIn.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

}  // namespace
