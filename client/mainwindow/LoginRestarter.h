#pragma once
// Signs the account in again on the connection's receive thread: the same thread object is
// stopped when it still runs, given the account, the password digest, the main window as its
// target and the presence to request, and started again. RecvThreadRestarter is the program's;
// tests may record.

class LoginRestarter {
 public:
  virtual ~LoginRestarter() = default;
  // false when there is no receive thread to restart.
  virtual bool Restart(int presence) = 0;
};
