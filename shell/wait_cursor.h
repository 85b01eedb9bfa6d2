// The hourglass, shown while the program is busy with a file (a picture
// loading, the data file waited for).
#pragma once

// On: the wait cursor, remembering the one before; off: that one again.
void ShowWaitCursor(bool on);
