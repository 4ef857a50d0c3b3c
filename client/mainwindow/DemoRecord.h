#pragma once
// What the main window shows before it is recorded for the demo (PELQUARDO_DEMO_SHOTS).

class QWidget;

// In the visible contact tree of the window, expands the path to the first department that
// holds people, so the record shows colleagues with their pictures and presence. Nothing
// happens when no visible tree has one.
void OpenFirstDepartment(QWidget& window);
