# Turns IEEE's list of MAC address blocks (oui.txt of Debian's ieee-data) into the program's vendor
# table: one "XXXXXX<tab>vendor" line per block, without the list's addresses and prose. The program
# sorts it when it first reads it.
#   cmake -DIN=/usr/share/ieee-data/oui.txt -DOUT=ouitable.txt -P ouitable.cmake
file(STRINGS ${IN} lines REGEX "^[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f][ \t]+\\(hex\\)"
  ENCODING UTF-8)
# A vendor's name may hold a ";", which a CMake list would split at.
list(JOIN lines "\n" text)
string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])-([0-9A-Fa-f][0-9A-Fa-f])-([0-9A-Fa-f][0-9A-Fa-f])[ \t]+\\(hex\\)[ \t]*"
  "\\1\\2\\3\t" text "${text}")
string(REPLACE "&amp;" "&" text "${text}")
file(WRITE ${OUT} "${text}\n")
