"""temporia-notes and a real iCalendar reader and writer: Debian's python3-icalendar.

Run by CTest with the path of the built temporia-notes."""

import datetime
import fcntl
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import icalendar

NOTES = sys.argv.pop(1)
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
#The faketime command cannot run twice at once(its semaphore's name collides), so its library
#is preloaded as the command would; ld.so fills in $LIB.
FAKETIME_LIBRARY = os.path.join(os.path.dirname(os.path.dirname(shutil.which("faketime"))),
                                "$LIB/faketime/libfaketime.so.1")
TODAY = "2026-12-22 04:12:09"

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

    def run_notes(self, *arguments, stdin=None, zone="UTC", today=None):
        faked = {"FAKETIME": "@" + today, "LD_PRELOAD": FAKETIME_LIBRARY} if today else {
}
        return subprocess.run(
            [NOTES, *arguments], cwd=self.dir, input=stdin, capture_output=True,
            env=dict(os.environ, TZ=zone, TEMPORIA_HOME=self.dir, **faked), timeout=30)

    def listed(self, *arguments):
        result = self.run_notes("list", "--json", *arguments)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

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

#Files as two other calendars write them, a desktop one(CR LF) and a phone(LF alone), for a
#user in New York : a Berlin meeting at its local hour, a weekly one with a day taken out and
#one moved, UTC, floating, three whole days, a birthday since 1980, a folded summary with
#characters beyond ASCII; what is no appointment is named and the status says so.
    def test_other_calendars_files_land_on_their_days_in_local_time(self):
        for name in ("desktop-calendar.ics", "phone-calendar.ics"):
            result = self.run_notes("import", os.path.join(FIXTURES, name),
                                    zone="America/New_York", today=TODAY)
            self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(self.listed(), [
            {"date": "2026-12-03", "title": "Kickoff", "notes": ["08:30-09:30 Berlin"]},
            {"date": "2026-12-07", "title": "Standup", "notes": ["03:00-03:15"]},
            {"date": "2026-12-10", "title": "Review",
             "notes": ["15:00-16:00", "Slides:", "https://example.co", "m/r"]},
            {"date": "2026-12-11", "title": "Lunch", "notes": ["12:30-13:30"]},
            {"date": "2026-12-15", "title": "Trade fair", "notes": []},
            {"date": "2026-12-16", "title": "Trade fair", "notes": []},
            {"date": "2026-12-17", "title": "Trade fair", "notes": []},
            {"date": "2026-12-19", "title": "Anna's", "notes": ["birthday"]},
            {"date": "2026-12-22", "title": "Standup", "notes": ["04:00-04:15", "(moved)"]},
            {"date": "2026-12-24", "title": "Weihnachtsfei",
             "notes": ["er mit Glühwein", "und Lebkuchen in", "der Kantine - alle",
                       "sind herzlich", "eingeladen"]},
            {"date": "2026-12-28", "title": "Standup", "notes": ["03:00-03:15"]},
            {"date": "2026-12-29", "title": "Choir", "notes": ["18:30-20:00", "Bring the", "scores"]},
        ])
        result = self.run_notes("import", os.path.join(FIXTURES, "desktop-calendar.ics"),
                                zone="America/New_York", today=TODAY)
        self.assertIn(b"0 events imported, 8 already there; 0 month records written", result.stdout)
        for line in (b'"Anna\'s birthday" 1980-12-19: repeats without end; taken from 2026-12-01 '
                     b'to 2027-11-30',
                     b'"Order paper" 2026-12-18: a VTODO is no appointment; it is left out'):
            self.assertIn(line, result.stderr)

    def test_without_a_range_repetitions_cover_the_months_held_and_the_year_ahead(self):
        self.write("NOTEFILE.TPR", month_record(2025, 2, {3: ["held"]}))
        result = self.run_notes("import", os.path.join(FIXTURES, "desktop-calendar.ics"),
                                zone="America/New_York", today=TODAY)
        self.assertIn(b"repeats without end; taken from 2025-02-01 to 2027-11-30", result.stderr)
        self.assertEqual([day["date"] for day in self.listed() if day["title"] == "Anna's"],
                         ["2025-12-19", "2026-12-19"])

    def test_a_range_takes_repetitions_and_leaves_out_what_falls_outside(self):
        result = self.run_notes("import", "--from", "2027-12-01", "--to=2028-12-31",
                                os.path.join(FIXTURES, "desktop-calendar.ics"),
                                zone="America/New_York", today=TODAY)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b'"Review" 2026-12-10: it falls outside 2027-12-01 to 2028-12-31; it is left '
                      b'out', result.stderr)
        self.assertEqual([day["date"] for day in self.listed()], ["2027-12-19", "2028-12-19"])
        self.assertEqual([day["date"] for day in self.listed("--from", "2028-01-01")],
                         ["2028-12-19"])
        self.assertEqual(self.listed("--to", "2027-12-18"), [])

