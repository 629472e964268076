# Run at install time: writes the file through which the bus starts the
# monitor for a client, for the prefix given then.
#
# A service file has neither a working folder nor a shell of its own, and the
# monitor's recorded log and calibration files are looked for in the folder it
# runs in: a shell starts it in the home folder. The program's path reaches
# that shell as its $0, an argument of its own, so the shell never parses it.
# Before that the bus reads the path twice: it undoes the escapes of a desktop
# file (\\ \n \t \r \s), then splits the line into arguments by quotes and
# backslashes as a shell would.

set(program "${CMAKE_INSTALL_PREFIX}/bin/SkyreneII")

# The bus reads only UTF-8 text; a path of other bytes cannot be written.
string(HEX "${program}" bytes)
set(next "[89ab][0-9a-f]")
set(utf8 "^([0-7][0-9a-f]|(c[2-9a-f]|d[0-9a-f])${next}|e0[ab][0-9a-f]${next}|(e[1-9a-c]|e[ef])${next}${next}")
string(APPEND utf8 "|ed[89][0-9a-f]${next}|f0[9ab][0-9a-f]${next}${next}|f[1-3]${next}${next}${next}")
string(APPEND utf8 "|f48[0-9a-f]${next}${next})*$")
if(NOT bytes MATCHES "${utf8}")
  message(FATAL_ERROR "The install prefix ${CMAKE_INSTALL_PREFIX} is not UTF-8 text, which the "
    "D-Bus service file must be: the bus could not start the monitor from there. Install into "
    "another prefix.")
endif()

# One argument for the bus: in single quotes, each ' as '\''. Then the
# desktop file's escapes over all of it.
string(REPLACE "'" "'\\''" argument "${program}")
set(argument "'${argument}'")
string(REPLACE "\\" "\\\\" argument "${argument}")
string(REPLACE "\n" "\\n" argument "${argument}")
string(REPLACE "\r" "\\r" argument "${argument}")

set(service "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/dbus-1/services/com.tarnwicksystems.SkyreneII.service")
message(STATUS "Installing: ${service}")
# Whatever stands there goes first: a pipe left in its place would hold the
# write, and a link would lead it elsewhere.
file(REMOVE "${service}")
file(WRITE "${service}" "[D-BUS Service]\nName=com.tarnwicksystems.SkyreneII\nExec=/bin/sh -c 'cd && exec \"$0\"' ${argument}\n")
