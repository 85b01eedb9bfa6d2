// The common dialogs of Windows 3.1: their records and functions come with
// windows.h (commdlg_records.h, api16.h).
#pragma once

#include <windows.h>
