// The own profile's password page against the stand-in service: from 确定 of the profile frame
// with the old, the new and the confirmed password typed until the service has signed the
// client off ("密码修改成功，请重新登录！") and the client has signed in again with the new
// password (its connection ended and a new sign-in made, as the user does after the notice),
// p50 and the worst over the runs; beside a plain sign-in of the same account in the same run.
// Aim: the worst under 2 s.
// Exit 1 when the aim is missed, 2 when the run failed.
//
//   password_bench [runs]      (default 10)
//
// Measured (Release, offscreen, pinned to four of 15 shared cores, load 8-30, runs of 10 and
// 20): 确定 to signed off p50 6.3-43.3 ms (the worst 11.4-111.5 ms); to signed in again with the
// new password p50 28.4-127.1 ms, the worst 41.4-269.0 ms, beside a plain sign-in's p50
// 6.8-72.1 ms (the worst 116-164 ms): the aim met. Of the change, the service's answer and the
// notice take the first few ms; the rest is the old connection's end (its threads stopped and
// joined) and a whole new sign-in.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "AccountEffects.h"
#include "AppPaths.h"
#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "BenchSignIn.h"
#include "ConnectionMessages.h"
#include "Md5.h"
#include "PersonalPasswordDlg.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "SetupPrompts.h"
#include "StandinProcess.h"

namespace {

using BenchMeasures::Clock;

constexpr double kAimMs = 2000;
constexpr int kDefaultRuns = 10;
constexpr int kStepMs = 30000;
constexpr std::int32_t kOwnId = 1001;
const char* const kAccount = "alice@demo.pelquardo";

class OwnEffects final : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return kOwnId; }
  bool OwnOffline() const override { return false; }
  void OwnProfileSaved() override {}
};

// The account signed in with the password it has now.
class ChangingAccount final : public AccountEffects {
 public:
  ChangingAccount() { SetProgram(this); }
  ~ChangingAccount() override { SetProgram(nullptr); }
  QString SignInAccount() const override { return QString::fromLatin1(kAccount); }
  QString PasswordDigest() const override {
    QString digest;
    Md5HexUtf8(password, digest);
    return digest;
  }
  bool SignedIn() const override { return true; }
  QString EnteredAccount() const override { return SignInAccount(); }
  void LeaveChangedAccount(int) override {}
  QString password = QStringLiteral("demo1234");
};

