# Writes INPUT's bytes into OUTPUT as the C++ array kStringTableData.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from the string table; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char kStringTableData[];\nextern const std::size_t kStringTableSize;\n"
  "const unsigned char kStringTableData[] = {\n${bytes}0};\nconst std::size_t kStringTableSize = ${size};\n")
