"""temporia-notes and a real iCalendar reader and writer: Debian's python3-icalendar.

Run by CTest with the path of the built temporia-notes."""

import datetime
import fcntl
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import icalendar

NOTES = sys.argv.pop(1)

RECORD_SIZE = 3538


def month_record(year, month, days):
    """A record as the program stores it: days maps a day to its six lines (title first)."""
    data = bytearray(struct.pack("<HH", month, year))
    for day in range(1, 32):
        lines = days.get(day, [])
        for number in range(6):
            text = lines[number] if number < len(lines) else ""
            width = 13 if number == 0 and text else 18
            data += bytes([width]) + text.encode("cp437").ljust(18)[:18]
    assert len(data) == RECORD_SIZE
    return bytes(data)


class Notes(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.dir = self.directory.name

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as file:
            file.write(data)

    def run_notes(self, *arguments, stdin=None):
        return subprocess.run(
            [NOTES, *arguments], cwd=self.dir, input=stdin, capture_output=True,
            env=dict(os.environ, TZ="UTC", TEMPORIA_HOME=self.dir), timeout=30)

    def export(self, note_file="NOTEFILE.TPR"):
        result = self.run_notes("ics", note_file)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def identity(self, note_file="NOTEFILE.TPR"):
        with open(self.path(note_file + ".id")) as file:
            return file.read().strip()

    @staticmethod
    def events(ics):
        calendar = icalendar.Calendar.from_ical(ics)
        return sorted(
            (str(event["UID"]), event.decoded("DTSTART"), event.decoded("DTEND"),
             str(event.get("SUMMARY", "")), str(event.get("DESCRIPTION", "")))
            for event in calendar.walk("VEVENT"))

    def test_the_export_reads_back_as_all_day_events(self):
        self.write("NOTEFILE.TPR",
                   month_record(2024, 3, {5: ["Tea, 5; \\ok", "10:30", "", "Müller ══"],
                                          31: ["", "", "only a note"]})
                   + month_record(2023, 12, {24: ["Christmas Eve"]}))
        ics = self.export()
        for line in ics.split(b"\r\n")[:-1]:
            self.assertLessEqual(len(line), 75, line)
        uid = "{}-" + self.identity() + "@temporia"
        self.assertEqual(self.events(ics), [
            (uid.format("20231224"), datetime.date(2023, 12, 24), datetime.date(2023, 12, 25),
             "Christmas Eve", ""),
            (uid.format("20240305"), datetime.date(2024, 3, 5), datetime.date(2024, 3, 6),
             "Tea, 5; \\ok", "10:30\n\nMüller ══"),
            (uid.format("20240331"), datetime.date(2024, 3, 31), datetime.date(2024, 4, 1),
             "", "only a note"),
        ])

    def test_an_export_imported_into_an_empty_file_exports_the_same_events(self):
        self.write("NOTEFILE.TPR",
                   month_record(2024, 2, {29: ["Leap day", "a long note line!!", "second"]})
                   + month_record(2024, 1, {1: ["New Year"]}))
        first = self.export()
        self.write("first.ics", first)
        result = self.run_notes("import", "first.ics", "COPY.TPR")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.path.getsize(self.path("COPY.TPR")), 2 * RECORD_SIZE)
        copied = self.events(self.export("COPY.TPR"))
        self.assertEqual([event[1:] for event in copied], [event[1:] for event in self.events(first)])

    def test_uids_stay_with_their_note_file_and_differ_between_two(self):
        day = month_record(2024, 3, {5: ["Tea"]})
        self.write("NOTEFILE.TPR", day)
        self.write("OTHER.TPR", day)
        first = self.events(self.export())
        self.assertEqual(self.events(self.export()), first)
        os.mkdir(self.path("moved"))
        for name in ("NOTEFILE.TPR", "NOTEFILE.TPR.id"):
            os.rename(self.path(name), self.path(os.path.join("moved", name)))
        self.assertEqual(self.events(self.export("moved/NOTEFILE.TPR")), first)
        other = self.events(self.export("OTHER.TPR"))
        self.assertNotEqual(other[0][0], first[0][0])
        self.assertEqual(other[0][1:], first[0][1:])

    def test_events_of_another_calendar_land_on_their_days(self):
        calendar = icalendar.Calendar()
        calendar.add("prodid", "-//another calendar//EN")
        calendar.add("version", "2.0")
        meeting = icalendar.Event()
        meeting.add("uid", "meeting@example.org")
        meeting.add("summary", "Budget meeting with the whole team")
        meeting.add("dtstart", datetime.datetime(2024, 3, 5, 9, 30, tzinfo=datetime.timezone.utc))
        meeting.add("dtend", datetime.datetime(2024, 3, 5, 11, 0, tzinfo=datetime.timezone.utc))
        meeting.add("description", "Room 4.12, “second floor”")
        calendar.add_component(meeting)
        holiday = icalendar.Event()
        holiday.add("uid", "holiday@example.org")
        holiday.add("summary", "Holiday")
        holiday.add("dtstart", datetime.date(2024, 3, 30))
        holiday.add("dtend", datetime.date(2024, 4, 2))
        calendar.add_component(holiday)

        result = self.run_notes("import", "-", stdin=calendar.to_ical())
        self.assertEqual(result.returncode, 0, result.stderr)
        listed = self.run_notes("list", "--json")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(json.loads(listed.stdout), [
            {"date": "2024-03-05", "title": "Budget",
             "notes": ["09:30-11:00", "meeting with the", "whole team", "Room 4.12, \"second",
                       "floor\""]},
            {"date": "2024-03-30", "title": "Holiday", "notes": []},
            {"date": "2024-03-31", "title": "Holiday", "notes": []},
            {"date": "2024-04-01", "title": "Holiday", "notes": []},
        ])

    def test_an_import_is_refused_and_writes_nothing_while_the_file_is_locked(self):
        original = month_record(2024, 3, {5: ["Dentist"]})
        self.write("NOTEFILE.TPR", original)
        self.write("new.ics", b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240306\r\n"
                              b"SUMMARY:New\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        with open(self.path("NOTEFILE.TPR"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            result = self.run_notes("import", "new.ics")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"is open in TEMPORIA", result.stderr)
        with open(self.path("NOTEFILE.TPR"), "rb") as file:
            self.assertEqual(file.read(), original)

    def test_bad_command_lines_and_files_get_a_clear_answer(self):
        self.write("NOTEFILE.TPR", b"")
        self.write("not.ics", b"Dentist at 10:30\n")
        for arguments, code, message in [
                ((), 2, b"a command is needed"),
                (("export",), 2, b'unknown command "export"'),
                (("ics", "--json"), 2, b'unknown option "--json"'),
                (("list", "A.TPR", "B.TPR"), 2, b"too many file names"),
                (("import",), 2, b"needs the iCalendar file"),
                (("list", "MISSING.TPR"), 1, b"MISSING.TPR: file not found"),
                (("import", "not.ics"), 1, b"not.ics is not an iCalendar file"),
                (("import", "absent.ics"), 1, b"cannot read absent.ics"),
                (("list", "--from", "2026-02-30"), 2, b'--from: "2026-02-30" is no date'),
                (("list", "--to=26-01-01"), 2, b'--to: "26-01-01" is no date'),
                (("list", "--from", "2026-02-01", "--to", "2026-01-31"), 2,
                 b"--from is after --to"),
                (("list", "--from"), 2, b"--from needs a value"),
                (("agenda", "--days", "0"), 2, b'--days: "0" is no number of days'),
                (("import", "--days", "3", "not.ics"), 2, b'unknown option "--days"')]:
            result = self.run_notes(*arguments)
            self.assertEqual(result.returncode, code, arguments)
            self.assertIn(message, result.stderr, arguments)
        self.assertEqual(os.path.getsize(self.path("NOTEFILE.TPR")), 0)


if __name__ == "__main__":
    unittest.main()
