#pragma once
// What the readers and writers of the template stream share: the item bytes of its pages section,
// the error of a damaged template, the string forms handed to the dictionary section and the hex
// codec of the stored password.
#include "building/data/dictionary.h"
#include "platform/stream.h"

#include <cstdint>
#include <string>
#include <string_view>

// Version bytes of the templates this program reads; older ones carry no version byte.
constexpr std::uint8_t kOldestTemplateVersion = 21;
constexpr std::uint8_t kNewestTemplateVersion = 25;

// Item bytes of the pages section; 0 to 10 begin an object.
namespace template_item {
constexpr std::uint8_t kPage = 0xFF;
constexpr std::uint8_t kDictionary = 0xFE;
constexpr std::uint8_t kDataManager = 0xFD;
constexpr std::uint8_t kEndOfPages = 0xFC;
} // namespace template_item

class TfrGlobals;

// Damage that no part of the template can be read past (an end position that would lead backwards
// or out of the stream, an unknown item): the whole template is refused, never just one object.
class TemplateDamage : public StreamError {
public:
    using StreamError::StreamError;
};

// The dictionary section's strings in the current form, its line lists in the form of the
// engine's LoadedFormatVersion at the time each list is read.
TfrTemplateTextForms TemplateTextForms(const TfrGlobals& engine);

// Each byte as two characters, high half first, "0" to "9" and "A" to "F".
std::string BytesToHex(std::string_view bytes);
// Each pair of characters as one byte; an odd last character is ignored. Letters are upper-cased and
// any character gives a value (its code less 55 above "9", else less 48), so nothing is rejected.
std::string HexToBytes(std::string_view hex);
