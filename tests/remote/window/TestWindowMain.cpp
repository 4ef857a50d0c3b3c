// The window a desktop test drives from outside: a frameless top-level at the screen's top left
// with a toggle button at (10, 10, 120 x 40) and a line edit at (10, 80, 200 x 30). It prints
// "ready" once shown, "checked <0|1>" when the button toggles and "text <text>" when the line
// edit's text changes, one line each.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void Say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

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
  window.show();
  window.activateWindow();
  edit.setFocus();
  // Shown and mapped once the first events after show have been handled.
  QTimer::singleShot(0, [] { Say("ready"); });
  return application.exec();
}
