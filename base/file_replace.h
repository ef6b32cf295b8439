// Writing a whole file so that it is never left half written. The bytes go to a new file in the same
// folder (created exclusively, never through a link, readable by its owner alone until it is written
// and given the mode the name will have), which is flushed to the disk and then renamed over the name;
// a failed write removes the new file and leaves the old one as it was. A name that exists and is not a
// regular file (a link, a FIFO, a folder, a device) is refused and left untouched. In a folder that
// takes no new file, a regular file the user may write (with no other name) is written in place, its
// space taken first, so that a full disk or a size limit leaves the old content as it was.
// This user's new files left by an earlier write of the name whose process was killed are removed on
// the next write.
// Every writer of user files (models, logs and their model copy, settings, the editor's files) writes
// here.
#pragma once

#include <filesystem>
#include <string_view>

enum class FileWrite { kOk, kNotRegular, kCannotWrite };

FileWrite ReplaceFile(const std::filesystem::path& path, std::string_view bytes);
