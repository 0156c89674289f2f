// Adding dropped, pasted or named paths to the selection set: a path whose extension passes
// the mask is taken as a file, anything else is searched as a folder, recursively.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "paths/path_style.h"
#include "selection/hashes.h"

namespace vz::selection {

class FileAdder {
 public:
  // Called for every key added; returns the number stored with the key (the files panel
  // stores its node count; without a panel it is the key count before the addition).
  using OnFileAdded = std::function<int32_t(const std::string& key)>;

  FileAdder(TIntegerHash& selected, const TIntegerHash& extension_icons, std::string_view mask,
            const paths::PathStyle& style = paths::PathStyle::Native());

  void SetOnFileAdded(OnFileAdded callback) { on_file_added_ = std::move(callback); }
  // A folder that folder searches do not enter (the output folder, so that the outputs of
  // earlier runs into a folder below the searched one are not taken as sources); it is still
  // searched when it is itself the path added. Known by its device and inode, not its name.
  void SetSkippedFolder(const std::string& folder);

  // One dropped or named path: a file when its extension is a dot and three more characters
  // and passes the mask; otherwise a folder to search.
  void AddPath(const std::string& path);
  // Adds every matching file below the folder. Entries that are links or hidden folders are
  // not searched; a folder that cannot be listed adds nothing.
  void ScanFolder(std::string_view folder);

 private:
  bool IsDrawingExtension(std::string_view extension) const;
  void AddFile(const std::string& key);
  void Search(const std::string& folder);
  bool IsSkipped(const std::string& folder) const;

  TIntegerHash& selected_;
  const TIntegerHash& extension_icons_;
  std::string mask_;
  const paths::PathStyle& style_;
  OnFileAdded on_file_added_;
  bool has_skipped_ = false;
  dev_t skipped_device_ = 0;
  ino_t skipped_inode_ = 0;
};

}  // namespace vz::selection
