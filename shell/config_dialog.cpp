// The settings dialog CONFIG: the auto-save interval and the parking time,
// written to the settings file as soon as the dialog is closed with OK.
#include <cstdio>
#include <string>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/ui_text.h"
#include "store/data_file.h"

namespace {

// Reads one field as the unsigned number it holds (an empty field or one
// that is no number reads as 0) into its setting and writes it under `key`.
void StoreTime(HWND hDlg, int id, std::int32_t& setting, const char* key, const std::string& iniPath) {
    UINT value = GetDlgItemInt(hDlg, id, nullptr, FALSE);
    if constexpr (build::kWin16) {
        // The 16-bit field reads an unsigned 16-bit number; a larger one is
        // no number there.
        if (value > 0xFFFF) value = 0;
    }
    setting = static_cast<std::int32_t>(value);
    // Without a path there is no settings file to write; the setting holds
    // for this run.
    if (iniPath.empty()) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(setting));
    WritePrivateProfileStringA(kIniSection, key, text, iniPath.c_str());
}

void OnOk(HWND hDlg) {
    const std::string iniPath = PathNextToProgram(kIniFileName);
    StoreTime(hDlg, IDC_SAVETIME, nSaveTime, "SaveTime", iniPath);
    StoreTime(hDlg, IDC_WAITTIME, nWaitTime, "WaitTime", iniPath);
    EndDialog(hDlg, 1);
}

INT_PTR HandleConfigMessage(HWND hDlg, UINT msg, WPARAM wParam) {
    switch (msg) {
    case WM_INITDIALOG:
        ui::ShowDialogTexts(hDlg, ui::kConfigDialog);
        SetDlgItemInt(hDlg, IDC_SAVETIME, static_cast<UINT>(nSaveTime), FALSE);
        SetDlgItemInt(hDlg, IDC_WAITTIME, static_cast<UINT>(nWaitTime), FALSE);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(hDlg);
            return TRUE;
        case IDCANCEL:
            // Esc or the close item: nothing changes.
            EndDialog(hDlg, 1);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK ConfigDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    try {
        return HandleConfigMessage(hDlg, msg, wParam);
    } catch (...) {
        return FALSE;
    }
}
