#pragma once
// The drawn elements of the main window's face: each element's id, kind, caption and tool tip.
// Where each one stands is the layout's (MainWindowLayout.h); what a click does is registered
// by the part of the main window that owns the command (CKivDlg::RegisterClick).

#include <QString>

#include <span>

struct MainPanelElement {
  int id;
  int kind;  // CExControl::Kind
  const char16_t* caption;
  const char16_t* tip;
};

// Every element of the main panel, in ascending id order.
std::span<const MainPanelElement> MainPanelElements();
