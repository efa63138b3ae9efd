// frpbuild TEMPLATE OUT.frp [--sqlite DBFILE] [--query NAME=SQL]... [--dataset NAME=QUERY]...
// Builds the report template in TEMPLATE into a prepared-report file. --query makes a database
// dataset named NAME that runs SQL (as given) on the SQLite file; --dataset makes a report dataset
// named NAME walking the query named QUERY. Both belong to the report's owner, where the template's
// bands find them by name; a band that names a dataset neither option gives is an error. A query
// must only read. Exit status 1 with the error on stderr when the template cannot be read, the build
// fails or the file cannot be written; 2 for a wrong command line. A script of the template that does
// not compile is left out of the build, as always, and named in a warning on stderr.
#include "building/data/data_helpers.h"
#include "building/data/report_dataset.h"
#include "building/script/interpreter.h"
#include "platform/codepage.h"
#include "platform/dataset_components.h"
#include "platform/dataset_sqlite.h"
#include "platform/stream.h"
#include "platform/talwick_error.h"
#include "report/band_frame.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/report.h"
#include "start/start.h"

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

class UsageError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// An error whose text is ready for the terminal (UTF-8); the engine's own texts are in the program
// code page.
class ToolError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// Text of the program code page for the terminal: decoded once, its lines (which the report's texts
// end with CR) as lines.
std::string TerminalText(std::string_view programText)
{
    QString text = FromProgramText(programText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.toStdString();
}

std::string Quoted(std::string_view programText)
{
    return '"' + TerminalText(programText) + '"';
}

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

// The datasets a band names: its data source, or a cross-data band's list of BAND=DATASET; pairs. A
// number is a count of rows, a group header's text its condition.
std::vector<std::string> NamedDataSets(const TfrBandView& band)
{
    if (band.FrameTyp == bkGroupHeader || band.FormatText.empty())
        return {};
    const std::string& source = band.FormatText;
    std::vector<std::string> names;
    if (source.find(';') == std::string::npos) {
        names.push_back(source);
    } else if (band.FrameTyp == bkCrossData) {
        for (std::size_t start = 0; start < source.size();) {
            const std::size_t equals = source.find('=', start);
            const std::size_t end = equals == std::string::npos ? std::string::npos : source.find(';', equals);
            if (end == std::string::npos)
                break;
            names.push_back(source.substr(equals + 1, end - equals - 1));
            start = end + 1;
        }
    }
    std::erase_if(names, [](const std::string& name) { return name.empty() || (name[0] >= '1' && name[0] <= '9'); });
    return names;
}

// A band whose dataset the command line does not give would build silently without its rows.
void RequireNamedDataSets(const TfrReport& report, const QObject& owner)
{
    for (std::size_t i = 0; i < report.DesignPages->Count(); ++i) {
        for (const std::unique_ptr<TfrView>& object : report.DesignPages->Page(i).Objects) {
            const auto* band = dynamic_cast<const TfrBandView*>(object.get());
            if (band == nullptr)
                continue;
            for (const std::string& name : NamedDataSets(*band)) {
                QObject* found = nullptr;
                try {
                    found = FindComponentPath(&owner, name);
                } catch (const EClassNotFound&) {
                }
                if (found == nullptr)
                    throw ToolError("the band " + Quoted(band->Name) + " names the dataset " + Quoted(name) +
                                    ", which no --dataset or --query gives");
            }
        }
    }
}

// The build leaves out a script that does not compile; the warning says which and why.
void WarnOfScriptErrors(TfrGlobals& engine, const TfrReport& report)
{
    const auto compile = [&engine](const StringList& source, const std::string& owner) {
        if (StringListText(source).empty())
            return;
        TfrCodedScript code;
        StringList errors;
        try {
            engine.SharedInterpreter->CompileScript(source, code, errors);
        } catch (const EParserError& error) {
            errors = StringList{error.what()};
        }
        for (const std::string& error : errors)
            std::cerr << "frpbuild: warning: the script of " << owner << " does not compile: " << TerminalText(error)
                      << '\n';
    };
    for (std::size_t i = 0; i < report.DesignPages->Count(); ++i) {
        const TfrPage& page = report.DesignPages->Page(i);
        compile(page.PageScript, "the page " + Quoted(page.Name));
        for (const std::unique_ptr<TfrView>& object : page.Objects)
            compile(object->PrintScript, "the object " + Quoted(object->Name));
    }
}

void Build(const CommandLine& line)
{
    StartedEngine engine;
    // The engine's error boxes, one after the other.
    std::string errors;
    engine.ErrorBoxHandler = [&errors](const std::string& text, const std::string&) {
        if (!errors.empty())
            errors += '\n';
        errors += TerminalText(text);
    };
    QObject owner;
    MakeDatasets(line, owner);
    auto* report = new TfrReport(engine, &owner);
    report->ShowProgress = false;
    MemoryStream templateBytes;
    ReadTemplate(line.TemplateFile, templateBytes);
    if (!report->LoadFromStream(templateBytes) || !errors.empty())
        throw ToolError(line.TemplateFile + ": " + (errors.empty() ? "not a report template" : errors));
    RequireNamedDataSets(*report, owner);
    WarnOfScriptErrors(engine, *report);
    const bool built = report->BuildFromTemplate();
    if (!errors.empty())
        throw ToolError(errors);
    if (!built)
        throw ToolError("the build was cancelled");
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
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    try {
        Build(line);
    } catch (const UsageError& error) {
        std::cerr << "frpbuild: " << error.what() << '\n' << kUsage;
        return 2;
    } catch (const ToolError& error) {
        std::cerr << "frpbuild: " << error.what() << '\n';
        return 1;
    } catch (const StreamError& error) {
        // Reading or writing the files the command line names, which it gives in UTF-8.
        std::cerr << "frpbuild: " << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "frpbuild: " << TerminalText(error.what()) << '\n';
        return 1;
    }
    return 0;
}
