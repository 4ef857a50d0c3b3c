#pragma once
// The text caret rests after a while without input, as the desktops do: the focused input's
// caret blinks while the user types or clicks, and after kRestMs without a key, a click or
// input-method text it stops blinking and stays shown (the application's cursor flash time
// goes to 0, which every text input of the program follows); the next key or click makes it
// blink again at the flash time it had. One object for the whole program. UI thread.

#include <QObject>
#include <QTimer>

class CaretRest : public QObject {
 public:
  static constexpr int kRestMs = 10000;

  // Watches the application's input from now on; the rest starts restMs after the last input.
  explicit CaretRest(int restMs = kRestMs);
  ~CaretRest() override;

  bool Resting() const { return m_resting; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rest();
  void Wake();

  QTimer m_rest;
  int m_flashTime;  // the flash time while the caret blinks
  bool m_resting = false;
};
