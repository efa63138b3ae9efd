#pragma once
// For the data-access tests: database files made by the tests (a SQLite file in a temporary folder,
// filled by SQL statements), and small readers of values and errors.
#include "platform/codepage.h"
#include "platform/dataset_sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

inline std::string Cp(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

// "Type text", so that a test sees the type beside the value.
inline std::string Describe(const Variant& value)
{
    return std::string(VariantTypeName(value.Type())) + " " + value.ToString();
}

inline std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

class SqliteFile {
public:
    explicit SqliteFile(const char* name = "test.db") : path_(dir_.filePath(name).toStdString()) {}

    const std::string& Path() const { return path_; }

    // Runs statements (UTF-8) on the file, creating it when needed.
    void Run(const std::string& sql) const
    {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &database), SQLITE_OK);
        char* error = nullptr;
        const int result = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(database);
        ASSERT_EQ(result, SQLITE_OK) << message;
    }

    // A query dataset on this file.
    void Configure(TSqliteQuery& query, const std::string& sql) const
    {
        query.DatabaseName = path_;
        query.SQL = sql;
    }

private:
    QTemporaryDir dir_;
    std::string path_;
};
