#pragma once
// What the data dictionary needs of the report being built, which lives in the layers above: the
// building engine implements it and sets it as the dictionary's Host. Without a host a dictionary
// finds datasets only through top-level components, has no default dataset and no script variables,
// and evaluates expressions on a parser that knows no names.
#include "platform/variant.h"

#include <QObject>
#include <string>
#include <string_view>

class TDataSet;

class TfrDataHost {
public:
    virtual ~TfrDataHost() = default;

    // The owner of the report being built (ActiveReport's), whose components are the datasets that
    // names such as DataSet.Field refer to; nullptr when there is none.
    virtual const QObject* ReportOwner() = 0;
    // The database dataset that names without a dataset part refer to (DefaultDataSetOfBand);
    // nullptr when there is none.
    virtual TDataSet* DefaultDataSet() = 0;
    // The script variable of that name (ScriptVariables); nullptr when there is none.
    virtual const Variant* ScriptVariable(std::string_view name) = 0;
    // Evaluates an expression on the shared parser, whose names the report's value lookup answers.
    virtual Variant Evaluate(const std::string& expression) = 0;
};