#Today and the six days after it, whatever else the note file holds, in text and in JSON;
#nothing at all for days without notes.
    def test_the_agenda_shows_the_days_from_today(self):
        self.write("NOTEFILE.TPR",
                   month_record(2027, 1, {1: ["New Year", "late breakfast"], 5: ["too late"]})
                   + month_record(2026, 12, {21: ["yesterday"], 22: ["Dentist", "10:30"],
                                             28: ["", "", "a note alone"], 29: ["a day late"]})
                   + month_record(2026, 12, {23: ["never shown"]}))
        text = self.run_notes("agenda", today=TODAY)
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertEqual(text.stdout.decode(),
                         "2026-12-22 Tuesday    Dentist\n"
                         "                      10:30\n"
                         "2026-12-28 Monday\n"
                         "                      a note alone\n")
        # Nothing is said of the month held twice, which is not one it shows.
        self.assertEqual(text.stderr, b"")
        self.assertEqual([day["date"] for day in json.loads(
            self.run_notes("agenda", "--days", "11", "--json", today=TODAY).stdout)],
            ["2026-12-22", "2026-12-28", "2026-12-29", "2027-01-01"])
        quiet = self.run_notes("agenda", "--days=2", today="2027-01-02 12:00:00")
        self.assertEqual((quiet.returncode, quiet.stdout, quiet.stderr), (0, b"", b""))

#What reads the note file says nothing on standard error when all is well; before the calendar's
#first start every look at the notes is one at an empty calendar, which makes no file, and after
#it a missing note file is named. What writes the note file names it, and -v makes every command
#do so.
    def test_only_the_writers_and_v_name_the_note_file(self):
        for command, code, out in ((("agenda",), 0, b""), (("list",), 0, b""),
                                   (("list", "--json"), 0, b"[]\n"),
                                   (("search", "Tea"), 1, b""),
                                   (("search", "--json", "Tea"), 1, b"[]\n")):
            result = self.run_notes(*command)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (code, out, b""),
                             command)
        empty = self.run_notes("ics")
        self.assertEqual((empty.returncode, empty.stderr), (0, b""))
        self.assertEqual(len(icalendar.Calendar.from_ical(empty.stdout).walk("VEVENT")), 0)
        self.assertEqual(os.listdir(self.dir), [])
        # Once the calendar has started here (its CONFIG.TPR says so), the note file is missing.
        self.write("CONFIG.TPR", b"15\r\n12\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\n"
                   b"Condensed\r\n.\r\nON \r\nIBMGRAPH.DRV\r\n")
        for command in (("agenda",), ("list",), ("ics",), ("search", "Tea")):
            result = self.run_notes(*command)
            self.assertEqual(result.returncode, 1, command)
            self.assertIn(b"NOTEFILE.TPR: file not found", result.stderr, command)
        os.remove(self.path("CONFIG.TPR"))
        self.write("NOTEFILE.TPR", month_record(2024, 3, {5: ["Tea"]}))
        using = ("temporia-notes: using %s\n" % self.path("NOTEFILE.TPR")).encode()
        for command in (("list",), ("list", "--json"), ("ics",), ("agenda",), ("search", "tea")):
            result = self.run_notes(*command)
            self.assertEqual((result.returncode, result.stderr), (0, b""), command)
            for verbose in (self.run_notes(*command, "-v"), self.run_notes("-v", *command)):
                self.assertEqual((verbose.returncode, verbose.stderr), (0, using), command)
                self.assertEqual(verbose.stdout.count(b"2024"), result.stdout.count(b"2024"),
                                 command)
        self.write("tea.ics", self.export())
        self.assertEqual(self.run_notes("import", "tea.ics").stderr, using)
        for command in (("list", "MISSING.TPR"), ("agenda", "MISSING.TPR"),
                        ("search", "Tea", "MISSING.TPR")):
            result = self.run_notes(*command)
            self.assertEqual(result.returncode, 1, command)
            self.assertIn(b"MISSING.TPR: file not found", result.stderr, command)

