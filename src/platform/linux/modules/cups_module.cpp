// The print system's queues through libcups, which finds the server the way every print dialog
// does (CUPS_SERVER, the user's and the system's client.conf, else the local server).
#include <cups/cups.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "platform/dos_errors.h"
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

// What the print system says of a queue it cannot reach or that will not print is, to the
// program, what a printer on a port says when it faults.
temporia::Failure Refusal(std::string reason) {
  return {temporia::DeviceWriteFault, std::move(reason)};
}

// What the library says of a failed connection is about a socket it has closed; the user wants to
// hear where no server answered.
temporia::Result<Connection> Connect() {
  cupsSetPasswordCB2(NoPassword, nullptr);
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               ConnectLimitMs, nullptr),
                  httpClose);
  if (http == nullptr)
    return Refusal(std::string("no print server answers at ") + cupsServer() + ":" +
                   std::to_string(ippPort()));
  return http;
}

// The queue of that name, or the default queue the user chose (LPDEST, PRINTER, lpoptions) or
// else the server's for an empty name.
temporia::Result<std::string> QueueNamed(http_t* http, const std::string& queue) {
  if (!queue.empty()) return queue;
  cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
  if (dest == nullptr)
    return Refusal(cupsLastError() == IPP_STATUS_OK ? "there is no default printer"
                                                    : cupsLastErrorString());
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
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

temporia::CupsQueueState QueueState(const std::string& queue) {
  temporia::CupsQueueState state;
  state.name = queue;
  const temporia::Result<Connection> http = Connect();
  if (!http) {
    state.reason = http.Error().reason;
    return state;
  }
  const temporia::Result<std::string> name = QueueNamed(http->get(), queue);
  if (!name) {
    state.reason = name.Error().reason;
    return state;
  }
  state.name = *name;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(state.name).c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(StateAttributes.size()), nullptr, StateAttributes.data());
  const Response response(cupsDoRequest(http->get(), request, "/"), ippDelete);
  if (response == nullptr || Failed()) {
    state.reason = cupsLastErrorString();
    return state;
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
  return state;
}

temporia::Result<> PrintPdf(const std::string& queue, const std::filesystem::path& file,
                            const std::string& title) {
  const temporia::Result<Connection> http = Connect();
  if (!http) return http.Error();
  const temporia::Result<std::string> queueName = QueueNamed(http->get(), queue);
  if (!queueName) return queueName.Error();
  const std::string& name = *queueName;
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(name).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  const std::string resource = "/printers/" + name;
  const Response response(cupsDoFileRequest(http->get(), request, resource.c_str(), file.c_str()),
                          ippDelete);
  if (response == nullptr || Failed()) return Refusal(cupsLastErrorString());
  ipp_attribute_t* jobState = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
  if (jobState != nullptr && ippGetInteger(jobState, 0) >= IPP_JSTATE_CANCELED) {
    const std::string message = Text(response.get(), "job-state-message");
    return Refusal(
        "the job was " +
        std::string(ippGetInteger(jobState, 0) == IPP_JSTATE_CANCELED ? "canceled" : "aborted") +
        (message.empty() ? "" : ": " + message));
  }
  return temporia::Done{};
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const temporia::CupsEntries TemporiaCups = {QueueState, PrintPdf};
