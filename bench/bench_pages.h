#pragma once
// Large prepared reports for the benchmarks: one design page's objects repeated on many prepared pages.
#include "report/design_page.h"
#include "report/object_stream.h"
#include "report/prepared_pages.h"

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
