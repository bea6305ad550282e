/*
 * Locates a module's shared object on disk and resolves symbols in it, opening it at the first
 * lookup and answering later lookups from that single attempt.
 */
#include "platform/linux/modules/module.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/dos_errors.h"

namespace temporia {

std::filesystem::path ModuleFile(std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path bindir = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (fs::exists(bindir / name, error)) return bindir / name;
  return (bindir / TEMPORIA_MODULES_FROM_BINDIR / name).lexically_normal();
}

Result<void*> Module::Symbol(const char* name) {
  if (!tried_) {
    tried_ = true;
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror forgets its message once read, so the text is copied for later calls, which skip
    // dlopen.
    if (handle_ == nullptr) notLoaded_ = dlerror();
  }
  if (handle_ == nullptr) return Failure{FileNotFound, notLoaded_};
  void* entry = dlsym(handle_, name);
  if (entry == nullptr) return Failure{FileNotFound, dlerror()};
  return entry;
}

}  // namespace temporia
