#include "dotmatrix/escape_reader.h"

#include <algorithm>
#include <string_view>

namespace temporia::dotmatrix {

namespace {

// What follows a command's fixed parameters.
enum class Tail : std::uint8_t {
  None,
  ExtraIfZero,    // a first parameter of 0 announces one more byte (page length in inches)
  Columns,        // bit image: the last two parameters count its columns of one byte
  DoubleColumns,  // bit image of 9-pin columns, two bytes each
  Characters,     // user-defined characters n to m (parameters 0, n, m), 12 bytes each
  NulTerminated,  // a list of tab stops ended by byte 0
};

struct EscapeForm {
  std::string_view commands;
  std::uint8_t parameters;
  Tail trailer = Tail::None;
};

// Commands not listed take no parameters. Listed ones take theirs even where the printer model
// ignores what they ask for.
constexpr EscapeForm EscapeForms[] = {
    {"SW3AJ-!NQlRtUxpsjkIi/mwraq%\x19", 1},
    {"ef\\$?", 2},
    {":", 3},
    {"C", 1, Tail::ExtraIfZero},
    {"KLYZ", 2, Tail::Columns},
    {"*", 3, Tail::Columns},
    {"^", 3, Tail::DoubleColumns},
    {"&", 3, Tail::Characters},
    {"DB", 0, Tail::NulTerminated},
    {"b", 1, Tail::NulTerminated},
};

constexpr int UserCharacterBytes = 12;  // an attribute byte and 11 columns on a 9-pin printer

EscapeForm FormOf(std::uint8_t command) {
  const auto* form =
      std::find_if(std::begin(EscapeForms), std::end(EscapeForms), [command](const EscapeForm& f) {
        return f.commands.find(static_cast<char>(command)) != std::string_view::npos;
      });
  return form != std::end(EscapeForms) ? *form : EscapeForm{{}, 0};
}

long DataLength(Tail trailer, const EscapeCommand& command) {
  const auto& p = command.parameters;
  const std::size_t n = command.parameterCount;
  switch (trailer) {
    case Tail::Columns:
      return p[n - 2] + 256L * p[n - 1];
    case Tail::DoubleColumns:
      return 2 * (p[n - 2] + 256L * p[n - 1]);
    case Tail::Characters:
      return p[2] >= p[1] ? (p[2] - p[1] + 1L) * UserCharacterBytes : 0;
    default:
      return 0;
  }
}

}  // namespace

std::optional<EscapeCommand> EscapeReader::Take(std::uint8_t byte) {
  switch (state_) {
    case State::Idle:
      state_ = State::Command;
      return std::nullopt;
    case State::Command:
      command_ = EscapeCommand{byte};
      parametersWanted_ = FormOf(byte).parameters;
      if (parametersWanted_ == 0) return Complete();
      state_ = State::Parameters;
      return std::nullopt;
    case State::Parameters:
      command_.parameters[command_.parameterCount++] = byte;
      if (command_.parameterCount < parametersWanted_) return std::nullopt;
      return Complete();
    case State::Data:
      if (--dataLeft_ == 0) state_ = State::Idle;
      return std::nullopt;
    case State::NulList:
      if (byte == 0) state_ = State::Idle;
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<EscapeCommand> EscapeReader::Complete() {
  const Tail trailer = FormOf(command_.command).trailer;
  if (trailer == Tail::ExtraIfZero && command_.parameterCount == 1 && command_.parameters[0] == 0) {
    parametersWanted_ = 2;
    state_ = State::Parameters;
    return std::nullopt;
  }
  dataLeft_ = DataLength(trailer, command_);
  if (dataLeft_ > 0)
    state_ = State::Data;
  else if (trailer == Tail::NulTerminated)
    state_ = State::NulList;
  else
    state_ = State::Idle;
  return command_;
}

}  // namespace temporia::dotmatrix
