#include "help/help_viewer.h"

#include <optional>
#include <string>

#include "console/primitives.h"
#include "files/text_file.h"
#include "platform/keys.h"

namespace temporia {

namespace {

constexpr std::string_view HelpFileName = "HELP.TPR";
constexpr int HelpSlot = 3;
constexpr int PopupLeft = 2, PopupTop = 1, PopupRight = 78, PopupBottom = 24;
constexpr std::size_t HelpLineWidth = 78;
constexpr int PageLines = 21;
constexpr char EndLineMark = '*';
constexpr char Bell = 7;

constexpr std::string_view TopicHeading = "   Help File: ";
constexpr std::string_view EndOfHelpPrompt =
    "         End of Help. Press Any Key To Return To TEMPORIA.";
constexpr std::string_view NextScreenPrompt =
    "Press Any Key For Next Screen - ESC to Exit Help ...";

constexpr PanelLines NotAvailableMessage = {"On-Line Help is not available",
                                            "at this time. The File", "HELP.TPR Must Be Present In",
                                            "The Current Directory.", ""};
constexpr PanelLines NoHelpMessage = {"No Help Available In This Area", "",
                                      "Press Any Key to Return to", "TEMPORIA.", ""};

// One call's state: nothing of it outlives the call.
struct HelpSearch {
  Console& console;
  TextFile& file;
  ShortString<13> topic;
  bool found = false;
  bool escPressed = false;
};

// A HELP.TPR of the user's own in the current directory comes first; the installed copy serves
// everyone else.
std::optional<TextFile> OpenHelpFile(HostFiles& files, std::string_view installedHelpFile) {
  Result<std::unique_ptr<HostFile>> file = files.Open(HelpFileName, FileMode::Read);
  if (!file && !installedHelpFile.empty()) file = files.Open(installedHelpFile, FileMode::Read);
  if (!file) return std::nullopt;
  return TextFile(std::move(*file));
}

void ShowMessage(Console& console, const PanelLines& message, int fg, int bg) {
  console.Write(Bell);
  ShowMessagePanel(console, message, fg, bg);
  // Read whole, so that no scan code reaches the screen below as a typed character.
  console.ReadWholeKey();
}

bool IsHeaderLine(std::string_view line, const HelpSearch& search) {
  return line.starts_with(search.topic.View());
}

// The next line of the topic's text; none at its end line, nor where the file ends without one,
// so an unclosed topic stops at the end of the file instead of paging through empty lines.
std::optional<std::string> NextTopicLine(TextFile& file) {
  if (file.AtEnd()) return std::nullopt;
  std::string line = file.ReadText(HelpLineWidth);
  if (line.starts_with(EndLineMark)) return std::nullopt;
  return line;
}

void Pause(HelpSearch& search, bool topicEnded, int& pageCount) {
  Console& console = search.console;
  console.Write(topicEnded ? EndOfHelpPrompt : NextScreenPrompt);
  const WholeKey key = console.ReadWholeKey();
  if (!key.extended && key.code == KeyEsc) {
    search.escPressed = true;
    return;
  }
  console.ClearWindow();
  pageCount = 0;
}

// The heading counts as no line of the page: a first page of 21 lines scrolls it away when its
// last line ends, and the prompt takes the bottom row.
void ShowTopic(HelpSearch& search) {
  Console& console = search.console;
  search.found = true;
  console.ClearWindow();
  console.WriteLine(std::string(TopicHeading) + search.topic.Str());
  int pageCount = 0;
  bool topicEnded = false;
  while (!topicEnded && !search.escPressed) {
    ++pageCount;
    const std::optional<std::string> line = NextTopicLine(search.file);
    topicEnded = !line;
    if (line) console.WriteLine(*line);
    if (topicEnded || pageCount == PageLines) Pause(search, topicEnded, pageCount);
  }
}

// Every header line of the topic is shown in turn, so a topic may be spread over the file.
void SearchFile(HelpSearch& search) {
  do {
    if (IsHeaderLine(search.file.ReadText(HelpLineWidth), search)) ShowTopic(search);
  } while (!search.file.AtEnd() && !search.escPressed);
}

}  // namespace

void ShowHelp(Program& program, std::string_view topic, int fg, int bg) {
  Console& console = program.console;
  std::optional<TextFile> file = OpenHelpFile(program.platform.files, program.installedHelpFile);
  OpenPopup(console, HelpSlot, PopupLeft, PopupTop, PopupRight, PopupBottom, fg, bg);
  if (!file) {
    ShowMessage(console, NotAvailableMessage, fg, bg);
  } else {
    HelpSearch search{console, *file, ShortString<13>(topic)};
    SearchFile(search);
    if (!search.found) ShowMessage(console, NoHelpMessage, fg, bg);
  }
  ClosePopup(console, HelpSlot);
}

}  // namespace temporia
