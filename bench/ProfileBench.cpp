// The personal profile frame opened for the own account and for a colleague (made, its pages
// loaded from the contact table, the colleague's as the read-only view, shown and painted
// once), beside the aim of 150 ms.
//
//   profile_bench [runs]      (default 20; the median and the extremes are printed)

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

constexpr double kOpenAimMs = 150;
constexpr std::int32_t kOwnId = 1;
constexpr std::int32_t kColleague = 43;

// The own account is online; a save changes nothing outside the frame here.
class BenchEffects final : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return kOwnId; }
  bool OwnOffline() const override { return false; }
  void OwnProfileSaved() override {}
};

// The own row and a colleague's, with a signature and an address long enough to wrap.
bool WriteContacts() {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return false;
  const QString insert = QStringLiteral(
      "INSERT INTO contact(id,type,account,nickname,name,description,sex,avatar,email,mobile,"
      "tel,address) VALUES(?,2,?,?,?,?,?,3,?,?,?,?)");
  const QString words = QStringLiteral("每天进步一点点，认真对待每一件事情，努力把工作做到最好");
  return db.Execute(insert,
                    {kOwnId, QStringLiteral("ann@x.cn"), QString(), QStringLiteral("Ann Li"), words,
                     2, QStringLiteral("ann@x.cn"), QStringLiteral("13812345678"),
                     QStringLiteral("010-12345678"), QStringLiteral("Own street")}) == 0 &&
         db.Execute(insert,
                    {kColleague, QStringLiteral("bob@x.cn"), QStringLiteral("Bobby"),
                     QStringLiteral("Bob Wu"), words, 1, QStringLiteral("bob@x.cn"),
                     QStringLiteral("13900001111"), QString(),
                     QStringLiteral("上海市浦东新区世纪大道一百号，国际金融中心大厦二十层")}) == 0;
}

using BenchMeasures::Time;

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  if (!WriteContacts()) {
    std::printf("the contact rows could not be written\n");
    return 1;
  }

  BenchEffects effects;
  double slowest = 0;
  const std::pair<const char*, std::pair<std::int32_t, CPersonalSetupDlg::Mode>> frames[] = {
      {"the frame opened for the own account", {kOwnId, CPersonalSetupDlg::Mode::kOwn}},
      {"the frame opened for a colleague", {kColleague, CPersonalSetupDlg::Mode::kOther}},
  };
  for (const auto& [what, opened] : frames) {
    const auto [id, mode] = opened;
    slowest = std::max(
        slowest, Time(what, runs, [&] {
          auto* frame = new CPersonalSetupDlg(effects, id, mode);
          frame->Create();
          frame->show();
          (void)frame->grab();
          const bool shown =
              mode == CPersonalSetupDlg::Mode::kOwn
                  ? frame->BasePage().FullNameBox()->text() == u"Ann Li"
                  : frame->BasePage().ElementAt(CPersonalBaseDlg::kAccountText).m_strText ==
                        u"bob@x.cn";
          if (!shown) std::printf("the frame does not show the row\n");
          frame->CloseFrame();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
  }
  std::printf("the slowest opening %s the aim of %.0f ms\n",
              slowest < kOpenAimMs ? "meets" : "misses", kOpenAimMs);
  return 0;
}
