// temporia-print: renders a captured printer stream (LPT1.PRN or any other IBM Graphics /
// Epson ESC/P byte stream) as the virtual dot-matrix printer prints it, one PDF holding every
// sheet, and on request a PNG picture of each sheet beside it; or, with --cups, sends that PDF to
// a print queue as one job. Blank sheets (form feeds with nothing between them) are paper, not
// pages, and are left out unless asked for.
#include <sys/mman.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page_renderer.h"
#include "dotmatrix/paper.h"
#include "platform/dos_errors.h"
#include "platform/linux/modules/module.h"
#include "platform/linux/modules/module_entries.h"
#include "platform/result.h"

namespace {

namespace fs = std::filesystem;
using temporia::dotmatrix::Page;

constexpr char Synopsis[] =
    "Usage: temporia-print FILE.PRN [-o OUT.pdf] [--png] [--blank-pages] [--paper a4|letter]\n"
    "                      [--max-pages N]\n"
    "       temporia-print --cups [QUEUE] FILE.PRN [--blank-pages] [--paper a4|letter]\n"
    "                      [--max-pages N]\n"
    "       temporia-print --help | --version\n";
constexpr char Description[] =
    R"(
Prints a captured printer stream (LPT1.PRN, or any IBM Graphics or Epson byte
stream) on the virtual dot-matrix printer: one PDF with every sheet, FILE.pdf
unless -o names another.
  -o OUT.pdf           the PDF to write
  --png                also a picture of each sheet: OUT.png, or OUT-1.png, ...
  --blank-pages        keep the blank sheets that form feeds with nothing between
                       them eject; they are left out otherwise
  --paper a4|letter    the PDF's paper; the 11-inch page sits at the top of an A4
                       sheet. Default: the queue's paper with --cups, when it is
                       one of these; else the system's paper (PAPERSIZE, PAPERCONF
                       or /etc/papersize, else the locale's LC_PAPER), Letter when
                       it is neither.
  --max-pages N        print at most N pages (default 2000): a stream with more
                       has the first N printed and the rest left out
  --cups [QUEUE]       no file: the PDF goes to the print queue QUEUE, or to the
                       default printer, as one job titled "TEMPORIA FILE.PRN". The
                       print server is the one every print dialog uses (CUPS_SERVER,
                       client.conf).

Exit status: 0 done; 1 the file could not be read or written, nothing was
printed, the stream had more pages than --max-pages, or the queue is not
there, stopped, or did not take the job; 2 a command line it does not
understand.
See temporia-print(1).
)";
constexpr char Version[] = "temporia-print " TEMPORIA_VERSION "\n";
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// A stream of form feeds and single characters makes a page of every other byte: a megabyte
// would give half a million pages and a PDF of hundreds of megabytes. Years of monthly printouts
// stay well below this.
constexpr std::size_t DefaultMaxPages = 2000;

struct Options {
  fs::path input;
  fs::path output;
  bool png = false;
  bool blankPages = false;
  std::size_t maxPages = DefaultMaxPages;
  bool cups = false;
  std::string queue;  // with cups: empty for the default printer
  bool paperGiven = false;
  temporia::dotmatrix::Paper paper =
      temporia::dotmatrix::SystemPaper(temporia::dotmatrix::PaperSettingsOfEnvironment());
  const char* answer = nullptr;  // the text of --help or --version, when asked
};

// A whole number of at least one page.
bool TakePageCount(std::string_view text, std::size_t& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc{} && end == text.data() + text.size() && count > 0;
}

// The value of -o, --max-pages or --paper; false when it is missing or not one there can be.
bool TakeOption(std::string_view argument, int& i, int argc, char** argv, Options& options) {
  if (i + 1 >= argc) return false;
  if (argument == "-o") {
    options.output = argv[++i];
    return true;
  }
  if (argument == "--max-pages") return TakePageCount(argv[++i], options.maxPages);
  const std::optional<temporia::dotmatrix::Paper> paper =
      temporia::dotmatrix::PaperNamed(argv[++i]);
  if (paper) options.paper = *paper;
  options.paperGiven = paper.has_value();
  return paper.has_value();
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  const std::string_view only = argc == 2 ? argv[1] : "";
  if (only == "--help" || only == "-h" || only == "--version") {
    options.answer = only == "--version" ? Version : Description;
    return options;
  }
  std::vector<std::string_view> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--png")
      options.png = true;
    else if (argument == "--blank-pages")
      options.blankPages = true;
    else if (argument == "--cups")
      options.cups = true;
    else if (argument == "-o" || argument == "--paper" || argument == "--max-pages") {
      if (!TakeOption(argument, i, argc, argv, options)) return std::nullopt;
    } else if (argument.starts_with("-"))
      return std::nullopt;
    else
      operands.push_back(argument);
  }
  // A queue is named only for --cups, and the job's document is never also a file.
  if (operands.empty() || operands.size() > (options.cups ? 2u : 1u)) return std::nullopt;
  if (options.cups && (options.png || !options.output.empty())) return std::nullopt;
  if (operands.size() == 2) options.queue = operands.front();
  options.input = operands.back();
  if (options.output.empty() && !options.cups)
    options.output = fs::path(options.input).replace_extension(".pdf");
  return options;
}

int Answer(const char* text) {
  if (text != Version) std::fputs(Synopsis, stdout);
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 ? 0 : ExitFailure;
}

