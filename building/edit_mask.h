#pragma once
// Fitting a text into an edit mask, as the platform's masked edits show it.
#include "platform/format.h"

#include <string>

// FormatMaskText: mask is "mask;save-literals;blank" (the last two fields optional; the last two
// fields given count when there are more), value the text to fit in. The mask proper: L l A a C c 0
// 9 # take one character of the value each, ">" and "<" turn the following ones to upper or lower
// case ("<>" neither), "!" fills from the end, "\" makes the next character literal, ":" and "/" are
// the time and date separators, "_" a blank, anything else is itself. When literals are not saved
// ("0") they are inserted between the value's characters; otherwise the value holds them already
// and only its places are fitted. Places the value does not reach get the blank character; value
// characters beyond the mask stay at the end (or the start, with "!").
std::string FormatMaskText(const std::string& mask, const std::string& value, const FormatSettings& settings);
