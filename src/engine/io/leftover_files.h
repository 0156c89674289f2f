// The temporary files that a killed or crashed conversion leaves behind: recognising them by
// name and removing those whose maker no longer runs.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vz::engine::io {

// The hidden name a file for `target_name` is written under before it is moved into place:
// "." + target_name (its first 200 bytes) + "." + pid + "." + six random letters or digits +
// ".part".
std::string LeftoverName(std::string_view target_name, pid_t pid);

// The process id in a name made by LeftoverName, or nullopt when the name is not one.
std::optional<pid_t> LeftoverOwner(std::string_view file_name);
// The process id in a private temporary file's name (kTempFolderPrefix + pid + "-" + six
// letters or digits + suffix), or nullopt when the name is not one.
std::optional<pid_t> TempFileOwner(std::string_view file_name, std::string_view suffix);

// A leftover is stale when its maker is no longer running, or when it was last written a day
// ago (a process id may have been reused, or belong to another machine sharing the folder).
// Only regular files of this user are considered. Where the makers may run on other machines
// (parts of one run spread over a cluster sharing the folder), a process id says nothing and
// only the age counts.
enum class LeftoverMakers { kThisMachine, kAnyMachine };
bool IsStale(const std::string& path, pid_t owner,
             LeftoverMakers makers = LeftoverMakers::kThisMachine);

// Removes the stale files made by LeftoverName in `folder` (not below it); returns how many.
int RemoveStaleLeftovers(const std::string& folder,
                         LeftoverMakers makers = LeftoverMakers::kThisMachine);
// Removes the stale private bitmaps (and their hidden files being written) from the temporary
// folder; returns how many.
int RemoveStaleTemporaryBitmaps();

}  // namespace vz::engine::io