temporia::Failure CannotRead(const fs::path& path) {
  return {temporia::DiskReadError, "cannot read " + path.string() + ": " + std::strerror(errno)};
}

struct Printed {
  std::vector<Page> pages;
  bool stopped = false;  // the stream had more pages than it may print
};

// The stream is read a block at a time, so memory holds the sheets, not the bytes that made them,
// and no more sheets than it may print: reading stops at the first page past them.
temporia::Result<Printed> PrintStream(const fs::path& path, bool blankPages, std::size_t maxPages) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return CannotRead(path);
  temporia::dotmatrix::DotMatrixPrinter printer;
  Printed printed;
  const auto take = [&] {
    for (Page& page : printer.TakeEjectedPages()) {
      if (!blankPages && page.glyphs.empty()) continue;
      if (printed.pages.size() == maxPages) {
        printed.stopped = true;
        return;
      }
      printed.pages.push_back(std::move(page));
    }
  };
  std::vector<char> block(1 << 16);
  while (!printed.stopped &&
         (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)) {
    printer.Feed({reinterpret_cast<const std::uint8_t*>(block.data()),
                  static_cast<std::size_t>(in.gcount())});
    take();
  }
  if (in.bad()) return CannotRead(path);
  if (printed.stopped) return printed;
  printer.Finish();
  take();
  return printed;
}

// OUT.png for a single sheet; OUT-1.png, OUT-2.png, ... for more.
fs::path PngPath(const fs::path& pdf, std::size_t index, std::size_t count) {
  fs::path png = pdf;
  if (count > 1) png.replace_filename(pdf.stem().string() + "-" + std::to_string(index + 1));
  return png.replace_extension(".png");
}

void Report(const fs::path& path, std::string_view what) {
  std::printf("%s: %.*s\n", path.c_str(), static_cast<int>(what.size()), what.data());
}

std::string Pages(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " page" : " pages");
}

// The queue's state is asked first, so that a queue that cannot print is named with its reason,
// and its paper is known; the document lives in memory only.
temporia::Result<> PrintOnQueue(const Options& options, const std::vector<Page>& pages) {
  using namespace temporia;
  Module cups(ModuleFile(CupsModuleFile));
  const Result<const CupsEntries*> entries = cups.Find<const CupsEntries*>(CupsEntriesName);
  if (!entries) return Failure{FileNotFound, "no print system client: " + entries.Error().reason};
  const CupsQueueState queue = (*entries)->queueState(options.queue);
  if (!queue.ready)
    return Failure{DeviceWriteFault,
                   (queue.name.empty() ? "the default printer" : queue.name) + ": " + queue.reason};
  const dotmatrix::Paper paper = options.paperGiven
                                     ? options.paper
                                     : dotmatrix::PaperOfMedia(queue.paper).value_or(options.paper);
  const int document = ::memfd_create("temporia-print", MFD_CLOEXEC);
  if (document < 0) return Failure{OutOfMemory, "no memory for the document"};
  const std::string documentPath = "/proc/self/fd/" + std::to_string(document);
  if (Result<> written = dotmatrix::WritePdf(pages, documentPath, paper); !written) return written;
  const std::string title = "TEMPORIA " + options.input.filename().string();
  if (const Result<> printed = (*entries)->printPdf(queue.name, documentPath, title); !printed)
    return Failure{printed.Error().code,
                   queue.name + ": the job was not taken: " + printed.Error().reason};
  Report(options.input, Pages(pages.size()) + " to " + queue.name);
  return Done{};
}

temporia::Result<> WriteFiles(const Options& options, const std::vector<Page>& pages) {
  if (temporia::Result<> written =
          temporia::dotmatrix::WritePdf(pages, options.output, options.paper);
      !written)
    return written;
  Report(options.output, Pages(pages.size()));
  if (options.png)
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const fs::path png = PngPath(options.output, i, pages.size());
      if (temporia::Result<> written = temporia::dotmatrix::WritePng(pages[i], png); !written)
        return written;
      Report(png, "page " + std::to_string(i + 1));
    }
  return temporia::Done{};
}

int Fail(const temporia::Failure& failure) {
  std::fprintf(stderr, "temporia-print: %s\n", failure.reason.c_str());
  return ExitFailure;
}

int Run(const Options& options) {
  const temporia::Result<Printed> printed =
      PrintStream(options.input, options.blankPages, options.maxPages);
  if (!printed) return Fail(printed.Error());
  const std::vector<Page>& pages = printed->pages;
  if (pages.empty()) {
    std::fprintf(stderr, "temporia-print: %s: nothing was printed\n", options.input.c_str());
    return ExitFailure;
  }
  if (const temporia::Result<> done =
          options.cups ? PrintOnQueue(options, pages) : WriteFiles(options, pages);
      !done)
    return Fail(done.Error());
  if (printed->stopped) {
    std::fprintf(stderr,
                 "temporia-print: %s: stopped after %s, the most it prints; the rest of the "
                 "stream is not printed (--max-pages N prints more)\n",
                 options.input.c_str(), Pages(pages.size()).c_str());
    return ExitFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(Synopsis, stderr);
    std::fputs("Try 'temporia-print --help' for more information.\n", stderr);
    return ExitUsage;
  }
  if (options->answer != nullptr) return Answer(options->answer);
  // What fails says so in its result; what is thrown ends the program (memory exhausted).
  try {
    return Run(*options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "temporia-print: %s\n", failure.what());
    return ExitFailure;
  }
}
