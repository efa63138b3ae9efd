#pragma once
// The constants every script and expression sees by name: colours, modal results, font styles,
// frame edges, alignments, pen styles and message-box flags.
#include <cstdint>
#include <vector>

struct BuiltInConstant {
    enum class Kind { Integer, Text, Null };
    const char* Name;
    Kind ValueKind;
    std::int64_t Integer;
    const char* Text;
};

// In the order they are added at start-up; the 42 colour names come first.
const std::vector<BuiltInConstant>& BuiltInConstantTable();
