#pragma once
// Other programs' windows as tests see them: the titles of the windows that exist and are
// shown, and every title a raise was asked for. Registered for the fake's lifetime.

#include <QStringList>

#include "ForeignWindowBackend.h"

class FakeForeignWindowBackend : public ForeignWindowBackend {
 public:
  FakeForeignWindowBackend() { Register(this); }
  ~FakeForeignWindowBackend() override { Register(nullptr); }
  FakeForeignWindowBackend(const FakeForeignWindowBackend&) = delete;
  FakeForeignWindowBackend& operator=(const FakeForeignWindowBackend&) = delete;

  bool RaiseWindowTitled(const QString& title) override {
    asked << title;
    return shown.contains(title);
  }

  QStringList shown;
  QStringList asked;
};
