// The print system's queues through libcups, which finds the server the way every print dialog
// does (CUPS_SERVER, the user's and the system's client.conf, else the local server).
#include <cups/cups.h>

#include <array>
#include <memory>

#include "platform/linux/modules/module_entries.h"

namespace {

using Response = std::unique_ptr<ipp_t, decltype(&ippDelete)>;
using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// A server that does not take the connection in this time is not there.
constexpr int ConnectLimitMs = 5000;

constexpr std::array<const char*, 5> StateAttributes = {
    "printer-state", "printer-is-accepting-jobs", "printer-state-message", "printer-state-reasons",
    "media-default"};

std::string PrinterUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  return uri;
}

// A server that asks for a password gets none: the helper has no terminal to ask on, and the
// calendar's screen is no place for one. The request is then refused as unauthorized.
const char* NoPassword(const char* /*prompt*/, http_t* /*http*/, const char* /*method*/,
                       const char* /*resource*/, void* /*data*/) {
  return nullptr;
}

// What the library says of a failed connection is about a socket it has closed; the user wants to
// hear where no server answered.
Connection Connect(std::string& reason) {
  cupsSetPasswordCB2(NoPassword, nullptr);
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               ConnectLimitMs, nullptr),
                  httpClose);
  if (http == nullptr)
    reason =
        std::string("no print server answers at ") + cupsServer() + ":" + std::to_string(ippPort());
  return http;
}

// The default queue the user chose (LPDEST, PRINTER, lpoptions) or else the server's.
bool DefaultQueue(http_t* http, std::string& name, std::string& reason) {
  cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
  if (dest == nullptr) {
    reason =
        cupsLastError() == IPP_STATUS_OK ? "there is no default printer" : cupsLastErrorString();
    return false;
  }
  name = dest->name;
  cupsFreeDests(1, dest);
  return true;
}

bool Failed() {
  return cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

std::string Text(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  const char* text = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

// The reasons other than "none", as the server words them, with the message it gives.
std::string Why(ipp_t* response, const std::string& plain) {
  std::string why = plain;
  const std::string message = Text(response, "printer-state-message");
  if (!message.empty()) why += ": " + message;
  ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; reasons != nullptr && i < ippGetCount(reasons); ++i)
    if (const std::string reason = ippGetString(reasons, i, nullptr); reason != "none")
      why += " (" + reason + ")";
  return why;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool TemporiaCupsQueueState(
    const std::string& queue, temporia::CupsQueueState& state) {
  state = temporia::CupsQueueState{};
  state.name = queue;
  const Connection http = Connect(state.reason);
  if (http == nullptr) return false;
  if (state.name.empty() && !DefaultQueue(http.get(), state.name, state.reason)) return false;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(state.name).c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(StateAttributes.size()), nullptr, StateAttributes.data());
  const Response response(cupsDoRequest(http.get(), request, "/"), ippDelete);
  if (response == nullptr || Failed()) {
    state.reason = cupsLastErrorString();
    return false;
  }
  state.paper = Text(response.get(), "media-default");
  ipp_attribute_t* printerState = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* accepting =
      ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (printerState != nullptr && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED)
    state.reason = Why(response.get(), "the queue is stopped");
  else if (accepting != nullptr && !ippGetBoolean(accepting, 0))
    state.reason = Why(response.get(), "the queue does not accept jobs");
  state.ready = state.reason.empty();
  return state.ready;
}

extern "C" __attribute__((visibility("default"))) bool TemporiaCupsPrintPdf(
    const std::string& queue, const std::filesystem::path& file, const std::string& title,
    std::string& reason) {
  std::string name = queue;
  const Connection http = Connect(reason);
  if (http == nullptr) return false;
  if (name.empty() && !DefaultQueue(http.get(), name, reason)) return false;
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(name).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  const std::string resource = "/printers/" + name;
  const Response response(cupsDoFileRequest(http.get(), request, resource.c_str(), file.c_str()),
                          ippDelete);
  if (response == nullptr || Failed()) {
    reason = cupsLastErrorString();
    return false;
  }
  ipp_attribute_t* jobState = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
  if (jobState != nullptr && ippGetInteger(jobState, 0) >= IPP_JSTATE_CANCELED) {
    const std::string message = Text(response.get(), "job-state-message");
    reason =
        "the job was " +
        std::string(ippGetInteger(jobState, 0) == IPP_JSTATE_CANCELED ? "canceled" : "aborted") +
        (message.empty() ? "" : ": " + message);
    return false;
  }
  return true;
}
