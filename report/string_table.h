#pragma once
// The program's string table: texts by number, held in code page 1251.
#include <string>
#include <string_view>
#include <unordered_map>

class StringTable {
public:
    // Parses the table's source form: "id<TAB>text" lines in UTF-8, '#' comments, and the escapes
    // \n, \r, \t and \\ in texts. Raises std::runtime_error naming the line of a malformed entry.
    static StringTable Parse(std::string_view source);
    // The table compiled into the program.
    static const StringTable& Program();

    // The text of id, or nullptr when the table lacks it.
    const std::string* Find(int id) const;
    std::size_t Count() const { return texts_.size(); }

private:
    std::unordered_map<int, std::string> texts_;
};