#The largest note file there can be, the days sought in months stored out of date order among
#32767 records: a word typed with an accent finds it in any case, in date order.
    def test_search_finds_a_word_whatever_its_case_in_the_largest_note_file(self):
        empty = month_record(3000, 1, {})
        with open(self.path("NOTEFILE.TPR"), "wb") as file:
            file.write(month_record(2026, 12, {24: ["Café", "bei MÜLLER"],
                                               1: ["Müllerin"]}))
            for n in range(32764):
                file.write(struct.pack("<HH", 1 + n % 12, 3000 + n // 12) + empty[4:])
            file.write(month_record(2025, 5, {3: ["Dentist", "", "Dr. müller, 10:30"]}))
            file.write(month_record(2027, 1, {9: ["Mueller"]}))
        self.assertEqual(os.path.getsize(self.path("NOTEFILE.TPR")), 32767 * RECORD_SIZE)
        text = self.run_notes("search", "Müller")
        self.assertEqual((text.returncode, text.stderr), (0, b""))
        self.assertEqual(text.stdout.decode(),
                         "2025-05-03  Dentist\n"
                         "            Dr. müller, 10:30\n"
                         "2026-12-01  Müllerin\n"
                         "2026-12-24  Café\n"
                         "            bei MÜLLER\n")
        self.assertEqual(self.run_notes("search", "CAFÉ", "--json").stdout,
                         b'[\n  {"date": "2026-12-24", "title": "Caf\xc3\xa9", '
                         b'"notes": ["bei M\xc3\x9cLLER"]}\n]\n')
        within = self.run_notes("search", "--from", "2026-01-01", "--to=2026-12-23", "müller")
        self.assertEqual(within.stdout.decode(), "2026-12-01  Müllerin\n")
        for missing in ("Schmidt", "Müller–Lüdenscheidt", "♥"):
            result = self.run_notes("search", missing)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (1, b"", b""),
                             missing)
        result = self.run_notes("search", "--json", "--", "-Schmidt")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (1, b"[]\n", b""))

    def test_an_export_read_and_written_again_by_another_program_imports_as_it_was(self):
        self.write("NOTEFILE.TPR", month_record(2026, 12, {
            22: ["Dentist", "10:30", "", "bring the card"], 24: ["  Party", "Müller ══"]}))
        rewritten = icalendar.Calendar.from_ical(self.export()).to_ical()
        self.write("rewritten.ics", rewritten)
        result = self.run_notes("import", "rewritten.ics", "COPY.TPR")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.listed("COPY.TPR"), self.listed())

