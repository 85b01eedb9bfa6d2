// The settings file TAVIMEL.INI: auto save, the auto-save interval and the
// parking time, read at start-up; the auto-save switch written at each save.
#include <cstdio>

#include "shell/build_config.h"
#include "store/data_file.h"
#include "store/file_ops.h"

namespace {

constexpr int kDefaultAutoSave = 0;
constexpr std::int32_t kDefaultSaveTime = 300;
constexpr std::int32_t kDefaultWaitTime = 30;

// The profile calls on the settings file: wide on Win32, where the file's
// path may hold any letter.
UINT ReadProfileInt(const char* key, int fallback, const std::string& ini) {
    if constexpr (build::kWin16) {
        return GetPrivateProfileIntA(kIniSection, key, fallback, ini.c_str());
    } else {
        return GetPrivateProfileIntW(WidePath(kIniSection).c_str(), WidePath(key).c_str(), fallback,
                                     WidePath(ini).c_str());
    }
}

void WriteProfileInt(const char* key, int value, const std::string& ini) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if constexpr (build::kWin16) {
        WritePrivateProfileStringA(kIniSection, key, text, ini.c_str());
    } else {
        WritePrivateProfileStringW(WidePath(kIniSection).c_str(), WidePath(key).c_str(), WidePath(text).c_str(),
                                   WidePath(ini).c_str());
    }
}

}  // namespace

build::PlatformInt bAutoSave = kDefaultAutoSave;
std::int32_t nSaveTime = kDefaultSaveTime;
std::int32_t nWaitTime = kDefaultWaitTime;

void ReadSettings() {
    const std::string ini = PathNextToProgram(kIniFileName);
    if (ini.empty()) {
        // Without a path of our own the profile functions would fall back on
        // the system's WIN.INI: keep to the defaults instead.
        bAutoSave = kDefaultAutoSave;
        nSaveTime = kDefaultSaveTime;
        nWaitTime = kDefaultWaitTime;
        return;
    }
    bAutoSave = static_cast<build::PlatformInt>(ReadProfileInt("AutoSave", kDefaultAutoSave, ini));
    nSaveTime = static_cast<std::int32_t>(ReadProfileInt("SaveTime", kDefaultSaveTime, ini));
    nWaitTime = static_cast<std::int32_t>(ReadProfileInt("WaitTime", kDefaultWaitTime, ini));
}

void WriteAutoSaveSetting() {
    const std::string ini = PathNextToProgram(kIniFileName);
    if (ini.empty()) return;
    WriteProfileInt("AutoSave", static_cast<int>(bAutoSave), ini);
}

void WriteSetting(const char* key, int value) {
    const std::string ini = PathNextToProgram(kIniFileName);
    // Without a path there is no settings file to write; the setting holds
    // for this run.
    if (ini.empty()) return;
    WriteProfileInt(key, value, ini);
}
