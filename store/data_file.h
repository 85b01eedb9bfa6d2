// The data file Tavimel.Dat, the settings file TAVIMEL.INI and the chunked
// file I/O they share with the BMP reader.
#pragma once

#include <windows.h>
#include <cstdint>
#include <string>

#include "shell/build_config.h"

inline constexpr const char kDataFileName[] = "Tavimel.Dat";
inline constexpr const char kIniFileName[] = "TAVIMEL.INI";
inline constexpr const char kIniSection[] = "Config";

// The 84-byte header in front of every stored note. Little-endian, packed;
// offsets 20..69 are the 16-bit platform's LOGFONT image.
#pragma pack(push, 1)
struct NoteFileHeader {
    std::int16_t nKind;
    std::int16_t bAutoZoom;
    std::int16_t rcWindow[4];      // left, top, right, bottom
    std::int16_t rcWindowCopy[4];  // the same again, not read
    std::int16_t lfHeight;
    std::int16_t lfWidth;
    std::int16_t lfEscapement;
    std::int16_t lfOrientation;
    std::int16_t lfWeight;
    std::uint8_t lfBytes[8];       // lfItalic .. lfPitchAndFamily
    char lfFaceName[32];
    std::uint32_t crText;
    std::uint32_t crBack;
    std::int16_t bTopmost;
    std::uint32_t cbContent;
};
#pragma pack(pop)
static_assert(sizeof(NoteFileHeader) == 84, "the data file's note header is 84 bytes");

// Settings. bAutoSave is the platform's integer (16 bits in the 16-bit build).
extern build::PlatformInt bAutoSave;
extern std::int32_t nSaveTime;
extern std::int32_t nWaitTime;

// Full path of a file next to the executable; empty when it does not fit.
std::string PathNextToProgram(const char* name);
void ReadSettings();
void WriteAutoSaveSetting();
void SaveNotes();
// Reads the settings and puts the stored notes back, owned by hWndOwner.
// False when the data file is there but cannot be read now (held by another
// program after some seconds of trying, or refused): the user has been told,
// no save of this run writes either file, and the program is to end.
bool LoadNotes(HWND hWndOwner);
DWORD ReadChunked(HANDLE hFile, void* buffer, DWORD count);
DWORD WriteChunked(HANDLE hFile, const void* buffer, DWORD count);