#Each of these took minutes or gigabytes, or crashed, or ran on for ever : now each is
#answered within seconds, in bounded memory, with a word on what was left out or refused.
    def test_hostile_files_are_answered_quickly_and_clearly(self):
        def calendar(*events):
            return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + "".join(
                "BEGIN:VEVENT\r\n" + event + "END:VEVENT\r\n" for event in events)
                + "END:VCALENDAR\r\n").encode()
        start = "DTSTART;VALUE=DATE:20261222\r\n"
        cases = [
            ("a 4 MB summary", calendar(start + "SUMMARY:" + "word " * 800000 + "\r\n"), 1,
             b"no room for"),
            ("deep folding", calendar(start + "SUMMARY:x" + "\r\n y" * 2000000 + "\r\n"), 1,
             b"no room for"),
            ("a line of a megabyte",
             calendar(start + "DESCRIPTION:" + "x" * (1 << 20) + "\r\n"), 1, b"no room for"),
            ("invalid UTF-8", calendar(start).replace(b"VERSION", b"X-\xff\xfe:\xc3\r\nVERSION"),
             0, b""),
            ("a missing END", calendar(start + "SUMMARY:whole\r\n")[:-len(b"END:VCALENDAR\r\n")]
             + b"BEGIN:VEVENT\r\n" + start.encode(), 1, b"the file ends before END:VEVENT"),
            ("COUNT=1000000", calendar("DTSTART:20261222T100000Z\r\nSUMMARY:often\r\n"
                                       "RRULE:FREQ=MINUTELY;COUNT=1000000\r\n"), 1,
             b"repeats more often than can be taken"),
            ("INTERVAL=0", calendar(start + "SUMMARY:never\r\nRRULE:FREQ=DAILY;INTERVAL=0\r\n"), 1,
             b"cannot be read"),
            ("years 0 and negative", calendar("DTSTART;VALUE=DATE:00000101\r\nSUMMARY:zero\r\n",
                                              "DTSTART;VALUE=DATE:-0010101\r\nSUMMARY:minus\r\n"),
             1, b"no date of the years 1 to 9999"),
            ("100,000 events", calendar(*["UID:%d\r\nDTSTART:20261222T100000Z\r\nSUMMARY:e\r\n"
                                          % n for n in range(100000)]), 0, b""),
            ("a 128 MB DURATION", calendar(start + "DURATION:P" + "1000000W" * (16 << 20) + "\r\n"),
             1, b"longer than 16 MiB"),
        ]
        for name, text, code, message in cases:
            with self.subTest(name):
                self.write("hostile.ics", text)
                if os.path.exists(self.path("NOTEFILE.TPR")):
                    os.remove(self.path("NOTEFILE.TPR"))
                began = time.monotonic()
                result = self.run_notes("import", "hostile.ics", today=TODAY)
                self.assertLess(time.monotonic() - began, 10)
                self.assertEqual(result.returncode, code, result.stderr[-2000:])
                self.assertIn(message, result.stderr)
                self.assertLess(len(result.stderr), 4096)
        self.assertLess(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, 1 << 20)  # KiB

#Files other programs get wrong or write unusually: each event is named by its summary as
#written and its date, a line by its number, and what can be read of the event goes in.
    def test_the_import_says_what_it_left_out_or_changed(self):
        self.write("odd.ics", (
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
            "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261222\r\nSUMMARY=testevent\r\n"
            "DESCRIPTION:kept\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261223\r\nSUMMARY:Folded\r\n"
            "DESCRIPTION:one\r\n\r\n  two\r\nLOCATION:\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20200101\r\nSUMMARY:Course\r\n"
            "RRULE:FREQ=WEEKLY;UNTIL=20200301\r\nEXDATE:20200101T000000\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261224\r\n"
            "SUMMARY:\u201eFest\u201c \u2013 \u2665\r\nDURATION:P2147483648D\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n").encode())
        result = self.run_notes("import", "odd.ics", today=TODAY)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(lines[1:], [
            'temporia-notes: odd.ics: "Folded" 2026-12-23: line 12 is blank, which no line of an '
            'iCalendar file may be; it is skipped',
            'temporia-notes: odd.ics: an event without a summary 2026-12-22: line 5: '
            '"SUMMARY=testevent" has no ":" between the name SUMMARY and its value; the line is '
            'left out, the rest of the event is taken',
            'temporia-notes: odd.ics: "Course" 2020-01-01: its times outside 2026-12-01 to '
            '2027-11-30 are left out',
            'temporia-notes: odd.ics: "\u201eFest\u201c \u2013 \u2665" 2026-12-24: lasts 2147483648 '
            'days (DURATION P2147483648D); only its first 366 days are imported',
            'temporia-notes: odd.ics: "\u201eFest\u201c \u2013 \u2665" 2026-12-24: code page 437 has '
            'no \u2665; written as "?"',
            'temporia-notes: odd.ics: "\u201eFest\u201c \u2013 \u2665" 2026-12-24: \u201e \u201c '
            '\u2013 written as their plain forms " " -'])
        listed = self.listed()
        self.assertEqual(listed[:3], [
            {"date": "2026-12-22", "title": "", "notes": ["kept"]},
            {"date": "2026-12-23", "title": "Folded", "notes": ["one two"]},
            {"date": "2026-12-24", "title": "\"Fest\" - ?", "notes": []}])
        self.assertEqual(len(listed), 2 + 366)
        for broken, why in (("d.ics", b"cannot read d.ics: ./d.ics: Is a directory"),
                            ("/nonexistent.ics",
                             b"cannot read /nonexistent.ics: /nonexistent.ics: No such file")):
            os.makedirs(self.path("d.ics"), exist_ok=True)
            result = self.run_notes("import", broken)
            self.assertEqual(result.returncode, 1)
            self.assertIn(why, result.stderr)

