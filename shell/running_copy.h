// Another copy of the program already works on this folder's notes
// (running_copy.cpp).
#pragma once

#include <windows.h>

// For a second start: asks the copy that holds this folder's data file to
// bring its notes to the front; true when it did.
bool BringRunningCopyForward();

// WM_COPYDATA at the main window: true when it was that request for this
// copy's own data file, and the notes were brought to the front.
bool OnShowNotesRequest(const COPYDATASTRUCT* data);