// The settings' message boxes: any one shown is a refused change, noted.
class NotedPrompts final : public SetupPrompts {
 public:
  NotedPrompts() { SetProgram(this); }
  ~NotedPrompts() override { SetProgram(nullptr); }
  int Tell(QWidget*, const QString& text, int, int) override {
    told << text;
    return 1;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
  std::optional<QString> ChooseWaveFile(QWidget*, const QString&) override { return {}; }
  std::optional<Senders> ChooseSenders(QWidget*, const QString&) override { return {}; }
  QStringList told;
};

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The worst and the middle of the times, printed.
void Print(const char* what, const std::vector<double>& times) {
  std::printf("%-58s p50 %.1f ms, worst %.1f ms (least %.1f) over %zu runs\n", what,
              BenchMeasures::Median(times), *std::max_element(times.begin(), times.end()),
              *std::min_element(times.begin(), times.end()), times.size());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("PQ_TEST_BINARY_DIR"))
    qputenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR);
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, kDefaultRuns);
  QTemporaryDir data;
  if (!data.isValid() || !BenchAccount::UseBuildSkin()) return 2;
  AppPaths::SetDataFolder(data.path());
  StandinProcess service(data.filePath(QStringLiteral("directory.db")).toStdString());
  if (!service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  QDir().mkpath(data.filePath(QStringLiteral("conf")));
  const QString settings = ServerSettingsFile();
  ProfileIni::WriteString(settings, QStringLiteral("kiv"), QStringLiteral("Host"),
                          QStringLiteral("127.0.0.1"));
  ProfileIni::WriteString(settings, QStringLiteral("kiv"), QStringLiteral("Port"),
                          QString::number(service.RoutePort()));
  ProfileIni::WriteString(AppPaths::MapPath(QStringLiteral("fordebug.ini")),
                          QStringLiteral("debug"), QStringLiteral("resetserver"),
                          QStringLiteral("1"));

  OwnEffects effects;
  ChangingAccount account;
  NotedPrompts prompts;
  const QString name = QString::fromLatin1(kAccount);
  const auto others = [](UINT, WPARAM, LPARAM) { return false; };
  const auto nothing = [] {};
  const auto plainSignIn = [&] {
    return BenchSignIn::TimedSignIn(name, {.handler = others,
                                           .signedIn = nothing,
                                           .done = [] { return true; },
                                           .timeoutMs = kStepMs,
                                           .password = account.password});
  };
  // Not counted: a first sign-in, which also lays out the account's folders.
  if (plainSignIn() < 0) return 2;

  std::vector<double> plain;
  std::vector<double> changes;
  std::vector<double> signedOff;
  for (int run = 0; run < runs; ++run) {
    const double reference = plainSignIn();
    if (reference < 0) return 2;
    plain.push_back(reference);

    const QString next = QStringLiteral("Tq7#vLm2!x%1").arg(run);
    QPointer<CPersonalSetupDlg> frame;
    Clock::time_point confirmed;
    Clock::time_point offline;
    bool refused = false;
    const double session = BenchSignIn::TimedSignIn(
        name, {.handler =
                   [&](UINT message, WPARAM, LPARAM lParam) {
                     if (message != kMsgForcedOffline) return false;
                     offline = Clock::now();
                     kMsgForcedOffline.Take(lParam);
                     return true;
                   },
               // Once signed in: the own profile's password page, typed in and confirmed.
               .signedIn =
                   [&] {
                     frame = new CPersonalSetupDlg(effects, kOwnId, CPersonalSetupDlg::Mode::kOwn);
                     frame->Create();
                     frame->show();
                     frame->ShowPage(CPersonalSetupDlg::kPasswordPage);
                     auto& page = dynamic_cast<CPersonalPasswordDlg&>(
                         *frame->Page(CPersonalPasswordDlg::kNumber));
                     page.OldBox()->setText(account.password);
                     page.NewBox()->setText(next);
                     page.ConfirmBox()->setText(next);
                     confirmed = Clock::now();
                     refused = !frame->Confirm();
                   },
               .done = [&] { return refused || offline != Clock::time_point{}; },
               .timeoutMs = kStepMs,
               .password = account.password});
    delete frame.data();
    if (session < 0 || refused || !prompts.told.isEmpty()) {
      std::fprintf(stderr, "run %d: the change was not made (%s)\n", run,
                   qPrintable(prompts.told.join(u'|')));
      return 2;
    }
    account.password = next;
    Clock::time_point again;
    if (BenchSignIn::TimedSignIn(name, {.handler = others,
                                        .signedIn = nothing,
                                        .done =
                                            [&] {
                                              again = Clock::now();
                                              return true;
                                            },
                                        .timeoutMs = kStepMs,
                                        .password = next}) < 0) {
      std::fprintf(stderr, "run %d: the new password did not sign in\n", run);
      return 2;
    }
    signedOff.push_back(MsBetween(confirmed, offline));
    changes.push_back(MsBetween(confirmed, again));
  }
  Print("确定 to signed off:", signedOff);
  Print("确定 to signed off and signed in again with the new one:", changes);
  Print("reference, a plain sign-in of the same account:", plain);
  const double worst = *std::max_element(changes.begin(), changes.end());
  std::printf("aim: under %.0f ms, p50 and the worst (%.1f, %.1f)\n", kAimMs,
              BenchMeasures::Median(changes), worst);
  return worst < kAimMs ? 0 : 1;
}