#The largest calendar a day at a time: list, export and import of a century of filled days
#stay small, and what they write is what they wrote when they held it all.
    def test_a_century_of_filled_days_is_handled_in_little_memory(self):
        days = {day: ["Day %d M\u00fcller" % day, "note %d" % day, "", "Caf\u00e9"]
                for day in range(1, 29)}
        with open(self.path("NOTEFILE.TPR"), "wb") as file:
            for year in range(1950, 2050):
                for month in range(12, 0, -1):
                    file.write(month_record(year, month, days))

        # Measured by GNU time, whose child is forked from a small process: one forked from this
        # one would count the interpreter's memory as its own until it runs the tool.
        def peak(*arguments, stdout=subprocess.DEVNULL):
            measured = self.path("peak")
            faked = dict(os.environ, TZ="UTC", TEMPORIA_HOME=self.dir,
                         FAKETIME="@" + TODAY, LD_PRELOAD=FAKETIME_LIBRARY)
            result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", measured, NOTES,
                                     *arguments], cwd=self.dir, stdout=stdout,
                                    stderr=subprocess.PIPE, env=faked, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(measured) as file:
                return int(file.read().split()[-1])  # KiB

        with open(self.path("century.ics"), "wb") as out:
            self.assertLess(peak("ics", stdout=out), 16 * 1024)
        self.assertLess(peak("list", "--json"), 16 * 1024)
        with open(self.path("OWN.TPR"), "wb") as file:
            for year in range(1950, 2050):
                for month in range(1, 13):
                    file.write(month_record(year, month, {day: ["Own"] for day in range(1, 29)}))
        # Into a new file, into every month of one that holds them all, and again, changing nothing.
        for target in ("COPY.TPR", "OWN.TPR", "OWN.TPR"):
            self.assertLess(peak("import", "century.ics", target), 16 * 1024, target)
        self.assertEqual(self.listed("OWN.TPR")[0],
                         {"date": "1950-01-01", "title": "Own",
                          "notes": ["Day 1 Müller", "note 1", "", "Café"]})
        with open(self.path("COPY.TPR"), "rb") as copy, open(self.path("NOTEFILE.TPR"), "rb") as own:
            self.assertEqual(len(copy.read()), len(own.read()))
        with open(self.path("century.ics"), "rb") as century:
            exported = century.read()
        self.assertEqual(exported.count(b"BEGIN:VEVENT"), 100 * 12 * 28)
        self.assertEqual(len(self.events(exported)), 100 * 12 * 28)

    def test_an_import_is_refused_and_writes_nothing_while_the_file_is_locked(self):
        original = month_record(2024, 3, {5: ["Dentist"]})
        self.write("NOTEFILE.TPR", original)
        self.write("new.ics", b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240306\r\n"
                              b"SUMMARY:New\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        with open(self.path("NOTEFILE.TPR"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            result = self.run_notes("import", "new.ics")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"is locked by another program, python", result.stderr)
        self.assertIn(b"Nothing is imported", result.stderr)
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
                (("import", "--days", "3", "not.ics"), 2, b'unknown option "--days"'),
                (("search",), 2, b"search needs the text to find"),
                (("search", "--days", "3", "x"), 2, b'unknown option "--days"')]:
            result = self.run_notes(*arguments)
            self.assertEqual(result.returncode, code, arguments)
            self.assertIn(message, result.stderr, arguments)
        self.assertEqual(os.path.getsize(self.path("NOTEFILE.TPR")), 0)


if __name__ == "__main__":
    unittest.main()
