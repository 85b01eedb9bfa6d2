// The settings file TAVIMEL.INI: auto save, the auto-save interval and the
// parking time, read at start-up; the auto-save switch written at each save.
#include <cstdio>

#include "store/data_file.h"

namespace {

constexpr int kDefaultAutoSave = 0;
constexpr std::int32_t kDefaultSaveTime = 300;
constexpr std::int32_t kDefaultWaitTime = 30;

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
    bAutoSave = static_cast<build::PlatformInt>(GetPrivateProfileIntA(kIniSection, "AutoSave", kDefaultAutoSave, ini.c_str()));
    nSaveTime = static_cast<std::int32_t>(GetPrivateProfileIntA(kIniSection, "SaveTime", kDefaultSaveTime, ini.c_str()));
    nWaitTime = static_cast<std::int32_t>(GetPrivateProfileIntA(kIniSection, "WaitTime", kDefaultWaitTime, ini.c_str()));
}

void WriteAutoSaveSetting() {
    const std::string ini = PathNextToProgram(kIniFileName);
    if (ini.empty()) return;
    char value[16];
    std::snprintf(value, sizeof value, "%d", static_cast<int>(bAutoSave));
    WritePrivateProfileStringA(kIniSection, "AutoSave", value, ini.c_str());
}
