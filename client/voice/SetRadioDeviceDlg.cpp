/*
 * Fills two combo boxes from the call manager's device table and hands changed choices back to the
 * manager. The constructor lays out the controls and asks the manager for a callback once it has
 * started; FillDevices then builds the items and records the index each box opens on. Apply
 * compares the current indexes with those records, so it has an effect only after the fill.
 * Confirm, Cancel and the key handler all end in close, and Confirm runs Apply first.
 */
#include "SetRadioDeviceDlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <vector>

#include "PjsuaCallManager.h"

namespace {

const QColor kBandColour(240, 243, 246);

QString DeviceName(const AudioDeviceEntry& entry) {
  // The length is bounded by the array, so a name that fills it with no terminator is still read
  // within bounds.
  return QString::fromUtf8(entry.name,
                           static_cast<qsizetype>(strnlen(entry.name, sizeof entry.name)));
}

}  // namespace

CSetRadioDeviceDlg::CSetRadioDeviceDlg(QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel(QStringLiteral("语音设备设置"), this)),
      m_input(new QComboBox(this)),
      m_output(new QComboBox(this)),
      m_ok(new QPushButton(QStringLiteral("确定"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_close(new QPushButton(QStringLiteral("×"), this)) {
  setWindowTitle(QStringLiteral("语音设备设置"));
  // As its own window the dialog deletes itself on closing, so it must be made with new and not
  // used after Confirm or Cancel. With a parent, the parent owns it.
  if (!parent) setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  m_title->setGeometry(20, 15, kWidth - 60, 15);
  auto* inputLabel = new QLabel(QStringLiteral("声音输入："), this);
  inputLabel->setGeometry(20, 51, 200, 16);
  m_input->setGeometry(20, 72, 270, 25);
  auto* outputLabel = new QLabel(QStringLiteral("声音输出："), this);
  outputLabel->setGeometry(20, 105, 200, 16);
  m_output->setGeometry(20, 126, 270, 25);
  m_close->setGeometry(kWidth - 40, 0, 40, 24);
  m_close->setFlat(true);
  m_ok->setGeometry(kWidth - 178, kHeight - 42, 74, 27);
  m_cancel->setGeometry(kWidth - 94, kHeight - 42, 74, 27);
  setTabOrder(m_input, m_output);
  setTabOrder(m_output, m_ok);
  setTabOrder(m_ok, m_cancel);
  QObject::connect(m_ok, &QPushButton::clicked, this, [this] { Confirm(); });
  QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
  QObject::connect(m_close, &QPushButton::clicked, this, [this] { Cancel(); });
  PjsuaCallManager* manager = PjsuaCallManager::Instance();
  if (!manager) {
    // With no manager the boxes stay empty, but the page still counts as filled so that nobody
    // waits for it.
    m_filled = true;
    return;
  }
  // The boxes fill once the library has started; the window goes on meanwhile.
  const QPointer<CSetRadioDeviceDlg> self(this);
  // The callback may come after the dialog was closed and deleted; the guarded pointer is then
  // null and nothing is filled.
  manager->WhenInitialised([self](bool started) {
    if (self) self->FillDevices(started);
  });
}

CSetRadioDeviceDlg::~CSetRadioDeviceDlg() = default;

void CSetRadioDeviceDlg::FillDevices(bool started) {
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  // Set before the check, so a failed start also ends the waiting, with empty boxes and both start
  // indexes at -1.
  m_filled = true;
  if (!started || !manager) return;
  std::vector<AudioDeviceEntry> devices;
  manager->GetDeviceNames(devices);
  manager->LoadDeviceSettings();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const QString name = DeviceName(devices[i]);
    if (name.isEmpty()) continue;
    // The table's first device is the system's default device.
    const QString shown = i == 0 ? QStringLiteral("系统默认设备") : name;
    // A device with both kinds of channel goes into both boxes.
    if (devices[i].inputChannels > 0) m_input->addItem(shown);
    if (devices[i].outputChannels > 0) m_output->addItem(shown);
  }
  const auto select = [](QComboBox* box, const QString& saved) {
    // No saved name, or one that is not in the box, gives -1, which the next line raises to 0, the
    // first item. A name found at 2 stays 2, and an empty box stays at -1.
    const int found = saved.isEmpty() ? -1 : box->findText(saved, Qt::MatchExactly);
    box->setCurrentIndex(box->count() == 0 ? -1 : std::max(found, 0));
    return box->currentIndex();
  };
  m_startInput = select(m_input, manager->MicDeviceName());
  m_startOutput = select(m_output, manager->SpeakerDeviceName());
}

void CSetRadioDeviceDlg::Apply() {
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  if (!manager || !m_filled) return;
  if (m_input->currentIndex() != m_startInput) {
    manager->SelectMicDevice(m_input->currentIndex());
    // The new choice becomes the one to compare with, so a hosting frame may call Apply repeatedly
    // without switching the same device again.
    m_startInput = m_input->currentIndex();
  }
  if (m_output->currentIndex() != m_startOutput) {
    manager->SelectSoundDevice(m_output->currentIndex());
    m_startOutput = m_output->currentIndex();
  }
}

void CSetRadioDeviceDlg::Confirm() {
  Apply();
  close();
}

// Nothing has to be undone, since a selection reaches the manager only through Apply.
void CSetRadioDeviceDlg::Cancel() {
  close();
}

void CSetRadioDeviceDlg::HideOwnButtons() {
  m_ok->hide();
  m_cancel->hide();
  m_close->hide();
  m_title->hide();
}

void CSetRadioDeviceDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Cancel();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Confirm();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CSetRadioDeviceDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The band belongs to the buttons, so a hosted page goes without it. isHidden is asked because
  // isVisible would also be false while only the parent is not shown.
  if (m_ok->isHidden()) return;
  painter.fillRect(QRect(QPoint(1, height() - 55), QPoint(width() - 1, height() - 1)), kBandColour);
}
