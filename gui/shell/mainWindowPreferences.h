#pragma once

#include "core/base/programInfo.h"

#include <functional>

class Prompter;
class QComboBox;
class QLineEdit;
class QWidget;

// The main window's first show: when the profile list has entries, the stored
// position is selected (a position outside the list selects nothing) and the
// profile change runs once, just as after a person's choice; then the stored
// output file replaces the box's text.
void RestoreMainWindowPreferences(const ProgramInfo& info, QComboBox& profiles,
                                  QLineEdit& outputFile,
                                  const std::function<void()>& profileChange);

// The main window closing: the selected position (-1 for none) and the output
// file are stored; a failure is reported through the prompter.
bool StoreMainWindowPreferences(const ProgramInfo& info, const QComboBox& profiles,
                                const QLineEdit& outputFile, Prompter& prompter);

// The main window's size, position and maximised state, kept in a section of
// its own of Preferences.ini ([Window] "Geometry", base64 of the window's
// saved geometry), which no other key of the file shares.
// Restore runs before the window is first shown; a missing or unreadable
// value leaves the window as it is (its designed size, centred) and returns false.
bool RestoreMainWindowGeometry(const ProgramInfo& info, QWidget& window);
// Runs when the window closes; a failure is reported through the prompter.
bool StoreMainWindowGeometry(const ProgramInfo& info, const QWidget& window, Prompter& prompter);
