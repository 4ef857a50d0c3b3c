#pragma once
// One page of the system settings frame as the frame asks it: the frame only lays the pages
// out, shows one at a time and asks each in turn to load, to check and to save. A page that
// refuses its input has told the user why and brought itself forward. UI thread.

class QWidget;

class SetupPage {
 public:
  virtual ~SetupPage() = default;
  virtual QWidget& PageWindow() = 0;
  virtual bool LoadSettings() = 0;
  // Runs before any page writes: false keeps every page unwritten.
  virtual bool ValidateInput() { return true; }
  virtual bool SaveSettings() = 0;
  // The page was shown by the frame.
  virtual void OnShown() {}
};
