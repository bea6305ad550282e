// The DOS error numbers the program ends with ("Runtime error N", exit code N), each with the
// name the notes tool prints for it. Every place that throws or names one takes it from here.
#pragma once

#include <string>
#include <string_view>

namespace temporia {

enum DosError : int {
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidFormat = 11,
  LockViolation = 33,
  FileExists = 80,
  DiskReadError = 100,  // read past the end
  DiskWriteError = 101,
  FileNotOpen = 103,
  InvalidNumber = 106,
  SeekError = 156,
  OutOfPaper = 159,
  DeviceWriteFault = 160,
  DeviceReadFault = 161,
  OutOfMemory = 203,
};

struct DosErrorName {
  DosError number;
  std::string_view name;
};

inline constexpr DosErrorName DosErrorNames[] = {
    {FileNotFound, "file not found"},
    {PathNotFound, "path not found"},
    {TooManyOpenFiles, "too many open files"},
    {AccessDenied, "access denied"},
    {InvalidFormat, "invalid format"},
    {LockViolation, "lock violation"},
    {FileExists, "file exists"},
    {DiskReadError, "read past the end"},
    {DiskWriteError, "disk full or write error"},
    {FileNotOpen, "file not open"},
    {InvalidNumber, "invalid number"},
    {SeekError, "seek error"},
    {OutOfPaper, "printer out of paper"},
    {DeviceWriteFault, "device write fault"},
    {DeviceReadFault, "device read fault"},
    {OutOfMemory, "out of memory"},
};

// The number's name; "error N" for a number without one.
inline std::string DosErrorText(int number) {
  for (const auto& [code, name] : DosErrorNames)
    if (code == number) return std::string(name);
  return "error " + std::to_string(number);
}

}  // namespace temporia
