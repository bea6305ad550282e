# SPDX-License-Identifier: MIT
# The room map of docs/style.md as data: each room of src/ (and each command beside the program)
# and the rooms its files may include. Read by cmake/rooms.cmake, which makes a library of each
# room linked to these rooms alone, and by cmake/check_includes.cmake, which checks every include.
# A room may always include its own files.

# The column, each room above the ones it uses.
temporia_room(shell USES editors printing monthview calendar help program files console platform
                         platform/linux/terminal platform/linux/printers platform/linux/host
                         platform/linux/speakers platform/linux/modules)
temporia_room(editors USES printing monthview calendar help program files console platform)
temporia_room(printing USES calendar help program files console platform)
temporia_room(monthview USES calendar help program files console platform)
temporia_room(calendar USES help program files console platform)
temporia_room(help USES program files console platform)
temporia_room(program USES files console platform)
temporia_room(files USES console platform)
temporia_room(console USES platform)
temporia_room(platform)

# The host: the platform's interfaces implemented on Linux.
temporia_room(platform/linux/terminal USES platform codepage)
temporia_room(platform/linux/printers USES platform dotmatrix platform/linux/modules)
temporia_room(platform/linux/host USES platform)
temporia_room(platform/linux/speakers USES platform sound platform/linux/modules)
temporia_room(platform/linux/modules USES platform sound dotmatrix)

# The rooms beside the program, which know nothing of it.
temporia_room(sound USES platform)
temporia_room(dotmatrix USES codepage platform)  # how a failure is said
temporia_room(codepage)

# temporia-notes and temporia-print.
temporia_room(interchange USES files calendar console codepage platform)
temporia_room(commands/temporia-notes USES interchange files platform platform/linux/host)
temporia_room(commands/temporia-print USES dotmatrix platform platform/linux/modules)
