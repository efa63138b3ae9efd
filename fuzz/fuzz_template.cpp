// Report templates from arbitrary bytes: the reader, then, for a template it took, a protected
// template's refusal when it does not come from memory, the template written again and read back
// (which must succeed) and the XML form. Drawing the objects is left to the drawing targets: every
// font name a template makes up would stay in the font cache.
#include "barcode/barcode_registration.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/report.h"
#include "start/start.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

namespace {

// A stream over bytes that is not a memory stream, so that a protected template asks for its
// password (and, with no viewer to ask, is refused).
class PlainStream final : public Stream {
public:
    PlainStream(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}
    std::size_t ReadSome(void* buffer, std::size_t count) override { return bytes_.ReadSome(buffer, count); }
    void Write(const void* buffer, std::size_t count) override { bytes_.Write(buffer, count); }
    std::int64_t Position() const override { return bytes_.Position(); }
    void Seek(std::int64_t position) override { bytes_.Seek(position); }
    std::int64_t Size() const override { return bytes_.Size(); }

private:
    MemoryStream bytes_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    // Both live until the process ends: tearing Qt down from exit handlers is not what is tested.
    new QApplication(*argc, *argv);
    auto* engine = new StartedEngine({.BuildingEngine = false});
    engine->ErrorBoxHandler = [](const std::string&, const std::string&) {};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TfrReport report;
    MemoryStream stream(data, size);
    if (!report.LoadFromStream(stream))
        return 0;
    if (report.PasswordProtected != 0) {
        TfrReport refused;
        PlainStream file(data, size);
        refused.LoadFromStream(file);
    }

    MemoryStream rewritten;
    try {
        report.SaveToStream(rewritten);
    } catch (const std::exception&) {
        // Texts or lists longer than the stream forms hold are refused, not cut.
        return 0;
    }
    rewritten.Seek(0);
    TfrReport again;
    if (!again.LoadFromStream(rewritten))
        std::abort(); // what the writer writes, the reader must take
    // The XML form keeps only a salted digest of the password, deliberately slow to compute and
    // taking nothing else from the template: left out, or each run would take seconds.
    report.ReportPassword.clear();
    report.SaveAsXml = true;
    MemoryStream xml;
    try {
        report.SaveToStream(xml);
    } catch (const std::exception&) {
    }
    return 0;
}
