#pragma once
// What the chat window page holds: received messages open their window by themselves, window
// shakes are accepted ([BaseSetup] pop, [ChatSetup] shake), and the refusal of temporary
// sessions (contactset allow_temp_chat, 1 refuse, 2 accept), which is stored and told to the
// server (command 170) at every confirmation.

class UserSetup;

class ChatSetupModel {
 public:
  bool popUp = false;
  bool shake = true;
  bool refuseTemporary = false;

  void Load(const UserSetup& setup, int allowTempChat);
  void Save(UserSetup& setup) const;
  // The value stored and sent: the value loaded while the choice is unchanged (the box is
  // hidden, and the service and the older terminals read 0 and 1 as well), else 1 refuse,
  // 2 accept.
  int AllowTempChat() const;

 private:
  int m_loadedValue = 2;
};
