#include "files/setup_file_dialog.h"

#include "console/primitives.h"
#include "platform/runtime_error.h"

namespace temporia {

std::string AskForMissingFile(Console& console, std::string_view tried,
                              std::string_view genericLine, std::size_t keep, bool cursorShown) {
  console.SetForeground(15);
  console.SetBackground(1);
  console.ClearWindow();
  console.Write('\a');
  console.Write("Can't find the file: ");
  console.Write(tried);
  ShowMessagePanel(console,
                   {"Enter the full Path to re-try", "or press <RETURN> to create ", genericLine,
                    "   (Enter <Q> to quit)", ""},
                   15, 0);
  console.WriteLine();
  SetCursorVisible(console, cursorShown);
  std::string typed = console.ReadLine(keep);
  SetCursorVisible(console, false);
  return typed;
}

std::string GenericFileContents(std::span<const std::string_view> lines) {
  std::string contents;
  // Each line is appended by its length, so a control string that contains a zero byte goes in
  // whole.
  for (std::string_view line : lines) (contents += line) += "\r\n";
  return contents;
}

TextFile WriteGenericFile(HostFiles& files, std::string_view dosPath,
                          std::span<const std::string_view> lines) {
  const std::string contents = GenericFileContents(lines);
  {
    // The end reports the number alone, as it always has.
    const Result<std::unique_ptr<HostFile>> created = files.Open(dosPath, FileMode::Create);
    if (!created) throw RuntimeError(created.Error().code);
    try {
      (*created)->Write({reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()});
      (*created)->Flush();
    } catch (const RuntimeError&) {
      // Half a generic file would be read at the next start as settings nobody chose (an empty
      // data directory is the root); without it the dialog asks again.
      files.Remove(dosPath);
      throw;
    }
  }
  Result<std::unique_ptr<HostFile>> reopened = files.Open(dosPath, FileMode::Read);
  if (!reopened) throw RuntimeError(reopened.Error().code);
  return TextFile(std::move(*reopened));
}

}  // namespace temporia
