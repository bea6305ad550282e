// A module of the program's own (platform/linux/modules/module_entries.h), loaded at its first use,
// so that a run that never needs it pays nothing for its libraries, and a machine without them
// still runs the program. A module that cannot be loaded is tried once and then left alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

  // The named entry point, the module loaded at the first call; nullptr when the module, a
  // library it needs or the entry cannot be loaded, and then Failure() says why.
  template <typename Entry>
  Entry Find(const char* name) {
    return reinterpret_cast<Entry>(Symbol(name));
  }
  const std::string& Failure() const { return failure_; }

 private:
  void* Symbol(const char* name);

  std::filesystem::path file_;
  void* handle_ = nullptr;
  bool tried_ = false;
  std::string failure_;
};

}  // namespace temporia
