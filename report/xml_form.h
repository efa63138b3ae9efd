#pragma once
// The XML report form: a report template written as an XML document in the element and attribute
// names of another report format. The document is code page 1251 text and says so in its
// declaration; lines end with carriage return and line feed. Nothing in the program reads it back.
#include "platform/stream.h"
#include "platform/string_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TfrGlobals;
class TfrReport;

// The encoding name the document declares, which is the code page its bytes are in.
inline constexpr const char* kXmlEncoding = "windows-1251";

// Text made safe for an attribute value: line feed, carriage return, tab, double quote, "<", ">"
// and "&" become numeric character references ("&#38;"); control characters that XML does not allow
// and byte 0x98, which code page 1251 leaves undefined, are dropped.
std::string XmlEscape(std::string_view text);
// The bytes written out in hexadecimal, two capital digits per byte, most significant digit first.
std::string StreamToHex(const std::vector<std::uint8_t>& bytes);

// One entry of the dictionary's variables as the document stores it: its name and its value as text.
struct TfrXmlVariable {
    std::string Name;
    std::string Value;
};
// The "Propdata" block: the empty dataset list and the variables, in the component writer's binary
// form.
std::vector<std::uint8_t> XmlVariablesBlock(const std::vector<TfrXmlVariable>& variables);

// The stored form of the report password: a salted one-way digest, never the password itself, as
// "pbkdf2-sha256:<iterations>:<salt hex>:<digest hex>"; empty for an empty password. A new random
// salt is drawn unless one is given.
std::string EncodeXmlPassword(const std::string& password);
std::string EncodeXmlPassword(const std::string& password, const std::vector<std::uint8_t>& salt);
constexpr int kXmlPasswordIterations = 100000;
// PBKDF2 with HMAC-SHA-256, one 32-byte block.
std::vector<std::uint8_t> Pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt,
                                       int iterations);

// A length in report units as whole millimetres, halves to even.
std::int64_t ReportUnitsToMillimetres(std::int64_t units);

// One element as an object fills it: its name and its attributes in order. Values are escaped as
// they are added, so no text can break the document.
class TfrXmlElement {
public:
    std::string Name;

    void Add(std::string_view attribute, std::string_view value);
    void AddInteger(std::string_view attribute, std::int64_t value);
    // The platform's general number text (15 significant digits, the program's decimal separator).
    void AddNumber(std::string_view attribute, double value);
    // "<" + name + each attribute as ` name="value"`; the caller closes it.
    std::string OpeningText() const;
    const std::vector<std::pair<std::string, std::string>>& Attributes() const { return attributes_; }

private:
    std::vector<std::pair<std::string, std::string>> attributes_;
};

// Writes the document for the report's design pages, variables and report information.
void SaveToXml(TfrReport& report, Stream& stream);

// "DataSet" (the dataset's owner, a dot and its name) and "DataField" when the first of the lines
// names a field of a dataset, as pictures and barcodes show data fields.
void AddDataFieldAttributes(const TfrGlobals& engine, TfrXmlElement& element, const StringList& memo);
// Whether the field that text names (DataSet.Field and the longer forms, found from the active
// report's owner) holds Null in its dataset's current row; true when no dataset is found. A field the
// dataset lacks raises the dataset's error.
bool FieldIsNull(std::string_view text);
