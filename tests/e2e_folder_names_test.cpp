// Folders of any name under code page 932 (see tests/e2e_folder_names.h).
#include "tests/e2e_folder_names.h"

TEST(ProgramFolderNames, NotesLoadAndSaveInAFolderOfAnyName) { e2e_folder_names::RunInFoldersOfAnyName(); }
