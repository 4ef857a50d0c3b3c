// The registry of the member pickers of public groups: closing by group number and kind
// closes exactly the matching shown pickers (and forgets them), forgetting leaves the picker
// open, and a picker destroyed while registered is never held.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

#include "ExDialog.h"
#include "GeneratedSkin.h"
#include "SkinTestSupport.h"
#include "contactviews/dialogs/MemberPickers.h"

namespace {

// Four pickers by name: two groups, two kinds.
struct Picker {
  const char* name;
  MemberPickerKey key;
};
const Picker kPickers[] = {
    {"invite 10001", {10001, kInvitationPicker}},
    {"data 10001", {10001, kGroupDataPicker}},
    {"invite 10002", {10002, kInvitationPicker}},
    {"data 10002", {10002, kGroupDataPicker}},
};

class MemberPickersTest : public ::testing::Test {
 protected:
  MemberPickersTest() {
    for (const Picker& picker : kPickers) {
      auto dialog = std::make_unique<CExDialog>();
      dialog->Create();
      RegisterMemberPicker(dialog.get(), picker.key);
      m_dialogs[picker.name] = std::move(dialog);
    }
  }
  ~MemberPickersTest() override {
    for (const Picker& picker : kPickers)
      ForgetGroupPickerWindow(picker.key.groupNumber, nullptr);
  }

  // The names of the shown pickers and of the registered ones, in table order.
  QStringList Shown() const {
    QStringList names;
    for (const Picker& picker : kPickers) {
      const auto found = m_dialogs.find(picker.name);
      if (found != m_dialogs.end() && found->second->isVisible()) names << picker.name;
    }
    return names;
  }
  QStringList Registered() const {
    QStringList names;
    for (const MemberPickerEntry& entry : RegisteredMemberPickers()) {
      for (const auto& [name, dialog] : m_dialogs) {
        if (entry.dialog == dialog.get()) names << QString::fromUtf8(name.c_str());
      }
    }
    names.sort();
    return names;
  }

  GeneratedSkin m_skin;
  std::map<std::string, std::unique_ptr<CExDialog>> m_dialogs;
};

QStringList Sorted(QStringList names) {
  names.sort();
  return names;
}

TEST_F(MemberPickersTest, ClosingTakesExactlyThePickersOfTheGroupAndKind) {
  struct Case {
    std::uint32_t group;
    int kind;
    QStringList left;  // the pickers still shown (and registered) afterwards
  };
  const Case cases[] = {
      {10001, kInvitationPicker, {"data 10001", "invite 10002", "data 10002"}},
      {10001, kGroupDataPicker, {"invite 10001", "invite 10002", "data 10002"}},
      {10002, kAnyPickerKind, {"invite 10001", "data 10001"}},
      {10003, kAnyPickerKind, {"invite 10001", "data 10001", "invite 10002", "data 10002"}},
      {0, kAnyPickerKind, {"invite 10001", "data 10001", "invite 10002", "data 10002"}},
      {0, kInvitationPicker, {"invite 10001", "data 10001", "invite 10002", "data 10002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " kind " << c.kind);
    for (const Picker& picker : kPickers) {
      m_dialogs[picker.name]->show();
      RegisterMemberPicker(m_dialogs[picker.name].get(), picker.key);
    }
    CloseMemberPickers(c.group, c.kind);
    EXPECT_EQ(Shown(), c.left);
    EXPECT_EQ(Registered(), Sorted(c.left));
  }
}

TEST_F(MemberPickersTest, ForgettingLeavesThePickerOpenAndDestroyedOnesAreNeverHeld) {
  // One picker forgotten: it stays open and a later close does not reach it.
  ForgetGroupPickerWindow(10001, m_dialogs["invite 10001"].get());
  CloseMemberPickers(10001, kInvitationPicker);
  EXPECT_TRUE(m_dialogs["invite 10001"]->isVisible());
  EXPECT_EQ(Registered(), Sorted({"data 10001", "invite 10002", "data 10002"}));
  // Without a window: every picker of the group number; group number 0 forgets nothing.
  ForgetGroupPickerWindow(0, nullptr);
  EXPECT_EQ(Registered().size(), 3);
  ForgetGroupPickerWindow(10002, nullptr);
  EXPECT_EQ(Registered(), QStringList{"data 10001"});
  // A picker registered again moves to its new key instead of being held twice.
  RegisterMemberPicker(m_dialogs["data 10001"].get(), {10002, kInvitationPicker});
  ASSERT_EQ(RegisteredMemberPickers().size(), 1u);
  EXPECT_EQ(RegisteredMemberPickers()[0].key.groupNumber, 10002u);

  // A registered picker destroyed without being forgotten drops out; closing its group
  // afterwards reaches nothing that is gone.
  m_dialogs.erase("data 10001");
  EXPECT_TRUE(RegisteredMemberPickers().empty());
  RegisterMemberPicker(m_dialogs["data 10002"].get(), {10002, kGroupDataPicker});
  CloseMemberPickers(10002, kAnyPickerKind);
  EXPECT_FALSE(m_dialogs["data 10002"]->isVisible());
  EXPECT_TRUE(RegisteredMemberPickers().empty());
  // Group number 0 registers nothing.
  RegisterMemberPicker(m_dialogs["invite 10002"].get(), {0, kInvitationPicker});
  EXPECT_TRUE(RegisteredMemberPickers().empty());
}

}  // namespace
