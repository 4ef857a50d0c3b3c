#pragma once
// Process-wide values of a sign-in that the login and main windows set and the connection
// threads read (and partly write). Numbers are atomics; texts sit behind one lock.

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// 0 no connection (a sign-in in progress stops when it becomes 0), 1 signing in, 2 signed in
// away, 3 signed in online, 4 the sign-in failed.
extern std::atomic<std::int32_t> ConnectionState;
// The result of the last sign-in (the login reply's code, 997 route failure, 998 a wrong TCP
// reply, 999 any other refusal).
extern std::atomic<std::int32_t> LoginResultCode;
// Set by the server's log-off notice of a deleted account: no re-login happens after it.
extern std::atomic<bool> AccountDeletedFlag;
// Set when the program quits; the process thread then ends when it has nothing to do.
extern std::atomic<bool> ProgramExitingFlag;
// Cleared by a route answer that carries a numeric account.
extern std::atomic<bool> AccountIsMailAddress;
// Entry 3 of the route answer, sent back in the login request.
extern std::atomic<std::uint32_t> LocationCode;
// The client source sent in the last login request.
extern std::atomic<std::int32_t> ClientSourceValue;

enum class LoginMode { kPassword, kQrCode };
// Chosen by the login window: a QR sign-in completes with login command 219.
extern std::atomic<LoginMode> CurrentLoginMode;

// The previous sign-in, as the login reply reports it (host order).
struct LastLoginRecord {
  std::uint16_t terminalKind = 0;
  std::uint32_t locationCode = 0;
  std::uint32_t address = 0;
  std::uint32_t currentAddress = 0;  // this sign-in's address as the server sees it
  std::uint32_t loginTime = 0;       // seconds since 1970
};

// One signed-in terminal.
struct LoginTerminalRecord {
  std::int32_t terminalKind = 0;
  std::uint32_t address = 0;
  std::uint32_t loginTime = 0;
  std::int32_t state = 1;
  std::uint32_t locationCode = 0;
  std::uint32_t loginId = 0;
  QString locationText;
  QString versionText;
};

// A row of the version table that the route server hands out: the name of a client version.
struct ClientVersionRecord {
  std::uint16_t kind = 0;
  std::uint32_t number = 0;
  std::uint16_t extra = 0;
  QString name;
};

// The texts and records, each copied in and out under one lock.
class SignInValues {
 public:
  // The account used to sign in (a route answer may replace it).
  static QString SignInAccount();
  static void SetSignInAccount(const QString& account);
  // The account as the user entered it.
  static QString EnteredAccount();
  static void SetEnteredAccount(const QString& account);
  // The product's display name (OEM "ExeTitleName").
  static QString ProductDisplayName();
  static void SetProductDisplayName(const QString& name);
  // The decimal text of LocationCode.
  static QString LocationCodeText();
  static void SetLocationCodeText(const QString& text);

  static LastLoginRecord LastLoginInfo();
  static void SetLastLoginInfo(const LastLoginRecord& record);
  static LoginTerminalRecord OwnLoginTerminal();
  static void SetOwnLoginTerminal(const LoginTerminalRecord& record);

  static std::vector<ClientVersionRecord> VersionTable();
  static void SetVersionTable(std::vector<ClientVersionRecord> table);
  // The version name of a terminal's client, empty when not listed.
  static QString FindVersionName(std::uint32_t number, std::uint16_t kind);
};
