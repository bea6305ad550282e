// temporia-notes list: the days that hold a title or a note, as plain text or as JSON, in UTF-8.
#pragma once

#include <ostream>
#include <vector>

#include "interchange/stored_notes.h"

namespace temporia {

// One line per day with its date and title, then its note lines indented under the title.
void WriteTextList(std::ostream& out, const std::vector<NoteDay>& days);

// As WriteTextList, with the weekday's name after each date, for a look at the days ahead.
void WriteAgenda(std::ostream& out, const std::vector<NoteDay>& days);

// An array of {"date": "2024-03-05", "title": "...", "notes": ["...", ...]}, one day a line.
void WriteJsonList(std::ostream& out, const std::vector<NoteDay>& days);

// The list of WriteTextList or WriteJsonList written a day at a time, as the days are read.
class DayListWriter {
 public:
  enum class Form { Text, Json };
  DayListWriter(std::ostream& out, Form form) : out_(out), form_(form) {}
  void Write(const NoteDay& day);
  // Closes the JSON array.
  void Finish();

 private:
  std::ostream& out_;
  Form form_;
  bool any_ = false;
};

}  // namespace temporia
