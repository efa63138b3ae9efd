#pragma once
// Finding the calls of given functions inside expressions: through parentheses, bracketed names and
// variables whose values are expressions themselves. The engine uses it to learn, before a page is
// built, which aggregates (AVG, COUNT, MAX, MIN, SUM) a report needs and with which arguments.
#include "building/script/coded_script.h"
#include "platform/string_list.h"

#include <string>
#include <string_view>
#include <vector>

class TfrVariables;

class TfrFunctionSplitter {
public:
    // The three lists are not owned. functionNames are upper case and looked up ignoring case;
    // variables may be null.
    TfrFunctionSplitter(const StringList& functionNames, StringList& found, const TfrVariables* variables);

    // Appends to found the text of every call in text of a name in functionNames, from the first
    // character after the previous item (blanks kept) through its ")"; calls inside the parameters of
    // a call come before it. A text that is a string literal holds no calls. Raises EParserError for a
    // call without its ")".
    void ScanExpression(std::string_view text);

protected:
    StringList& Found() const { return found_; }
    const TfrVariables* Variables() const { return variables_; }

private:
    // Scans the variable's value in its place, unless that variable is already being expanded (a
    // value that names itself, directly or through others).
    void ExpandVariable(const std::string& name, const std::string& value);

    const StringList& functionNames_;
    StringList& found_;
    const TfrVariables* variables_;
    std::vector<std::string> expanding_;
    int depth_ = 0;
};

// The five aggregate functions, in this order: AVG, COUNT, MAX, MIN, SUM.
const StringList& AggregateFunctionNames();

class TAggregateFunctionsSplitter : public TfrFunctionSplitter {
public:
    // variables: the report dictionary's variables (null when there are none).
    TAggregateFunctionsSplitter(StringList& found, const TfrVariables* variables);

    // Every "[...]" group of each line, left to right, scanned with its brackets.
    void CollectFromText(const StringList& lines);
    // The expressions of coded lines, through a short-lived interpreter.
    void CollectFromScript(const TfrCodedScript& code);
};
