// The private folders a program makes in the temporary folder carry the process id of their maker in
// their name, "<program>-<pid>-XXXXXX" (six random letters or digits), so that a later start can tell
// the folders of a program that ended without removing them (killed, or a second quick SIGTERM) from
// those of one that still runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The name pattern for a new private folder of this process in `tempDir` (for QTemporaryDir and
// mkdtemp: the X's are replaced).
std::string PrivateFolderTemplate(const std::filesystem::path& tempDir, std::string_view program);

// Removes the folders of `program` in `tempDir` whose maker is gone: folders named by the pattern above
// (not links, nothing else), owned by this user, whose process does not exist. The folders of this
// process, of one that runs and of other users stay. Returns how many were removed.
int RemoveAbandonedPrivateFolders(const std::filesystem::path& tempDir, std::string_view program);
