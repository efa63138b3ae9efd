#pragma once
// Prepared pages for drawing tests, built through the object model: objects are placed on a design
// page, written as a prepared page's object stream and, when a file is wanted, saved as a
// prepared-report file.
#include "platform/stream.h"
#include "report/design_page.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/prepared_pages.h"

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace page_fixture {

constexpr std::int32_t kA4 = 9;

// An A4 portrait page of the engine's printer, without objects.
inline std::unique_ptr<TfrPage> NewPage(std::int32_t size = kA4, std::int32_t width = 2100, std::int32_t height = 2970,
                                        std::uint8_t orientation = 0)
{
    return std::make_unique<TfrPage>(size, width, height, kDefaultPaperBin, orientation);
}

template <typename View>
View& Add(TfrPage& page, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    auto view = std::make_unique<View>();
    view->SetBounds(left, top, width, height);
    View& added = *view;
    page.Objects.push_back(std::move(view));
    return added;
}

// A text object with the given lines (code page 1251).
inline TfrMemoView& AddMemo(TfrPage& page, std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height, std::initializer_list<std::string> lines)
{
    TfrMemoView& memo = Add<TfrMemoView>(page, left, top, width, height);
    memo.Memo.assign(lines.begin(), lines.end());
    return memo;
}

// Appends a prepared page holding the design page's objects in their prepared records; the new page
// is marked shown. Returns its index.
inline int AddPreparedPage(TfrEMFPages& pages, TfrPage& page)
{
    pages.Insert(pages.Count(), page);
    const int index = pages.Count() - 1;
    TfrPreparedPage& record = pages.Items(index);
    auto stream = std::make_unique<MemoryStream>();
    WritePageObjects(*stream, page);
    stream->Seek(0);
    record.ObjectStream = std::move(stream);
    record.Shown = 1;
    return index;
}

inline std::vector<std::uint8_t> FileBytes(const TfrEMFPages& pages)
{
    MemoryStream file;
    pages.SaveToStream(&file);
    return file.Data();
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace page_fixture
