#!/usr/bin/python3
"""A phone's calendar app on a CalDAV server, for the sync tests: it makes the calendar
SERVER/temporia/notes/, lists its events as UID and summary, adds one, gives one a new summary,
moves one by some days and removes one, each over CalDAV as such an app does it.

Usage: caldav_phone.py COMMAND SERVER [ARGUMENTS], where COMMAND ARGUMENTS is one of
make, events, add UID START END SUMMARY (START and END as iCalendar writes them, 20261203T120000
or 20261210), retitle UID SUMMARY, move UID DAYS, remove UID."""
import datetime
import sys

import caldav

USER = "temporia"
CALENDAR = "notes"


def main(command, server, *arguments):
    client = caldav.DAVClient(server, username=USER, password=USER)
    if command == "make":
        client.principal().make_calendar(name="Notes", cal_id=CALENDAR)
        return
    calendar = caldav.Calendar(client=client, url=f"{server}{USER}/{CALENDAR}/")
    if command == "events":
        for event in calendar.events():
            vevent = event.vobject_instance.vevent
            summary = vevent.summary.value if hasattr(vevent, "summary") else ""
            print(f"{vevent.uid.value}\t{summary}")
    elif command == "retitle":
        uid, summary = arguments
        event = calendar.event_by_uid(uid)
        event.vobject_instance.vevent.summary.value = summary
        event.save()
    elif command == "add":
        uid, start, end, summary = arguments
        kind = ";VALUE=DATE" if len(start) == 8 else ""
        calendar.save_event(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\n"
            f"UID:{uid}\r\nDTSTAMP:20260101T000000Z\r\nDTSTART{kind}:{start}\r\n"
            f"DTEND{kind}:{end}\r\nSUMMARY:{summary}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
        )
    elif command == "move":
        uid, days = arguments
        event = calendar.event_by_uid(uid)
        vevent = event.vobject_instance.vevent
        for moved in (vevent.dtstart, vevent.dtend):
            moved.value += datetime.timedelta(days=int(days))
        event.save()
    elif command == "remove":
        calendar.event_by_uid(arguments[0]).delete()
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(*sys.argv[1:])
