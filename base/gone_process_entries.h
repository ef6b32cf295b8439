// Files and folders that a process names after itself (its id in the name) and removes when it ends are
// left behind when it is killed first. A later process finds them by the id in their name: the entries of
// a folder whose process is gone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Larger than any process id the kernel gives (its limit is 2^22).
inline constexpr long long kMaxProcessId = 0x3FFFFFFF;

// The names in `folder` that `ownerOf` maps to a process id (0 for a name that is none of ours) of a
// process other than this one that does not exist, and that are of `type` (S_IFREG or S_IFDIR, links not
// followed) and owned by this user. A process we may not signal counts as there.
std::vector<std::string> EntriesOfGoneProcesses(const std::filesystem::path& folder,
                                                const std::function<pid_t(std::string_view)>& ownerOf, mode_t type);
