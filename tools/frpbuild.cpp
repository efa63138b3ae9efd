// frpbuild TEMPLATE OUT.frp [--sqlite DBFILE] [--query NAME=SQL]... [--dataset NAME=QUERY]...
// Builds the report template in TEMPLATE into a prepared-report file. --query makes a database
// dataset named NAME that runs SQL (as given) on the SQLite file; --dataset makes a report dataset
// named NAME walking the query named QUERY. Both belong to the report's owner, where the template's
// bands find them by name. Exit status 1 with the error on stderr when the template cannot be read,
// the build fails or the file cannot be written; 2 for a wrong command line.
#include "barcode/barcode_registration.h"
#include "building/data/report_dataset.h"
#include "building/engine_start.h"
#include "platform/codepage.h"
#include "platform/dataset_sqlite.h"
#include "platform/stream.h"
#include "report/engine.h"
#include "report/report.h"

#include <QApplication>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: frpbuild TEMPLATE OUT.frp [--sqlite DBFILE] [--query NAME=SQL]... [--dataset NAME=QUERY]...\n";

struct NamedText {
    std::string Name;
    std::string Text;
};

struct CommandLine {
    std::string TemplateFile;
    std::string OutputFile;
    std::optional<std::string> DatabaseFile;
    std::vector<NamedText> Queries;
    std::vector<NamedText> Datasets;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

NamedText SplitAssignment(const std::string& option, const std::string& value)
{
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError(option + " expects NAME=VALUE, not '" + value + "'");
    return {value.substr(0, equals), value.substr(equals + 1)};
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0) {
            files.push_back(argument);
            continue;
        }
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " needs a value");
        const std::string& value = arguments[++i];
        if (argument == "--sqlite")
            line.DatabaseFile = value;
        else if (argument == "--query")
            line.Queries.push_back(SplitAssignment(argument, value));
        else if (argument == "--dataset")
            line.Datasets.push_back(SplitAssignment(argument, value));
        else
            throw UsageError("unknown option " + argument);
    }
    if (files.size() != 2)
        throw UsageError("a template and an output file are needed");
    if (!line.Queries.empty() && !line.DatabaseFile)
        throw UsageError("--query needs --sqlite");
    line.TemplateFile = files[0];
    line.OutputFile = files[1];
    return line;
}

// The datasets as components of owner, each found by its name.
void MakeDatasets(const CommandLine& line, QObject& owner)
{
    for (const NamedText& query : line.Queries) {
        auto* dataset = new TSqliteQuery(&owner);
        dataset->setObjectName(QString::fromStdString(query.Name));
        dataset->DatabaseName = *line.DatabaseFile;
        dataset->SQL = query.Text;
    }
    for (const NamedText& named : line.Datasets) {
        auto* query = owner.findChild<TSqliteQuery*>(QString::fromStdString(named.Text), Qt::FindDirectChildrenOnly);
        if (query == nullptr)
            throw UsageError("--dataset " + named.Name + ": no --query named " + named.Text);
        auto* dataset = new TfrDBDataSet(&owner);
        dataset->setObjectName(QString::fromStdString(named.Name));
        dataset->SetDataSet(query);
    }
}

// The whole file in memory: a template read from memory never asks for a password.
void ReadTemplate(const std::string& fileName, MemoryStream& bytes)
{
    FileStream file(fileName, FileStream::Mode::Read);
    bytes.CopyFrom(file, file.Size(), "the template");
    bytes.Seek(0);
}

void Build(const CommandLine& line)
{
    TfrGlobals engine;
    StartBuildingEngine(engine);
    RegisterBarcodeObject();
    std::string errors;
    engine.ErrorBoxHandler = [&errors](const std::string& text, const std::string&) {
        errors += FromProgramText(text).toStdString() + '\n';
    };
    QObject owner;
    MakeDatasets(line, owner);
    auto* report = new TfrReport(&owner);
    report->ShowProgress = false;
    MemoryStream templateBytes;
    ReadTemplate(line.TemplateFile, templateBytes);
    if (!report->LoadFromStream(templateBytes) || !errors.empty())
        throw std::runtime_error(line.TemplateFile + ": " + (errors.empty() ? "not a report template" : errors));
    const bool built = report->BuildFromTemplate();
    if (!errors.empty())
        throw std::runtime_error(errors);
    if (!built)
        throw std::runtime_error("the build was cancelled");
    report->WritePreparedFile(line.OutputFile);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const UsageError& error) {
        std::cerr << "frpbuild: " << error.what() << '\n' << kUsage;
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        Build(line);
    } catch (const UsageError& error) {
        std::cerr << "frpbuild: " << error.what() << '\n' << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "frpbuild: " << FromProgramText(error.what()).toStdString() << '\n';
        return 1;
    }
    return 0;
}
