/*
 * Asks the user about a setup file that could not be opened, and writes a generic one. The dialog
 * only returns what was typed; its caller decides what an empty line, a Q or a path means and
 * calls the writer if need be.
 */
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
  int error = 0;
  const std::string contents = GenericFileContents(lines);
  {
    // The handle lives only in this block, so the file is closed before it is opened again for
    // reading.
    const std::unique_ptr<HostFile> created = files.Open(dosPath, FileMode::Create, error);
    if (!created) throw RuntimeError(error);
    try {
      created->Write({reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()});
      // Flushed inside the try, so that a failure reported only at this point also removes the
      // file.
      created->Flush();
    } catch (const RuntimeError&) {
      // Half a generic file would be read at the next start as settings nobody chose (an empty
      // data directory is the root); without it the dialog asks again.
      files.Remove(dosPath);
      // The caller gets the original error, not one about the removal.
      throw;
    }
  }
  std::unique_ptr<HostFile> reopened = files.Open(dosPath, FileMode::Read, error);
  if (!reopened) throw RuntimeError(error);
  return TextFile(std::move(reopened));
}

}  // namespace temporia
