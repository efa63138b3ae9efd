#pragma once
// Large prepared reports for the benchmarks: one design page's objects repeated on many prepared pages.
#include "report/design_page.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/prepared_pages.h"
#include "report/report.h"

#include <QTemporaryDir>
#include <memory>
#include <string>

// Appends count prepared pages with page's paper, each holding page's objects.
inline void AddPagesOf(TfrEMFPages& pages, TfrPage& page, int count)
{
    MemoryStream objects;
    WritePageObjects(objects, page);
    for (int i = 0; i < count; ++i) {
        pages.Insert(pages.Count(), page);
        MemoryStream& stream = *pages.Items(pages.Count() - 1).ObjectStream;
        stream.Clear();
        stream.Write(objects.Data().data(), objects.Data().size());
    }
}

// Puts count two-line texts in code page 1251 on page, three to a row (60 of them make about 7.7 KB of
// objects).
inline void AddTextObjects(TfrPage& page, int count)
{
    for (int i = 0; i < count; ++i) {
        auto memo = std::make_unique<TfrMemoView>();
        memo->SetBounds(20 + (i % 3) * 240, 20 + (i / 3) * 50, 230, 40);
        memo->Memo = {"Line " + std::to_string(i) + " of a prepared page", "1 234,56"};
        memo->Font.Charset = 204;
        page.Objects.push_back(std::move(memo));
    }
}

// A prepared-report file of 10,000 pages of 60 texts (about 77 MB), written the first time it is asked
// for into a directory that lives as long as the process.
inline const std::string& LargeTextFilePath()
{
    static QTemporaryDir directory;
    static const std::string path = [] {
        TfrReport report;
        TfrPage page(9, 2100, 2970, -1, 0);
        AddTextObjects(page, 60);
        AddPagesOf(*report.PreparedPages, page, 10000);
        const std::string file = directory.filePath("large.frp").toStdString();
        report.WritePreparedFile(file);
        return file;
    }();
    return path;
}
