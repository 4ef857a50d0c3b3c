#pragma once
// The voice device settings ("语音设备设置"): the sound input (microphone) and output devices
// that voice calls and meetings use, chosen from the call manager's device table. The first
// device of the table is the system's default and reads "系统默认设备". The boxes are filled
// once, when the call manager has started (made when it does not exist yet); each box selects
// the saved device of its kind, else its first item. Apply switches only the boxes whose
// choice changed.
//
// Self-contained: made without a parent it is its own window of 310 x 220 with 确定 (apply and
// close), 取消 and the close button (close without changes; so do Escape and the window's
// close); Enter confirms. A settings frame hosts it as a page by giving it a parent, calling
// HideOwnButtons, and calling Apply on the frame's own OK or apply. UI thread.

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

class CSetRadioDeviceDlg final : public QWidget {
 public:
  explicit CSetRadioDeviceDlg(QWidget* parent = nullptr);
  ~CSetRadioDeviceDlg() override;

  // Switches the devices of the boxes whose selection changed since they were filled.
  void Apply();
  // 确定: apply and close; 取消: close without changes.
  void Confirm();
  void Cancel();
  // A frame that hosts the page brings its own buttons.
  void HideOwnButtons();

  bool Filled() const { return m_filled; }
  QComboBox* InputBox() const { return m_input; }
  QComboBox* OutputBox() const { return m_output; }

  static constexpr int kWidth = 310;
  static constexpr int kHeight = 220;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FillDevices(bool started);

  QLabel* m_title;
  QComboBox* m_input;
  QComboBox* m_output;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QPushButton* m_close;
  int m_startInput = -1;
  int m_startOutput = -1;
  bool m_filled = false;
};
