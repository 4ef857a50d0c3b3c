#pragma once
// A stand-in for the desktop side of the received-file card (FileCardShell): it answers as
// told and records every question, chooser, opening and file-manager request in order. The
// tests of the card and of the windows that host it set it on their CShowFileControl.

#include <QStringList>

#include "FileCardActions.h"

struct RecordingFileCardShell : FileCardShell {
  bool confirm = true;
  bool desktopOpens = true;
  QString program;
  QString saveTo;
  QString folderTo;
  QStringList log;
  bool Confirm(const QString& question) override {
    log << u"confirm "_qs + question;
    return confirm;
  }
  QString ChooseSavePath(const QString& name) override {
    log << u"save "_qs + name;
    return saveTo;
  }
  QString ChooseFolder() override {
    log << u"folder"_qs;
    return folderTo;
  }
  QString ChooseProgram() override {
    log << u"program"_qs;
    return program;
  }
  bool OpenWithDesktop(const QString& path) override {
    log << u"open "_qs + path;
    return desktopOpens;
  }
  bool StartProgram(const QString& chosen, const QString& path) override {
    log << u"start "_qs + chosen + u" | "_qs + path;
    return true;
  }
  void ShowInFileManager(const QString& path) override { log << u"show "_qs + path; }
};
