// The data file Tavimel.Dat and the settings file TAVIMEL.INI.
#pragma once

#include <windows.h>
#include <cstdint>
#include <string>

#include "shell/build_config.h"

inline constexpr const char kDataFileName[] = "Tavimel.Dat";
// A whole, flushed save that has not yet taken the data file's place (it was
// held by another program): newer than the data file, and taken back by the
// next start. Only the 16-bit program, which cannot rename over a file, ever
// leaves the earlier one under the second name, for a moment of its save;
// it too is newer than the data file, and older than the first.
inline constexpr const char kKeptSaveName[] = "Tavimel.New";
inline constexpr const char kEarlierKeptSaveName[] = "Tavimel.Old";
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

// Full path of a file next to the executable, in the form store/file_ops.h
// takes (UTF-8 on Win32); empty when it does not fit.
std::string PathNextToProgram(const char* name);
void ReadSettings();
void WriteAutoSaveSetting();
// Writes one setting of the settings dialog.
void WriteSetting(const char* key, int value);
void SaveNotes();
// The save at the end of the program: a save that cannot take the data
// file's place is tried again for a short while, and the user is told where
// the notes were kept when it still cannot.
void SaveNotesForTheEnd();
// Reads the settings and puts the stored notes back, owned by hWndOwner.
// False when the data file is there but cannot be read now (held by another
// program after some seconds of trying, or refused): the user has been told,
// no save of this run writes either file, and the program is to end.
bool LoadNotes(HWND hWndOwner);

