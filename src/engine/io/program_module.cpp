/*
 * Loads the program's shared-library modules from beside the executable or from a library folder
 * relative to it, and looks up symbols in them. Load tries each folder in order, opens the first
 * existing file and refuses it unless its vz_module_build string matches the program's build.
 * ProgramModuleSymbol caches each loaded module by file name under a mutex, so a file is opened
 * once and its handle stays open.
 */
#include "engine/io/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace vz::engine::io {

namespace {

#ifndef VZ_MODULE_LIBRARY_FOLDER
#define VZ_MODULE_LIBRARY_FOLDER "../lib/vuzuzavarid"
#endif

std::string ProgramFolder() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // An empty folder makes ProgramModuleFolders return no candidates, so Load then reports the
  // module missing.
  if (error) return {};
  return program.parent_path().string();
}

struct LoadedModule {
  void* handle = nullptr;
  std::string path;
};

// Opens the first of the candidate files that exists; a file that exists but does not load
// (a library it needs is missing, another build's module) is an error of its own.
LoadedModule Load(const std::string& file_name, const std::string& build) {
  std::string tried;
  for (const std::string& folder : ProgramModuleFolders(VZ_MODULE_LIBRARY_FOLDER)) {
    // lexically_normal folds the ".." of the relative library folder without touching the disk.
    const std::string path = (std::filesystem::path(folder) / file_name).lexically_normal().string();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      throw ProgramModuleError("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
    const auto* stamp = static_cast<const char* const*>(dlsym(handle, "vz_module_build"));
    if (!stamp || build != *stamp) {
      dlclose(handle);
      throw ProgramModuleError(path + " belongs to another build of the program (" +
                               (stamp ? std::string(*stamp) : std::string("no build stamp")) +
                               ", the program is " + build + ")");
    }
    return {handle, path};
  }
  throw ProgramModuleError("the module " + file_name + " is missing: looked for " + tried);
}

}  // namespace

std::vector<std::string> ProgramModuleFolders(const std::string& relative_library_folder) {
  const std::string program = ProgramFolder();
  if (program.empty()) return {};
  return {program, (std::filesystem::path(program) / relative_library_folder).string()};
}

void* ProgramModuleSymbol(const std::string& file_name, const std::string& build,
                          const char* symbol) {
  static std::mutex mutex;
  static std::map<std::string, LoadedModule> loaded;  // by file name; kept for the program's life
  std::lock_guard lock(mutex);
  auto found = loaded.find(file_name);
  // Load throws before emplace, so a failed load is not cached and the next call tries again; the
  // build given at the first successful load is the one checked.
  if (found == loaded.end()) found = loaded.emplace(file_name, Load(file_name, build)).first;
  void* address = dlsym(found->second.handle, symbol);
  if (!address) throw ProgramModuleError(found->second.path + " has no " + symbol);
  return address;
}

void* PlotModuleSymbol(const char* symbol) {
  return ProgramModuleSymbol(VZ_PLOT_MODULE_FILE, VZ_MODULE_BUILD, symbol);
}

}  // namespace vz::engine::io
