#pragma once
// The program Install: reads its language and string table, then runs the wizard. With
// "--make-manifest <payload folder>" it writes the payload's manifest of digests instead (the
// release packaging runs it over the program folder), and refuses a folder whose client is not
// a program or links a sanitizer's run-time.

class QApplication;

class CInstallApp {
 public:
  static int Run(QApplication& app);
};
