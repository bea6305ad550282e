#!/usr/bin/python3
"""A phone's calendar app on a CalDAV server, for the sync tests: it makes the calendar
SERVER/temporia/notes/, lists its events as UID and summary, gives one a new summary and removes
one, each over CalDAV as such an app does it.

Usage: caldav_phone.py COMMAND SERVER [ARGUMENTS], where COMMAND ARGUMENTS is one of
make, events, retitle UID SUMMARY, remove UID."""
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
    elif command == "remove":
        calendar.event_by_uid(arguments[0]).delete()
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(*sys.argv[1:])
