/*
 * Points the process at a temporary program folder and back again, and writes the text files and
 * empty skin files that tests put there.
 */
#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppPaths.h"

ScopedProgramFolder::ScopedProgramFolder() : m_previous(AppPaths::ProgramFolder()) {
  AppPaths::SetProgramFolder(m_dir.path());
}

ScopedProgramFolder::~ScopedProgramFolder() {
  AppPaths::SetProgramFolder(m_previous);
}

bool WriteTextFile(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // Compares UTF-8 bytes, not characters: "版" is one character but three bytes.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(text.toUtf8()) == text.toUtf8().size();
}

bool WriteSkinFiles(const QString& programFolder) {
  bool ok = true;
  for (const char* relative : {"skin/default/kivdata", "skin/default/kivindex.ini",
                               "skin/ico/kivicodata", "skin/ico/kivicoindex.ini"}) {
    // The write stands left of && so the remaining files are still tried after one fails.
    ok = WriteTextFile(programFolder + u'/' + QString::fromLatin1(relative), {}) && ok;
  }
  return ok;
}
