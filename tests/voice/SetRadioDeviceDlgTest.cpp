// The voice device settings over the call manager with a scripted library: what the boxes
// list and select, what confirming switches, the ways out without changes; a screenshot.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "PjsuaCallManager.h"
#include "ProfileIni.h"
#include "RecordingWindow.h"
#include "ScriptedVoiceLibrary.h"
#include "SetRadioDeviceDlg.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items << box->itemText(i);
  return items;
}

class RadioDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    script.devices = {Device("pulse default", 1, 2), Device("USB mic", 1, 0), Device("HDMI", 0, 2),
                      Device("Headset", 1, 2)};
    PjsuaCallManager::InstallMaker([this] {
      PjsuaCallManager::Options options;
      options.settingsFile = [this] { return Settings(); };
      return std::make_unique<PjsuaCallManager>(std::make_unique<ScriptedLibrary>(script),
                                                std::move(options));
    });
  }
  void TearDown() override {
    delete dialog.data();
    PjsuaCallManager::Release();
    PjsuaCallManager::InstallMaker({});
  }
  QString Settings() const { return m_dir.filePath("setup.ini"); }
  CSetRadioDeviceDlg& Open() {
    dialog = new CSetRadioDeviceDlg();
    dialog->show();
    EXPECT_TRUE(WaitUntil([&] { return dialog->Filled(); }));
    return *dialog;
  }

  QTemporaryDir m_dir;
  ScopedMainWindow m_main;
  Script script;
  QPointer<CSetRadioDeviceDlg> dialog;
};

// The default device leads both lists under its system name; each list holds the devices of
// its kind and selects the saved one.
TEST_F(RadioDevices, ListsEachKindAndSelectsTheSavedDevice) {
  ProfileIni::WriteString(Settings(), "RadioDevice", "input", "Headset");
  ProfileIni::WriteString(Settings(), "RadioDevice", "output", "gone");
  CSetRadioDeviceDlg& d = Open();
  EXPECT_EQ(Items(d.InputBox()), (QStringList{"系统默认设备", "USB mic", "Headset"}));
  EXPECT_EQ(Items(d.OutputBox()), (QStringList{"系统默认设备", "HDMI", "Headset"}));
  EXPECT_EQ(d.InputBox()->currentIndex(), 2);
  EXPECT_EQ(d.OutputBox()->currentIndex(), 0);
  EXPECT_EQ(d.size(), QSize(310, 220));
  EXPECT_EQ(d.windowTitle(), "语音设备设置");
  SaveScreenshot(d.grab().toImage(), "voice-device-settings");
}

// Confirming switches only the box whose choice changed.
TEST_F(RadioDevices, ConfirmingSwitchesOnlyWhatChanged) {
  CSetRadioDeviceDlg& d = Open();
  d.OutputBox()->setCurrentIndex(1);
  QPointer<CSetRadioDeviceDlg> guard(&d);
  d.Confirm();
  EXPECT_EQ(script.micDevice, -1);
  EXPECT_EQ(script.soundDevice, 2);
  EXPECT_EQ(ProfileIni::GetString(Settings(), "RadioDevice", "output", "?"), "HDMI");
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

// Escape, 取消 and the close button leave the devices as they were; Enter confirms.
TEST_F(RadioDevices, EveryWayOutButConfirmChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(CSetRadioDeviceDlg&)> leave;
    int soundDevice;
  };
  const auto key = [](int code) {
    return [code](CSetRadioDeviceDlg& d) {
      QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
      QCoreApplication::sendEvent(&d, &press);
    };
  };
  const auto button = [](const char* text) {
    return [text](CSetRadioDeviceDlg& d) {
      for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text)) b->click();
    };
  };
  const std::vector<Case> cases = {{"escape", key(Qt::Key_Escape), -1},
                                   {"cancel", button("取消"), -1},
                                   {"close button", button("×"), -1},
                                   {"window close", [](CSetRadioDeviceDlg& d) { d.close(); }, -1},
                                   {"enter", key(Qt::Key_Return), 3},
                                   {"ok", button("确定"), 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.soundDevice = -1;
    CSetRadioDeviceDlg& d = Open();
    d.OutputBox()->setCurrentIndex(2);
    c.leave(d);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(script.soundDevice, c.soundDevice);
    // The next opening starts from what was saved.
    ProfileIni::DeleteSection(Settings(), "RadioDevice");
    delete dialog.data();
  }
}

}  // namespace
