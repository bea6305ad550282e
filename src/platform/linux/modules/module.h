// A module of the program's own (platform/linux/modules/module_entries.h), loaded at its first use,
// so that a run that never needs it pays nothing for its libraries, and a machine without them
// still runs the program. A module that cannot be loaded is tried once and then left alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace temporia {

// Where the module of that file name is: beside the running executable, as in the build tree,
// or else in the installation's lib/temporia.
std::filesystem::path ModuleFile(std::string_view name);

class Module {
 public:
  explicit Module(std::filesystem::path file) : file_(std::move(file)) {}
  // Left loaded: what it started (the audio device's thread) may outlive its users.
  ~Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The named entry point (a function) or table of them (const Entries*), the module loaded at
  // the first call; FileNotFound, with the loader's reason, when the module, a library it needs
  // or the entry cannot be loaded.
  template <typename Entry>
  Result<Entry> Find(const char* name) {
    const Result<void*> symbol = Symbol(name);
    if (!symbol) return symbol.Error();
    return reinterpret_cast<Entry>(*symbol);
  }

 private:
  Result<void*> Symbol(const char* name);

  std::filesystem::path file_;
  void* handle_ = nullptr;
  bool tried_ = false;
  std::string notLoaded_;  // why the module could not be loaded, for every later call
};

}  // namespace temporia
