// DOS file names on the Linux file system.
#pragma once

#include "platform/host_files.h"

namespace temporia {

class LinuxHostFiles : public HostFiles {
 public:
  std::unique_ptr<HostFile> Open(std::string_view dosPath, FileMode mode, int& error) override;
};

}  // namespace temporia
