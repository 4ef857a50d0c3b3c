#pragma once
// The SHA-256 of a file, and of every file below a folder by relative path: how the transfer
// tests and the transfer benchmark see that what arrived is what was sent.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <map>

// Empty when the file cannot be read.
inline QByteArray Sha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

// Relative path → SHA-256 of every file below root.
inline std::map<QString, QByteArray> Tree(const QString& root) {
  std::map<QString, QByteArray> tree;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    tree[QDir(root).relativeFilePath(path)] = Sha256(path);
  }
  return tree;
}
