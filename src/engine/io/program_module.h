// Parts of the program kept in a shared module of their own and loaded on first use, so that
// runs that never need them do not load the libraries those parts link. A module is looked
// for next to the running program, then in the program's installed library folder.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vz::engine::io {

class ProgramModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The address of `symbol` in the module file `file_name` (loaded once, never unloaded).
// The module must carry the symbol `vz_module_build` with the same text as `build` (the
// interfaces between program and module come from one build). Throws ProgramModuleError
// naming every path tried and what went wrong with each.
void* ProgramModuleSymbol(const std::string& file_name, const std::string& build,
                          const char* symbol);

// The same in the plot module (plotting, PDF, DWF and image output), this build's file.
void* PlotModuleSymbol(const char* symbol);

// The folders searched for a module, in order: the running program's folder, then its
// installed library folder (`relative_library_folder` below the program's folder).
std::vector<std::string> ProgramModuleFolders(const std::string& relative_library_folder);

}  // namespace vz::engine::io
