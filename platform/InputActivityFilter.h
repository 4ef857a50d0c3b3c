#pragma once
// Tells when the user touches any of the program's windows (keys, mouse buttons, pointer
// moves, the wheel): the program's own idea of the last input where the desktop does not tell
// its idle time. Watches the whole application while it exists. UI thread.

#include <QObject>

#include <functional>

class InputActivityFilter : public QObject {
 public:
  explicit InputActivityFilter(std::function<void()> onInput);
  ~InputActivityFilter() override;

  InputActivityFilter(const InputActivityFilter&) = delete;
  InputActivityFilter& operator=(const InputActivityFilter&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> m_onInput;
};
