#pragma once
// Points the program folder at the build's generated skin for one test.

#include <QString>

class GeneratedSkin {
 public:
  GeneratedSkin();
  ~GeneratedSkin();

 private:
  QString m_previous;
};
