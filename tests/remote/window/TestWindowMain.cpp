// The window a desktop test drives from outside: a frameless top-level at the screen's top left
// with a toggle button at (10, 10, 120 x 40) and a line edit at (10, 80, 200 x 30). It prints
// "ready" once shown, "checked <0|1>" when the button toggles and "text <text>" when the line
// edit's text changes, one line each; on the rest of the window "press <Qt button>" for each
// button pressed and "wheel <vertical angle delta>" for each turn of the wheel.

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <cstdio>

namespace {

void Say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// What the pointer does on the window's own area.
class PointerReport : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A press soon after another of the same button comes as a double click.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      Say("press " + QByteArray::number(static_cast<QMouseEvent*>(event)->button()));
    else if (event->type() == QEvent::Wheel)
      Say("wheel " + QByteArray::number(static_cast<QWheelEvent*>(event)->angleDelta().y()));
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  window.setGeometry(0, 0, 300, 200);
  QPushButton button(QStringLiteral("toggle"), &window);
  button.setCheckable(true);
  button.setGeometry(10, 10, 120, 40);
  QLineEdit edit(&window);
  edit.setGeometry(10, 80, 200, 30);
  QObject::connect(&button, &QPushButton::toggled,
                   [](bool checked) { Say(checked ? "checked 1" : "checked 0"); });
  QObject::connect(&edit, &QLineEdit::textChanged,
                   [](const QString& text) { Say("text " + text.toUtf8()); });
  PointerReport pointer;
  window.installEventFilter(&pointer);
  window.show();
  window.activateWindow();
  edit.setFocus();
  // Shown and mapped once the first events after show have been handled.
  QTimer::singleShot(0, [] { Say("ready"); });
  return application.exec();
}
