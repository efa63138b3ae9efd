// frpdump FILE: one line per page of a prepared-report file with its paper settings, then one line per
// object with its class, bounds (report units) and text. Exit status 1 with the error on a damaged file.
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"
#include "start/start.h"

#include <QApplication>
#include <cstdio>
#include <iostream>

namespace {

std::string ObjectText(const TfrView& view, int defaultCharset)
{
    int charset = defaultCharset;
    std::string face;
    if (const auto* memo = dynamic_cast<const TfrMemoView*>(&view)) {
        charset = memo->Font.Charset;
        face = memo->Font.Name;
    }
    std::string text;
    for (std::size_t i = 0; i < view.Memo.size(); ++i) {
        if (i)
            text += "\\n";
        text += DecodeFontText(view.Memo[i], charset, face).toStdString();
    }
    return text;
}

void Dump(const TfrReport& report)
{
    TfrGlobals& engine = report.Globals();
    const TfrEMFPages& pages = *report.PreparedPages;
    for (int i = 0; i < pages.Count(); ++i) {
        const TfrPreparedPage& page = pages.Items(i);
        TfrPage objects(engine, page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin, page.Orientation);
        ReadPageObjects(*page.ObjectStream, objects);
        std::cout << "page " << i + 1 << " size=" << page.PaperSize << " w=" << page.PaperWidth
                  << " h=" << page.PaperHeight << " orient=" << int(page.Orientation) << " bin=" << page.PaperBin
                  << " margins=" << page.Margins.Left << ',' << page.Margins.Top << ',' << page.Margins.Right << ','
                  << page.Margins.Bottom << " objects=" << objects.Objects.size() << '\n';
        for (const auto& view : objects.Objects)
            std::cout << "  " << view->ClassName() << " x=" << view->Left << " y=" << view->Top
                      << " w=" << view->Width << " h=" << view->Height
                      << " text=" << ObjectText(*view, engine.DefaultCharset) << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: frpdump FILE\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    try {
        StartedEngine engine;
        TfrReport report(engine);
        report.OpenPreparedFile(argv[1]);
        Dump(report);
    } catch (const std::exception& error) {
        std::cerr << "frpdump: " << argv[1] << ": " << FromProgramText(error.what()).toStdString() << '\n';
        return 1;
    }
    return 0;
}
