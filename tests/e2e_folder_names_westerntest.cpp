// Folders of any name under code page 1252, the "western" lane of
// scripts/test.sh (see tests/e2e_folder_names.h).
#include "tests/e2e_folder_names.h"

TEST(ProgramFolderNames, NotesLoadAndSaveInAFolderOfAnyName) { e2e_folder_names::RunInFoldersOfAnyName(); }
